/*
 * Keeps the board's users in fixed records of 230 bytes and moves them between the file, USER.DEF
 * and the session. USER.DEF is read into 45 lines, of which the first 44 place the fields and the
 * last one the end marker. Those lines drive both the template for a new user and the loading of a
 * record into the session. UserFile opens USER.DAT afresh for every operation and holds no records
 * itself, so callers who read and then write need a lock or WriteChanges. The matching functions
 * and the search for a free record work directly on the raw bytes.
 */
#include "core/user_record.h"

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"

namespace core {

namespace {
constexpr std::string_view kUserDat = "USER.DAT";
constexpr std::string_view kUserDef = "USER.DEF";
constexpr int kFieldLines = 44;
constexpr int kTerminatorLine = 45;
// The user file holds the passwords: when the board creates it, only the board's own
// user may read it.
constexpr unsigned kUserFileMode = 0600;
}  // namespace

// A new record is blank but already carries its end marker, and its blank last name makes it count
// as free.
UserRecord::UserRecord() : bytes_(kUserRecordLength, ' ') { bytes_[kUserRecordLength - 1] = '$'; }

// Longer input is cut and shorter input is filled with blanks. A short record therefore has a
// blank where the end marker belongs, and loadUserRecord refuses it.
UserRecord::UserRecord(std::string_view bytes) : bytes_(bytes.substr(0, kUserRecordLength)) {
  bytes_.resize(kUserRecordLength, ' ');
}

// Only the first ten bytes of the last name decide. findFreeRecord makes the same test on the raw
// file, so the two have to be changed together.
bool UserRecord::IsFree() const {
  return bytes_.compare(kLastName.offset, 10, std::string(10, ' ')) == 0;
}

// The other fields, such as the address, stay in the file until a new user's record is written
// over them.
void UserRecord::Free() {
  Set(kLastName, "");
  Set(kPassword, "");
}

UserDef ReadUserDef(const platform::DosFiles& files) {
  UserDef def;
  for (const std::string& text : platform::ReadTextLines(files, kUserDef)) {
    std::vector<std::string> items = platform::SplitItems(text);
    if (items.empty()) continue;  // blank lines carry nothing
    // A line with fewer than four items gets empty ones, so the accesses below stay within the
    // vector. An empty default is refused later by buildUserTemplate.
    items.resize(4);
    UserDefLine line;
    line.name = items[0];
    line.position = int(ValInt(items[1]));
    line.length = int(ValInt(items[2]));
    line.defaultText = items[3];
    def.lines.push_back(std::move(line));
    // Whatever follows the 45th line that is not blank is ignored.
    if (def.lines.size() == size_t(kTerminatorLine)) break;
  }
  // The order of the two checks picks the message: with 43 lines a field is missing, with exactly
  // 44 only the end marker's line is.
  if (def.lines.size() < size_t(kFieldLines)) throw UserFileError("ERROR - USER.DEF file corrupt!");
  if (def.lines.size() < size_t(kTerminatorLine))
    throw UserFileError("ERROR in termination of USER.DEF file ", 12, 12);
  return def;
}

UserFile::UserFile(const platform::DosFiles& files) : files_(files) {}

long UserFile::RecordCount(Where where) const {
  platform::RecordFile f(files_, kUserDat, kUserRecordLength, platform::RecordFile::kReadWrite,
                         kUserFileMode, where);
  return f.RecordCount(where);
}

UserRecord UserFile::Read(long recordNumber, Where where) const {
  platform::RecordFile f(files_, kUserDat, kUserRecordLength, platform::RecordFile::kReadWrite,
                         kUserFileMode, where);
  return UserRecord(f.Get(recordNumber, where));
}

std::string UserFile::ReadAllBytes(Where where) const {
  platform::RecordFile f(files_, kUserDat, kUserRecordLength, platform::RecordFile::kReadWrite,
                         kUserFileMode, where);
  // Only whole records are asked for. Of a 330-byte file just the first 230 bytes are returned,
  // and an incomplete last record never reaches the callers.
  return f.GetRecords(1, f.RecordCount(where), where);
}

std::vector<UserRecord> UserFile::ReadAll(Where where) const {
  const std::string all = ReadAllBytes(where);
  const size_t count = all.size() / kUserRecordLength;
  std::vector<UserRecord> records;
  records.reserve(size_t(count));
  for (size_t at = 0; at + kUserRecordLength <= all.size(); at += kUserRecordLength)
    records.emplace_back(std::string_view(all).substr(at, kUserRecordLength));
  return records;
}

// Replaces the whole record and takes no lock. A copy read earlier would overwrite what others
// have stored since, which is what WriteChanges avoids.
void UserFile::Write(long recordNumber, const UserRecord& record, Where where) {
  platform::RecordFile f(files_, kUserDat, kUserRecordLength, platform::RecordFile::kReadWrite,
                         kUserFileMode, where);
  f.Put(recordNumber, record.bytes(), where);
}

// Carries over only what differs between before and after, into the record as it stands now. If a
// caller raises the total calls from 17 to 18 while someone else stores a new password, both
// changes survive. When both change the same field, the one written here wins. Fields are replaced
// whole, so a number is never a mix of digits from two writers.
void UserFile::WriteChanges(long recordNumber, const UserRecord& before, const UserRecord& after,
                            Where where) {
  // The lock has to cover the read, the merge and the write. The named variable holds it until the
  // function returns.
  platform::RecordLock lock = LockRecord(recordNumber, where);
  UserRecord now = Read(recordNumber, where);
  for (const FixedField& f : UserRecord::kFields)
    if (before.bytes().compare(f.offset, f.length, after.bytes(), f.offset, f.length) != 0)
      now.bytes().replace(f.offset, f.length, after.bytes(), f.offset, f.length);
  // The bytes no field names (the unused ones, the end marker) one by one.
  std::string named(kUserRecordLength, '\0');
  // Marks each byte that belongs to a named field with 1. The replacement is as long as the field,
  // so the mask keeps its 230 bytes and the loop below touches only the bytes left at 0.
  for (const FixedField& f : UserRecord::kFields) named.replace(f.offset, f.length, f.length, '\1');
  for (size_t i = 0; i < kUserRecordLength; ++i)
    if (!named[i] && before.bytes()[i] != after.bytes()[i]) now.bytes()[i] = after.bytes()[i];
  Write(recordNumber, now, where);
}

// The lock lasts as long as the returned object, so the caller has to keep it in a variable until
// the write is done.
platform::RecordLock UserFile::LockRecord(long recordNumber, Where where) const {
  return platform::RecordLock::Record(files_, kUserDat, kUserRecordLength, recordNumber,
                                      platform::kLockWaitSeconds, kUserFileMode, where);
}

// Suits work that spans records. findFreeRecord takes no lock, so the number it returns stays free
// only while others are kept from writing.
platform::RecordLock UserFile::LockAll(Where where) const {
  return platform::RecordLock::Whole(files_, kUserDat, platform::kLockWaitSeconds, kUserFileMode, where);
}

namespace {

// Line 45 must read "$", 230, 1, "$".
bool TerminatorLineIsRight(const UserDef& def) {
  // Only the name and the default text are compared here; loadUserRecord tests the marker's
  // position before it uses it.
  const UserDefLine& end = def.line(kTerminatorLine);
  return end.name == "$" && end.defaultText == end.name;
}

}  // namespace

UserRecord buildUserTemplate(const UserDef& def, SessionState& state, double timerSeconds) {
  UserRecord t;
  t.bytes().assign(kUserRecordLength, ' ');
  for (int n = 1; n <= kFieldLines; ++n) {
    const UserDefLine& line = def.line(n);
    if (line.defaultText.empty()) throw UserFileError("ERROR - USER.DEF file corrupt!");
    // The shorter of the field and its default counts, so a short default leaves blanks behind it.
    // A negative length becomes 0.
    const size_t length = std::min(size_t(std::max(line.length, 0)), line.defaultText.size());
    // Without this test the subtraction of unsigned values would wrap round for a field placed
    // beyond the record. A field that starts at offset 228 with five characters keeps the two that
    // fit.
    if (line.offset() < kUserRecordLength)
      t.bytes().replace(line.offset(), std::min(length, kUserRecordLength - line.offset()),
                        line.defaultText.substr(0, std::min(length, kUserRecordLength - line.offset())));
  }
  state.firstName() = RightTrim(t.firstName());
  state.lastName() = RightTrim(t.lastName());
  state.terminalWidth() = int16_t(t.terminalWidth());
  state.screenLines() = int16_t(t.screenLines());
  state.accessLevel() = int16_t(t.accessLevel());
  state.nullsDelay() = int16_t(t.nullsDelay());
  state.expertMode() = int16_t(t.expertMode());
  state.defaultProtocol() = int16_t(t.defaultProtocol());
  state.fileXferGrant() = int16_t(t.userFlag10());
  state.computerType() = int16_t(t.computerType());
  state.userFlag12() = int16_t(t.userFlag12());
  state.dailyMinutes() = int32_t(t.dailyMinutes());
  state.callMinutes() = int32_t(t.callMinutes());
  state.chatMinutes() = int32_t(t.chatMinutes());
  // Until a caller has logged on, this call's limit counts from now.
  state.sessionEndMinute() = RoundedMinute(timerSeconds, state.callMinutes());
  if (!TerminatorLineIsRight(def)) throw UserFileError("ERROR in termination of USER.DEF file ", 12, 12);
  t.bytes()[kUserRecordLength - 1] = '$';
  return t;
}

// Finds the fields where USER.DEF places them, not through the fixed table. All the checks come
// before the first assignment, so a refused record leaves the session as it was.
void loadUserRecord(const UserDef& def, const UserFile& users, long recordNumber, SessionState& state) {
  const UserRecord r = users.Read(recordNumber);
  const UserDefLine& end = def.line(kTerminatorLine);
  // The offset is tested before it is used as an index, so these conditions have to keep their
  // order.
  if (!TerminatorLineIsRight(def) || end.name != "$" || end.offset() >= kUserRecordLength ||
      r.bytes()[end.offset()] != '$')
    throw UserFileError("ERROR in USER definition FILE!", 12, 12);

  for (int n = 1; n <= kFieldLines; ++n) {
    const UserDefLine& line = def.line(n);
    const size_t length = size_t(std::max(line.length, 0));
    const FixedField placed{line.offset(), length, line.name};
    const std::string field = r.Text(placed);
    const long number = r.Number(placed);
    if (n == 1) state.userCode() = int16_t(number);
    else if (n == 6) state.homeBaseName() = RightTrim(field);
    else if (n == 27) state.totalMinutes() = int32_t(number);
    else if (n == 41) state.genderClass() = field == "M" ? "Y" : "X";
    else if (n == 42) {
      if (field == "P") state.genderClass() = "P";
    } else if (n == 43) {
      state.macroMode() = int16_t(number);
      if (state.forcedMacroMode() > 1) state.macroMode() = int16_t(state.forcedMacroMode());
    } else if (n == 44) state.macroText() = RightTrim(field);
    else if (CopyUserDefField(state, n, RightTrim(field), number) && n == 30)
      state.previousCallDate() = state.lastCallDate();
  }
}

// Brings typed text to the form it has after being stored: cut to the field and without trailing
// blanks. Twelve characters typed for a field of ten compare by their first ten, so a user whose
// entry was cut at registration still matches.
std::string AsStored(std::string_view typed, size_t width) { return RightTrim(typed.substr(0, width)); }

namespace {

bool FieldHolds(std::string_view record, FixedField field, std::string_view typed) {
  // A record too short to hold the field does not match, and substr is kept from starting beyond
  // its end.
  if (record.size() < field.offset + field.length) return false;
  return RightTrim(record.substr(field.offset, field.length)) == AsStored(typed, field.length);
}

}  // namespace

// Takes raw bytes, so a caller can test a slice of ReadAllBytes without building a UserRecord.
bool PasswordMatches(std::string_view record, std::string_view typedPassword) {
  return FieldHolds(record, UserRecord::kPassword, typedPassword);
}

bool LastNameMatches(std::string_view record, std::string_view typedLastName) {
  return FieldHolds(record, UserRecord::kLastName, typedLastName);
}

// Each name is cut to the width of its own field, and both have to match.
bool NameMatches(std::string_view record, std::string_view typedFirstName, std::string_view typedLastName) {
  return FieldHolds(record, UserRecord::kFirstName, typedFirstName) &&
         LastNameMatches(record, typedLastName);
}

long findFreeRecord(const UserFile& users, UserRecord& newRecord, SessionState& state) {
  // One read of the whole file, scanned in place: registration must not grow slow as
  // the user file grows.
  const std::string all = users.ReadAllBytes();
  const size_t count = all.size() / kUserRecordLength;
  static const std::string blank(10, ' ');
  // The index counts from 0 and record numbers from 1, hence the i + 1 on return. The lowest free
  // number wins.
  for (size_t i = 0; i < count; ++i)
    if (all.compare(i * kUserRecordLength + UserRecord::kLastName.offset, 10, blank) == 0)
      return long(i + 1);
  // Reached with no records only when the file holds not one whole record. A file whose records
  // have all been freed returns 1 from the loop above, so its next user does not get level 9.
  if (count == 0) {
    newRecord.SetNumber(UserRecord::kAccessLevel, 9);
    state.accessLevel() = 9;
  }
  // With no gap the new record goes behind the last whole one, over any torn rest.
  return long(count + 1);
}

}  // namespace core
