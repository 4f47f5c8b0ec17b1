/*
 * Checks the 230-byte user records and the USER.DEF text that describes them, using real files in
 * a temporary folder. The tests build a template from USER.DEF, write records made from it or by
 * hand, and read them back through UserFile or into a SessionState. Most start from the demo
 * board's own USER.DEF, so they also fail when that file and the fixed field table drift apart.
 * Damaged definitions, torn files and records without an end marker have to give the board's own
 * messages or be repaired by the next write.
 */
#include "core/user_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "tests/support/temp_dir.h"

namespace core {
namespace {

using testing_support::TempDir;

// The working default USER.DEF of the demo board.
std::string DefaultUserDef() {
  // The file is read in binary so that its carriage returns are kept, as the board's own reader
  // meets them. If it cannot be opened the result is an empty string, and the tests then fail as
  // with a corrupt USER.DEF.
  std::ifstream in(BOARD_SOURCE_DIR "/board/USER.DEF", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The order of the members matters: files is built on dir, and users on files. USER.DEF is written
// only in the constructor's body, which is early enough because Def() reads it anew at each call.
struct UserFiles {
  TempDir dir;
  platform::DosFiles files{dir.path()};
  UserFile users{files};
  explicit UserFiles(const std::string& userDef = DefaultUserDef()) { dir.Write("USER.DEF", userDef); }
  UserDef Def() { return ReadUserDef(files); }
};

// The last name is what makes a record count as taken, so this is the least a test needs to fill a
// place in the file.
UserRecord NamedRecord(const std::string& last) {
  UserRecord r;
  r.Set(UserRecord::kFirstName, "JOHN");
  r.Set(UserRecord::kLastName, last);
  return r;
}

// The template is still a free record, because the default names are blank. Building it also fills
// the session, and its time limit is worked out from the clock value passed in.
TEST(UserDefFile, DefaultBuildsTheNewUserTemplate) {
  UserFiles f;
  const UserDef def = f.Def();
  ASSERT_EQ(def.lines.size(), 45u);
  SessionState s;
  const UserRecord t = buildUserTemplate(def, s, 10 * 3600 + 30);  // 10:00:30
  EXPECT_EQ(t.bytes().size(), 230u);
  EXPECT_EQ(t.endMarker(), '$');
  EXPECT_EQ(t.terminalWidth(), 80);
  EXPECT_EQ(t.screenLines(), 24);
  EXPECT_EQ(t.expiryDate(), "000000");
  EXPECT_TRUE(t.IsFree());
  EXPECT_EQ(s.terminalWidth(), 80);
  EXPECT_EQ(s.screenLines(), 24);
  // 600.5 + 45 minutes: the half rounds to the even 646.
  EXPECT_EQ(s.callMinutes(), 45);
  EXPECT_EQ(s.sessionEndMinute(), 646);
  // A limit past midnight is a minute of the next day.
  buildUserTemplate(def, s, 23 * 3600 + 30 * 60);
  // 23:30 is minute 1410, and 45 more make 1455. Less the 1440 minutes of a day this is 15, a
  // quarter past midnight.
  EXPECT_EQ(s.sessionEndMinute(), 1410 + 45 - 1440);
}

TEST(UserDefFile, FaultsGiveTheBoardsMessages) {
  const std::string good = DefaultUserDef();
  auto lines = [&] {
    std::vector<std::string> v;
    // Only the line feed is taken off here, so each line keeps its carriage return and join has to
    // add just the line feed. That is why the replaced lines below end in \r as well.
    std::istringstream in(good);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }();
  auto join = [](const std::vector<std::string>& v, size_t n) {
    std::string s;
    for (size_t i = 0; i < n && i < v.size(); ++i) s += v[i] + "\n";
    return s;
  };
  auto messageOf = [](const std::string& def) -> std::string {
    UserFiles f(def);
    try {
      SessionState s;
      // Def() is called inside the try as well, so errors from reading and from building both end
      // up as the returned message.
      buildUserTemplate(f.Def(), s, 0);
    } catch (const UserFileError& e) {
      return e.what();
    }
    return "accepted";
  };
  EXPECT_EQ(messageOf(good), "accepted");
  EXPECT_EQ(messageOf(join(lines, 30)), "ERROR - USER.DEF file corrupt!");
  EXPECT_EQ(messageOf(join(lines, 44)), "ERROR in termination of USER.DEF file ");
  auto emptyDefault = lines;
  emptyDefault[10] = "\"terminalWidth\",116,3,\"\"\r";
  EXPECT_EQ(messageOf(join(emptyDefault, 45)), "ERROR - USER.DEF file corrupt!");
  auto wrongEnd = lines;
  wrongEnd[44] = "\"END\",230,1,\"$\"\r";
  EXPECT_EQ(messageOf(join(wrongEnd, 45)), "ERROR in termination of USER.DEF file ");
}

// An empty file gives record 1 and level 9, set in both the session and the new record. Nothing is
// written by the search itself, so the loop below fills records 1 to 4 and the next search gives 5
// with the level left at 0. Freeing record 3 then makes the search stop there.
TEST(UserRecords, FreeRecordIsFirstBlankLastNameElseTheEnd) {
  UserFiles f;
  SessionState s;
  UserRecord fresh;
  EXPECT_EQ(findFreeRecord(f.users, fresh, s), 1);
  EXPECT_EQ(s.accessLevel(), 9) << "the first caller is the sysop";
  EXPECT_EQ(fresh.accessLevel(), 9);

  for (long n = 1; n <= 4; ++n) f.users.Write(n, NamedRecord("SMITH" + std::to_string(n)));
  SessionState s2;
  UserRecord r2;
  EXPECT_EQ(findFreeRecord(f.users, r2, s2), 5);
  EXPECT_EQ(s2.accessLevel(), 0);

  UserRecord third = f.users.Read(3);
  third.Free();
  f.users.Write(3, third);
  EXPECT_EQ(f.users.Read(3).password(), std::string(10, ' '));
  EXPECT_EQ(findFreeRecord(f.users, r2, s2), 3);
}

TEST(UserRecords, TornFileKeepsWholeRecordsAndIsNeverCorrupted) {
  UserFiles f;
  f.users.Write(1, NamedRecord("ONE"));
  f.users.Write(2, NamedRecord("TWO"));
  // This leaves 330 bytes: one whole record and 100 bytes of the second. The count is 330 / 230 =
  // 1, so the next free number is 2, and writing it starts at byte 230, right over the torn rest.
  // The file then has its proper 460 bytes.
  std::string torn = f.dir.Read("USER.DAT").substr(0, 230 + 100);
  f.dir.Write("USER.DAT", torn);
  EXPECT_EQ(f.users.RecordCount(), 1);
  ASSERT_EQ(f.users.ReadAll().size(), 1u);
  SessionState s;
  UserRecord r;
  const long n = findFreeRecord(f.users, r, s);
  EXPECT_EQ(n, 2);
  f.users.Write(n, NamedRecord("NEW"));
  EXPECT_EQ(f.dir.Read("USER.DAT").size(), 460u);
  EXPECT_EQ(std::filesystem::status(f.dir.path() / "USER.DAT").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "the passwords are for the board's user alone";
  EXPECT_EQ(RightTrim(f.users.Read(1).lastName()), "ONE");
  EXPECT_EQ(RightTrim(f.users.Read(2).lastName()), "NEW");
}

TEST(UserRecords, NumericFieldsAreLeftAlignedDigitsReadAsTheBoardReadsNumbers) {
  UserRecord r;
  r.SetNumber(UserRecord::kTerminalWidth, 132);
  // The second, shorter number must clear the whole field first. Otherwise the 2 of 132 would
  // remain and the width would read 802.
  r.SetNumber(UserRecord::kTerminalWidth, 80);
  EXPECT_EQ(r.Text(UserRecord::kTerminalWidth), "80 ");
  EXPECT_EQ(r.terminalWidth(), 80);
  r.SetNumber(UserRecord::kTotalCalls, 123456);
  EXPECT_EQ(r.Text(UserRecord::kTotalCalls), "1234") << "a wider number keeps its leftmost digits";
  // One rule for every module that reads a counter back: blanks skipped, reading
  // stops at the first other character.
  const struct {
    const char* field;
    long number;
  } cases[] = {{"   ", 0}, {"x9 ", 0}, {" 7 ", 7}, {"1 2", 12}, {"-3 ", -3}, {"4x5", 4}};
  for (const auto& c : cases) {
    r.Set(UserRecord::kNullsDelay, c.field);
    EXPECT_EQ(r.nullsDelay(), c.number) << '"' << c.field << '"';
  }
}

// The fixed table and USER.DEF describe the same record independently, and code uses both. The
// table counts from 0 and the definition's lines from 1, hence the i + 1. A field moved in one
// place only is reported here by its name.
TEST(UserRecords, EveryNamedFieldStandsWhereUserDefPlacesIt) {
  UserFiles u;
  const UserDef def = u.Def();
  ASSERT_EQ(UserRecord::kFields.size(), 44u);
  for (size_t i = 0; i < UserRecord::kFields.size(); ++i) {
    const FixedField& f = UserRecord::kFields[i];
    const UserDefLine& line = def.line(int(i) + 1);
    EXPECT_EQ(f.name, line.name) << "line " << i + 1;
    EXPECT_EQ(f.offset, line.offset()) << line.name;
    EXPECT_EQ(f.length, size_t(line.length)) << line.name;
  }
  EXPECT_EQ(def.line(45).offset(), kUserRecordLength - 1) << "the end marker";
}

// Starting from the template gives the record the end marker that loadUserRecord insists on. Text
// comes back without its padding, and the last call's date goes into two slots, because the loader
// copies it to previousCallDate too.
TEST(UserRecords, LoadCopiesTheRecordThroughUserDef) {
  UserFiles f;
  const UserDef def = f.Def();
  SessionState s;
  UserRecord r = buildUserTemplate(def, s, 0);
  r.Set(UserRecord::kFirstName, "MARY");
  r.Set(UserRecord::kLastName, "JONES");
  r.Set(UserRecord::kPassword, "SECRET");
  r.Set(UserRecord::kHomeBaseName, "GENERAL");
  r.SetNumber(UserRecord::kTerminalWidth, 132);
  r.SetNumber(UserRecord::kAccessLevel, 5);
  r.SetNumber(UserRecord::kTotalMinutes, 4321);
  r.Set(UserRecord::kLastCallDate, "910129");
  r.SetNumber(UserRecord::kTotalCalls, 17);
  r.Set(UserRecord::kMacroText, "MQ");
  f.users.Write(2, r);

  loadUserRecord(def, f.users, 2, s);
  EXPECT_EQ(s.firstName(), "MARY");
  EXPECT_EQ(s.lastName(), "JONES");
  EXPECT_EQ(s.password(), "SECRET");
  EXPECT_EQ(s.homeBaseName(), "GENERAL");
  EXPECT_EQ(s.terminalWidth(), 132);
  EXPECT_EQ(s.accessLevel(), 5);
  EXPECT_EQ(s.totalMinutes(), 4321);
  EXPECT_EQ(s.lastCallDate(), "910129");
  EXPECT_EQ(s.previousCallDate(), "910129");
  EXPECT_EQ(s.totalCalls(), 17);
  EXPECT_EQ(s.macroText(), "MQ");
}

// M gives class Y and F gives X, but the role P replaces either with P; the other roles used here
// change nothing. The record's own macro field counts unless the forced value is above 1: forced 1
// leaves a 0 at 0, while forced 2 turns a 1 into 2.
TEST(UserRecords, GenderClassAndForcedMacroMode) {
  UserFiles f;
  const UserDef def = f.Def();
  const size_t sexAt = def.line(41).offset(), roleAt = def.line(42).offset();
  const size_t macroAt = def.line(43).offset(), forcedAt = def.line(40).offset();
  struct Case {
    const char* sex;
    const char* role;
    int forced;
    int macroField;
    const char* gender;
    int macroMode;
  } cases[] = {
      {"M", "P", 0, 0, "P", 0}, {"M", "C", 0, 1, "Y", 1}, {"F", "L", 1, 0, "X", 0},
      {"M", "N", 2, 0, "Y", 2}, {"F", "L", 2, 1, "X", 2}, {"M", "E", 1, 1, "Y", 1},
  };
  for (const auto& c : cases) {
    SessionState s;
    UserRecord r = buildUserTemplate(def, s, 0);
    r.Set({sexAt, 1}, c.sex);
    r.Set({roleAt, 1}, c.role);
    r.SetNumber({macroAt, 1}, c.macroField);
    r.SetNumber({forcedAt, 1}, c.forced);
    f.users.Write(1, r);
    loadUserRecord(def, f.users, 1, s);
    EXPECT_EQ(s.genderClass(), c.gender) << c.sex << c.role;
    EXPECT_EQ(s.macroMode(), c.macroMode) << c.sex << c.role << c.forced;
  }
}

// Byte 229 is the last of the 230 and holds the end marker. The error also has to carry the screen
// position 12, 12 along with its text.
TEST(UserRecords, RecordWithoutEndMarkerIsRefused) {
  UserFiles f;
  const UserDef def = f.Def();
  SessionState s;
  UserRecord r = buildUserTemplate(def, s, 0);
  r.bytes()[229] = ' ';
  f.users.Write(1, r);
  try {
    loadUserRecord(def, f.users, 1, s);
    FAIL() << "accepted a record without its end marker";
  } catch (const UserFileError& e) {
    EXPECT_STREQ(e.what(), "ERROR in USER definition FILE!");
    EXPECT_EQ(e.row, 12);
    EXPECT_EQ(e.column, 12);
  }
}

}  // namespace
}  // namespace core
