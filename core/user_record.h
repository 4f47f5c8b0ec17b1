// UserRecord: one 230-byte record of USER.DAT, and USER.DEF, the catalogue of its
// fields that builds a new user's record and loads a record into SessionState.
#pragma once

#include <array>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/fixed_field.h"
#include "core/platform/record_lock.h"
#include "core/session_state.h"

namespace platform {
class DosFiles;
}  // namespace platform

namespace core {

inline constexpr size_t kUserRecordLength = 230;

// A view over the record's bytes; every field blank-padded text, numbers as
// left-aligned digits, dates "YYMMDD". Each field stands once, in the table below,
// under the name USER.DEF gives it.
class UserRecord {
 public:
  UserRecord();  // 230 blanks with "$" at the end
  explicit UserRecord(std::string_view bytes);  // padded with blanks or cut to 230

  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }

  // The fields, in USER.DEF's order.
  static constexpr FixedField kUserCode{0, 5, "userCode"};
  static constexpr FixedField kFirstName{5, 15, "firstName"};
  static constexpr FixedField kLastName{20, 15, "lastName"};
  static constexpr FixedField kPassword{35, 10, "password"};
  static constexpr FixedField kAddress{45, 20, "address"};
  static constexpr FixedField kHomeBaseName{65, 8, "homeBaseName"};
  static constexpr FixedField kCity{73, 15, "city"};
  static constexpr FixedField kState{88, 2, "state"};
  static constexpr FixedField kZipCode{90, 10, "zipCode"};
  static constexpr FixedField kPhone{100, 15, "phone"};
  static constexpr FixedField kTerminalWidth{115, 3, "terminalWidth"};
  static constexpr FixedField kScreenLines{118, 2, "screenLines"};
  static constexpr FixedField kAccessLevel{120, 1, "accessLevel"};
  static constexpr FixedField kNullsDelay{121, 3, "nullsDelay"};
  static constexpr FixedField kExpertMode{124, 1, "expertMode"};
  static constexpr FixedField kUploadCount{125, 3, "uploadCount"};
  static constexpr FixedField kDownloadCount{128, 3, "downloadCount"};
  static constexpr FixedField kDefaultProtocol{131, 1, "defaultProtocol"};
  static constexpr FixedField kUserFlag10{132, 1, "userFlag10"};
  static constexpr FixedField kComputerType{133, 1, "computerType"};
  static constexpr FixedField kUserFlag12{134, 1, "userFlag12"};
  static constexpr FixedField kDailyMinutes{135, 3, "dailyMinutes"};
  static constexpr FixedField kCallMinutes{138, 3, "callMinutes"};
  static constexpr FixedField kChatMinutes{141, 3, "chatMinutes"};
  static constexpr FixedField kChatMinutesToday{144, 3, "chatMinutesToday"};
  static constexpr FixedField kMinutesToday{147, 3, "minutesToday"};
  static constexpr FixedField kTotalMinutes{150, 10, "totalMinutes"};
  static constexpr FixedField kLastCallDate{161, 6, "lastCallDate"};
  static constexpr FixedField kBirthDate{167, 6, "birthDate"};
  static constexpr FixedField kExpiryDate{173, 6, "expiryDate"};
  static constexpr FixedField kDropFlag{179, 1, "dropFlag"};
  static constexpr FixedField kTotalCalls{180, 4, "totalCalls"};
  static constexpr FixedField kPrivateMailCount{184, 1, "privateMailCount"};
  static constexpr FixedField kNewMessageCount{185, 2, "newMessageCount"};
  static constexpr FixedField kPrivateFileCount{187, 1, "privateFileCount"};
  static constexpr FixedField kPromotionLimit{188, 1, "promotionLimit"};
  static constexpr FixedField kSysopAlert{189, 1, "sysopAlert"};
  static constexpr FixedField kPersonalNotice{190, 1, "personalNotice"};
  static constexpr FixedField kBaudCode{191, 1, "baudCode"};
  static constexpr FixedField kForcedMacroMode{192, 1, "forcedMacroMode"};
  static constexpr FixedField kSex{193, 1, "sex"};
  static constexpr FixedField kChurchRole{194, 1, "churchRole"};
  static constexpr FixedField kMacroMode{195, 1, "macroMode"};
  static constexpr FixedField kMacroText{196, 32, "macroText"};
  static constexpr std::array<FixedField, 44> kFields{
      kUserCode, kFirstName, kLastName, kPassword, kAddress, kHomeBaseName, kCity, kState, kZipCode,
      kPhone, kTerminalWidth, kScreenLines, kAccessLevel, kNullsDelay, kExpertMode, kUploadCount,
      kDownloadCount, kDefaultProtocol, kUserFlag10, kComputerType, kUserFlag12, kDailyMinutes,
      kCallMinutes, kChatMinutes, kChatMinutesToday, kMinutesToday, kTotalMinutes, kLastCallDate,
      kBirthDate, kExpiryDate, kDropFlag, kTotalCalls, kPrivateMailCount, kNewMessageCount,
      kPrivateFileCount, kPromotionLimit, kSysopAlert, kPersonalNotice, kBaudCode, kForcedMacroMode,
      kSex, kChurchRole, kMacroMode, kMacroText,
  };

  // A field's bytes, its number (as the board reads numbers), and writing it: text
  // blank-padded, a number as its digits (see SetFieldNumber).
  std::string Text(FixedField f) const { return FieldText(bytes_, f); }
  long Number(FixedField f) const { return FieldNumber(bytes_, f); }
  void Set(FixedField f, std::string_view text) { SetFieldText(bytes_, f, text); }
  void SetNumber(FixedField f, long value) { SetFieldNumber(bytes_, f, value); }

  // Fields by name.
  std::string userCode() const { return Text(kUserCode); }
  std::string firstName() const { return Text(kFirstName); }
  std::string lastName() const { return Text(kLastName); }
  std::string password() const { return Text(kPassword); }
  std::string address() const { return Text(kAddress); }
  std::string homeBaseName() const { return Text(kHomeBaseName); }
  std::string city() const { return Text(kCity); }
  std::string state() const { return Text(kState); }
  std::string zipCode() const { return Text(kZipCode); }
  std::string phone() const { return Text(kPhone); }
  long terminalWidth() const { return Number(kTerminalWidth); }
  long screenLines() const { return Number(kScreenLines); }
  long accessLevel() const { return Number(kAccessLevel); }
  long nullsDelay() const { return Number(kNullsDelay); }
  long expertMode() const { return Number(kExpertMode); }
  long uploadCount() const { return Number(kUploadCount); }
  long downloadCount() const { return Number(kDownloadCount); }
  long defaultProtocol() const { return Number(kDefaultProtocol); }
  long userFlag10() const { return Number(kUserFlag10); }
  long computerType() const { return Number(kComputerType); }
  long userFlag12() const { return Number(kUserFlag12); }
  long dailyMinutes() const { return Number(kDailyMinutes); }
  long callMinutes() const { return Number(kCallMinutes); }
  long chatMinutes() const { return Number(kChatMinutes); }
  long chatMinutesToday() const { return Number(kChatMinutesToday); }
  long minutesToday() const { return Number(kMinutesToday); }
  long totalMinutes() const { return Number(kTotalMinutes); }
  std::string lastCallDate() const { return Text(kLastCallDate); }
  std::string birthDate() const { return Text(kBirthDate); }
  std::string expiryDate() const { return Text(kExpiryDate); }
  std::string dropFlag() const { return Text(kDropFlag); }
  long totalCalls() const { return Number(kTotalCalls); }
  long privateMailCount() const { return Number(kPrivateMailCount); }
  long newMessageCount() const { return Number(kNewMessageCount); }
  long privateFileCount() const { return Number(kPrivateFileCount); }
  long promotionLimit() const { return Number(kPromotionLimit); }
  long sysopAlert() const { return Number(kSysopAlert); }
  long personalNotice() const { return Number(kPersonalNotice); }
  std::string baudCode() const { return Text(kBaudCode); }
  long forcedMacroMode() const { return Number(kForcedMacroMode); }
  std::string sex() const { return Text(kSex); }
  std::string churchRole() const { return Text(kChurchRole); }
  std::string macroMode() const { return Text(kMacroMode); }
  std::string macroText() const { return Text(kMacroText); }
  char endMarker() const { return bytes_[kUserRecordLength - 1]; }

  // A record whose last name's first ten characters are all blanks is free.
  bool IsFree() const;
  // The sysop's wipe-out: last name and password (offsets 20..44) blanked.
  void Free();

 private:
  std::string bytes_;
};
// Bytes 160 and 228 lie between fields, and 229 holds the end marker.
static_assert(FieldsInOrder(UserRecord::kFields, kUserRecordLength - 1));

// Names and passwords as the record keeps them. Registration stores the first 15
// characters of each name and the first 10 of the password; whatever checks a
// name or password a caller types (the logon, the second line's logon, a new
// user's name) compares it in that same form, so that what registration took
// also logs on.
inline constexpr size_t kNameWidth = UserRecord::kLastName.length;
inline constexpr size_t kPasswordWidth = UserRecord::kPassword.length;
// What the caller typed, cut to a field of `width` and without trailing blanks.
std::string AsStored(std::string_view typed, size_t width);
// The checks over a record's 230 bytes (a UserRecord's bytes() or a slice of the
// whole file), each field right-trimmed.
bool PasswordMatches(std::string_view record, std::string_view typedPassword);
bool LastNameMatches(std::string_view record, std::string_view typedLastName);
bool NameMatches(std::string_view record, std::string_view typedFirstName, std::string_view typedLastName);

// One line of USER.DEF: name, 1-based position, length, default text.
struct UserDefLine {
  std::string name;
  int position = 0;
  int length = 0;
  std::string defaultText;
  size_t offset() const { return position > 0 ? size_t(position - 1) : 0; }
};

// USER.DEF read item by item (45 lines of four items).
struct UserDef {
  std::vector<UserDefLine> lines;  // lines[0] is USER.DEF line 1
  const UserDefLine& line(int n) const { return lines.at(size_t(n - 1)); }
};

// The local-screen message of a user file failure, shown at its row and column
// before the entry program's error path takes over.
struct UserFileError : std::runtime_error {
  UserFileError(const std::string& message, int row = 0, int column = 0)
      : std::runtime_error(message), row(row), column(column) {}
  int row;     // 0: shown where the cursor stands
  int column;
};

// Reads USER.DEF. A file with fewer than 45 lines gives the corrupt-file message.
// Error 53 when it is missing.
UserDef ReadUserDef(const platform::DosFiles& files);

// The USER.DAT file: records numbered from 1, the count from the whole records.
class UserFile {
 public:
  // A failure names the caller's line.
  using Where = std::source_location;
  explicit UserFile(const platform::DosFiles& files);
  long RecordCount(Where where = Where::current()) const;
  UserRecord Read(long recordNumber, Where where = Where::current()) const;
  // Every whole record, in order (one read of the file).
  std::vector<UserRecord> ReadAll(Where where = Where::current()) const;
  // The bytes of every whole record.
  std::string ReadAllBytes(Where where = Where::current()) const;
  void Write(long recordNumber, const UserRecord& record, Where where = Where::current());
  // Reads the record, lets `change` replace the fields it owns, writes it back, with
  // the record locked throughout, so that another node's change between the read and
  // the write is not lost.
  template <class F>
  void Update(long recordNumber, F change, Where where = Where::current()) {
    platform::RecordLock lock = LockRecord(recordNumber, where);
    UserRecord r = Read(recordNumber, where);
    change(r);
    Write(recordNumber, r, where);
  }
  // Writes into the record as it stands now the fields in which `after` differs from
  // `before` (the record as it was read long ago, before a dialogue), so that what
  // other nodes changed meanwhile in the other fields stays.
  void WriteChanges(long recordNumber, const UserRecord& before, const UserRecord& after,
                    Where where = Where::current());
  // The lock on one record, for a change made across several steps.
  platform::RecordLock LockRecord(long recordNumber, Where where = Where::current()) const;
  // The lock on the whole file, for a change that chooses a record (a new user's).
  platform::RecordLock LockAll(Where where = Where::current()) const;

 private:
  const platform::DosFiles& files_;
};

// Builds `template` from USER.DEF's defaults and sets the caller defaults in
// `state`; fails with a UserFileError (thrown) for an empty default or a wrong
// terminator line.
UserRecord buildUserTemplate(const UserDef& def, SessionState& state, double timerSeconds);
// Copies record `recordNumber` into `state` through USER.DEF; throws UserFileError
// for a record without its end marker or a wrong terminator line.
void loadUserRecord(const UserDef& def, const UserFile& users, long recordNumber,
                    SessionState& state);
// The record number a new user gets: the first free record, else one past the end.
// When USER.DAT is empty the new user is the first, the sysop: `newRecord` and
// `state` get access level 9.
long findFreeRecord(const UserFile& users, UserRecord& newRecord, SessionState& state);

}  // namespace core
