/*
 * Types a whole new-user registration into a simulated phone line and checks what the caller saw,
 * what was stored and where the call went next. A test sets up files, existing records and sysop
 * names first, adjusts a Script, and lets Register type it and run the entry program. Tests that
 * stop early or need odd input type on d.line themselves and call Run. The fixture's d holds the
 * line, board directory and session state that the checks read afterwards. Its clock stands at
 * noon on 01-30-1991, which the log lines, the expiry date and the session end depend on.
 */
#include "entry/registration.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <map>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/session_board.h"
#include "entry/tests/entry_fixture.h"
#include "tests/support/file_size_limit.h"

namespace entry {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The keys of a whole registration, question by question; a test replaces the
// answers it is about.
struct Script {
  // The values are raw keystrokes: questions that take a line end in \r, while single-key
  // questions such as offer, sex and policies have none. A stray or missing \r would shift all the
  // answers after it.
  std::map<std::string, std::string> keys = {
      {"start", "\rY"},  // empty name: the new-user question, yes
      {"offer", "Y"},
      {"first", "JOHN\r"},
      {"last", "DOE\r"},
      {"password", "SECRET\rSECRET\r"},
      {"address", "1 MAIN ST\r"},
      {"city", "SPRINGFIELD\r"},
      {"state", "IL\r"},
      {"zip", "62701\r"},
      {"phone", "217-555-1234\r"},
      {"birth", "12-31-60\r"},
      {"sex", "MP"},
      {"width", "\r"},
      {"lines", "\r"},
      {"nulls", "\r"},
      {"computer", "5"},
      {"changes", "N"},
      {"policies", "YYYY"},
  };
  // Joins the answers in the order the program asks for them. The list is spelled out because the
  // map would iterate alphabetically, putting address before start. An answer stored under a name
  // that is not in this list is never typed.
  std::string Keys() const {
    std::string all;
    for (const char* k : {"start", "offer", "first", "last", "password", "address", "city", "state", "zip",
                          "phone", "birth", "sex", "width", "lines", "nulls", "computer", "changes", "policies"})
      all += keys.at(k);
    return all;
  }
};

class RegistrationTest : public EntryTest {
 protected:
  // Runs the script to its end and returns the module that gets the call next, or a restart if the
  // caller was dropped. The hang-up is armed before Run, so a program that asks more than the
  // script answers loses its caller instead of waiting for keys.
  core::HandOverTarget Register(const Script& s) {
    d.line.Type(s.Keys());
    d.line.HangUpWhenKeysRunOut();
    return Run();
  }
};

TEST_F(RegistrationTest, FirstRegistrationIsTheSysopInRecordOneByteForByte) {
  d.dir.Write("NEWUSER.INF", "Welcome, new user.\r\n");
  auto to = Register(Script{});
  EXPECT_EQ(to.file, "WMENU.OVL");
  EXPECT_TRUE(Saw("Welcome, new user."));
  EXPECT_TRUE(Saw("For faster logins, Use --> JOHN DOE,1\n\r"));
  EXPECT_TRUE(Saw("Enter your Password: ******"));
  // The password may show only as asterisks, neither at the prompt nor in anything printed later.
  EXPECT_FALSE(Saw("SECRET"));

  // Built field by field to pin the layout of the 230-byte record. The offsets in the notes count
  // from zero: the fields up to the phone number fill 0 to 114, so the terminal width starts at
  // 115. Dates are stored year first, so 12-31-60 becomes 601231, and the expiry 910530 lies 120
  // days after the test date. A field that changes width moves everything behind it and breaks
  // existing files.
  std::string expected;
  expected += std::string(5, ' ');
  expected += core::PadRight("JOHN", 15) + core::PadRight("DOE", 15) + core::PadRight("SECRET", 10);
  expected += core::PadRight("1 MAIN ST", 20) + std::string(8, ' ') + core::PadRight("SPRINGFIELD", 15);
  expected += "IL" + core::PadRight("62701", 10) + core::PadRight("217-555-1234", 15);
  expected += "80 24" "9" "0  " "0" "0  " "0  " "0" "3" "5" "0";  // 115..134
  expected += "60 45 30 0  0  " + core::PadRight("0", 10) + " ";      // 135..160
  expected += "000000" "601231" "910530" "0" "1   ";                   // 161..183
  expected += "0" "0 " "0" "1" "0" "0" "2" "0" "M" "P" "0";            // 184..195
  expected += std::string(32, ' ') + " $";
  ASSERT_EQ(expected.size(), 230u);
  EXPECT_EQ(d.ReadFile("USER.DAT"), expected);
  // Level 9 comes from being record one; a later applicant gets level 1.
  EXPECT_EQ(d.state.accessLevel(), 9);
  EXPECT_EQ(d.state.userRecordNumber(), 1);

  struct stat st {};
  ASSERT_EQ(::stat((d.dir.path() / "USER.DAT").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: only the owner may read or write
  // the user file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Record 1 of the log is its header with the totals, so the first call is found in record 2.
  EXPECT_THAT(LogRecord(2), HasSubstr(" 1 JOHN DOE,1 called at "));
  EXPECT_THAT(LogRecord(2), HasSubstr(" on 01-30-1991  (New User)"));
}

TEST_F(RegistrationTest, AnswersAskedAgainStoredAsTheyAreMeant) {
  Put(1, User("OLD", "USER", "PW"));
  Script s;
  // Five names with a blank in them are refused and the sixth is taken, hence six prompts below.
  // Unlike five empty addresses, they do not bring the WARNING!!! text.
  s.keys["first"] = "JOHN SMITH\rA B\rC D\rE F\rG H\rJOHN\r";  // five blanks: not counted
  // The first zip code is refused and the second stored; width and screen lines below work the
  // same way, with 20 and 5 refused and 200 and 43 taken.
  s.keys["zip"] = "00123\r12345\r";
  s.keys["width"] = "20\r200\r";
  s.keys["lines"] = "5\r43\r";
  // X is not an answer, so the question waits for F. After F no key for the second letter is
  // needed: L is stored by itself, while the M of the standard script is followed by a typed P.
  s.keys["sex"] = "XF";
  // A key that is no listed computer is not asked again but stored as 0.
  s.keys["computer"] = "Q";
  EXPECT_EQ(Register(s).file, "WMENU.OVL");
  EXPECT_EQ(Count("Enter your Firstname:"), 6u);
  EXPECT_EQ(Count("\aInvalid characters\a"), 1u);
  EXPECT_EQ(Count("Enter your Terminal width"), 2u);
  core::UserRecord r = Get(2);
  EXPECT_EQ(r.firstName(), core::PadRight("JOHN", 15));
  EXPECT_EQ(r.zipCode(), core::PadRight("12345", 10));
  EXPECT_EQ(r.terminalWidth(), 200);
  EXPECT_EQ(r.screenLines(), 43);
  EXPECT_EQ(r.birthDate(), "601231");
  EXPECT_EQ(r.sex() + r.churchRole(), "FL");
  EXPECT_EQ(r.Text(core::UserRecord::kComputerType), "0");
  EXPECT_EQ(r.accessLevel(), 1);  // not the first user
  EXPECT_FALSE(Saw("WARNING!!!"));
}

// A name a record already holds (compared as it is stored, 15 characters) or the
// sysop's is refused, and the name questions come again.
TEST_F(RegistrationTest, ANameAlreadyOnTheBoardOrTheSysopsIsAskedAgain) {
  Put(1, User("JOHN", "DOE", "PW"));
  // This last name is exactly 15 characters, the width of the field. The longer VANDERBILTSMITHSON
  // typed below is the same name once cut to 15, so it has to be refused.
  Put(2, User("ANN", "VANDERBILTSMITH", "PW"));
  core::SysopFirstName(d.state) = "JOHN";
  core::SysopLastName(d.state) = "SYSOP";
  Script s;
  // Four pairs of first and last name in one answer, which is why the last-name answer is emptied.
  // JOHN DOE in lower case, the sysop's name and the cut name are refused; JOHNNY DOE differs from
  // JOHN DOE and passes as record 3.
  s.keys["first"] = "john\rdoe\rJOHN\rSYSOP\rANN\rVANDERBILTSMITHSON\rJOHNNY\rDOE\r";
  s.keys["last"] = "";
  EXPECT_EQ(Register(s).file, "WMENU.OVL");
  EXPECT_EQ(Count("That name is already registered"), 3u);
  EXPECT_EQ(Count("Enter your Firstname:"), 4u);
  EXPECT_EQ(Get(3).firstName() + Get(3).lastName(), core::PadRight("JOHNNY", 15) + core::PadRight("DOE", 15));
}

// With no user record yet, the configured sysop name is not held against the applicant, who
// becomes the sysop anyway.
TEST_F(RegistrationTest, TheFirstUserMayTakeTheSysopsName) {
  core::SysopFirstName(d.state) = "JOHN";
  core::SysopLastName(d.state) = "DOE";
  EXPECT_EQ(Register(Script{}).file, "WMENU.OVL");
  EXPECT_FALSE(Saw("That name is already registered"));
  EXPECT_EQ(Get(1).accessLevel(), 9);
}

// The first user becomes the sysop under the name they registered with, and
// SYSTEM.DEF is made to name them, line for line otherwise. A later user (here the
// second record) leaves the file as it is.
TEST_F(RegistrationTest, TheFirstUserIsNamedTheSysopInSystemDef) {
  const std::string head = "1\r\nTHE BOARD\r\nNET 1:1/1\r\n", tail = "C:\\FILES\\\r\n5\r\n";
  d.dir.Write("SYSTEM.DEF", head + "JOHN\r\nSYSOP\r\n" + tail);
  core::SysopFirstName(d.state) = "JOHN";
  core::SysopLastName(d.state) = "SYSOP";
  EXPECT_EQ(Register(Script{}).file, "WMENU.OVL");
  EXPECT_TRUE(Saw("You are the first user of this board, and so its sysop."));
  EXPECT_EQ(d.ReadFile("SYSTEM.DEF"), head + "JOHN\r\nDOE\r\n" + tail);
  // The running session must carry the new name too, not just the file.
  EXPECT_EQ(core::SysopFirstName(d.state) + " " + core::SysopLastName(d.state), "JOHN DOE");
  // The temporary file must not be left in the board directory.
  EXPECT_FALSE(std::filesystem::exists(d.dir.path() / "SYSTEM.$$$"));
}

TEST_F(RegistrationTest, ALaterUserLeavesTheSysopInSystemDef) {
  Put(1, User("ANN", "SYSOP", "PW", 9));
  const std::string def = "1\r\nTHE BOARD\r\nNET 1:1/1\r\nANN\r\nSYSOP\r\nC:\\FILES\\\r\n";
  d.dir.Write("SYSTEM.DEF", def);
  EXPECT_EQ(Register(Script{}).file, "WMENU.OVL");
  EXPECT_FALSE(Saw("so its sysop"));
  EXPECT_EQ(d.ReadFile("SYSTEM.DEF"), def);
  EXPECT_EQ(Get(2).accessLevel(), 1);
}

// Every answer that is asked again counts as a garbage key: a caller who never
// gives a usable answer is warned at 20 and hung up at 40.
TEST_F(RegistrationTest, AnswersAskedAgainCountAsGarbageUpToTheHangUp) {
  Script s;
  std::string refused;
  // 45 refusals are more than the 40 that end the call, so the limit is reached before the keys
  // run out. No hang-up is armed here, so the restart has to come from the count.
  for (int i = 0; i < 45; ++i) refused += "A B\r";
  d.line.Type(s.keys["start"] + s.keys["offer"] + refused);
  EXPECT_TRUE(IsRestart(Run()));
  EXPECT_EQ(Count("Warning, high garbage count!"), 1u);
  EXPECT_EQ(Count("Too many Garbage characters - bye!"), 1u);
  ASSERT_EQ(TrashCan().size(), 1u);
  EXPECT_THAT(TrashCan()[0], HasSubstr("dumped for too many garbage characters"));
  // USER.DAT may be missing or may exist empty; what must not happen is that it holds any bytes.
  // The existence test comes first so that the length is asked only of a file that is there.
  EXPECT_FALSE(d.files.Exists("USER.DAT") && d.files.FileLength("USER.DAT") > 0);
}

TEST_F(RegistrationTest, FiveEmptyAddressesBringTheWarning) {
  Script s;
  // Empty answers to a required question have a count of their own: the fifth brings the warning,
  // and the sixth prompt still accepts a proper address.
  s.keys["address"] = std::string(5, '\r') + "1 MAIN ST\r";
  EXPECT_EQ(Register(s).file, "WMENU.OVL");
  EXPECT_EQ(Count(" WARNING!!! High garbage character count!"), 1u);
  EXPECT_EQ(Count("Enter your Address:"), 6u);
  EXPECT_EQ(Get(1).address(), core::PadRight("1 MAIN ST", 20));
}

TEST_F(RegistrationTest, TwelveInvalidAnswersRejectTheApplication) {
  Script s;
  // Five empty answers bring the warning, which makes six; six more make twelve, so the
  // application is rejected after the eleventh prompt.
  d.line.Type(s.keys["start"] + s.keys["offer"] + s.keys["first"] + s.keys["last"] + s.keys["password"] +
              std::string(12, '\r'));
  EXPECT_EQ(Run().file, "WMENU.OVL");
  EXPECT_EQ(Count("Enter your Address:"), 11u);  // the warning itself counts one
  EXPECT_TRUE(Saw("\aApplication rejected\a"));
  EXPECT_FALSE(Saw("Enter your City:"));
  EXPECT_FALSE(d.files.Exists("USER.DAT") && d.files.FileLength("USER.DAT") > 0);
  // Name and password had already been answered by then. They must be cleared, or the caller would
  // go on to the menu under a name that has no record.
  EXPECT_EQ(d.state.firstName(), "");  // the caller defaults again
  EXPECT_EQ(d.state.password(), "");
  EXPECT_EQ(d.state.userRecordNumber(), 0);
  EXPECT_THAT(LogRecord(2), HasSubstr(" 1 (unregistered caller) called at "));
}

TEST_F(RegistrationTest, LookingAroundShowsLimitedAndLogsAnUnregisteredCall) {
  d.dir.Write("LIMITED.INF", "You may look around.\r\n");
  // Empty name, yes to being new, no to registering now.
  d.line.Type("\rYN");
  EXPECT_EQ(Run().file, "WMENU.OVL");
  EXPECT_TRUE(Saw("Do You wish to register now? No"));
  EXPECT_TRUE(Saw("You may look around."));
  EXPECT_EQ(d.state.userRecordNumber(), 0);
  EXPECT_THAT(LogRecord(2), HasSubstr(" 1 (unregistered caller) called at 12:00:0"));
  // An unregistered caller gets 45 minutes from noon, kept as a minute of the day: 765.
  EXPECT_EQ(d.state.sessionEndMinute(), 12 * 60 + 45);
}

// The screening's refusals: a listed word, a listed password, a policy refused,
// a name that is not all letters.
struct Refusal {
  std::string name;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> keys;
  std::string shown;        // what the caller sees
  std::string reason;       // the end of the TRASHCAN.USR line
  bool hangUp;              // else rejected, on as unregistered
};

// Shown in the test's listing by its name, never as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class ScreeningTest : public RegistrationTest, public ::testing::WithParamInterface<Refusal> {};

// Runs the same checks for all refusals: one line in TRASHCAN.USR with the reason, and nothing in
// USER.DAT. The cases differ in whether the caller is dropped or goes on to the menu unregistered.
TEST_P(ScreeningTest, RefusedAndLogged) {
  const Refusal& c = GetParam();
  for (const auto& [name, text] : c.files) d.dir.Write(name, text);
  Script s;
  for (const auto& [k, v] : c.keys) s.keys[k] = v;
  auto to = Register(s);
  EXPECT_EQ(IsRestart(to), c.hangUp) << to.file;
  if (!c.hangUp) {
    EXPECT_EQ(to.file, "WMENU.OVL");
  }
  EXPECT_TRUE(Saw(c.shown)) << d.line.transcript();
  ASSERT_EQ(TrashCan().size(), 1u);
  EXPECT_THAT(TrashCan()[0], HasSubstr(" at 12:0"));
  EXPECT_THAT(TrashCan()[0], HasSubstr(" on 01-30-1991 2400 baud, dumped for " + c.reason));
  // The log must not repeat the password, even when the password is what was refused; the reason
  // then names the list.
  EXPECT_THAT(TrashCan()[0], Not(HasSubstr("SECRET")));
  EXPECT_FALSE(d.files.Exists("USER.DAT") && d.files.FileLength("USER.DAT") > 0);
}

// List entries are separated by commas, and quotes keep a comma or blanks inside one entry:
// "SPRING, FIELD" is a single entry and does not match, while the plain SPRINGFIELD after it
// matches the city. In the policy case Y accepts the first policy and N refuses the second, so the
// reason names POLICY-2.INF. The digit case needs no list; its reason is just the offending
// character, and it is the one that does not hang up.
INSTANTIATE_TEST_SUITE_P(
    Registration, ScreeningTest,
    ::testing::Values(
        Refusal{"word",
                {{"TRASHCAN.TXT", "FOO, BAR\r\n\"SPRING, FIELD\",SPRINGFIELD\r\n"}, {"JERK.INF", "Go away.\r\n"}},
                {},
                "SPRINGFIELD ??\n\rGo away.",
                "SPRINGFIELD",
                true},
        Refusal{"quoted",
                {{"TRASHCAN.TXT", "\"1 MAIN ST\"\r\n"}},
                {{"address", "1 MAIN ST\r"}},
                "1 MAIN ST ??",
                "1 MAIN ST",
                true},
        Refusal{"password",
                {{"TRASHCAN.TXT", "NOTHING\r\n"}, {"TRASHCAN.PWS", "DARN,SECRET\r\n"}},
                {},
                "We don't allow those kinds of passwords on this system.",
                "a password on the refused list TRASHCAN.PWS",
                true},
        Refusal{"policy",
                {{"POLICY-2.INF", "Be kind.\r\n"}},
                {{"policies", "YN"}},
                "Be kind.\n\rDo you agree with this? No",
                "not agreeing with POLICY-2.INF",
                true},
        Refusal{"digit", {}, {{"first", "JOHN2\r"}}, "\aApplication rejected\a", "2", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(RegistrationTest, EmptyScreeningListsAreDeletedAndTheExpirySetAnyway) {
  d.dir.Write("TRASHCAN.TXT", "");
  d.dir.Write("TRASHCAN.PWS", "");
  EXPECT_EQ(Register(Script{}).file, "WMENU.OVL");
  EXPECT_FALSE(d.files.Exists("TRASHCAN.TXT"));
  EXPECT_FALSE(d.files.Exists("TRASHCAN.PWS"));
  EXPECT_EQ(Get(1).expiryDate(), "910530");
  // The four policy questions come even though this test writes no policy files.
  EXPECT_EQ(Count("Do you agree with this?"), 4u);
}

TEST_F(RegistrationTest, ChangesStartOverAndTheSecondAnswersStand) {
  Script s;
  // After Y the questions start again at the first name, without the new-user question and the
  // offer. F needs no second letter, three returns take the defaults for width, lines and nulls, 9
  // is the computer, and the final N ends the changes.
  s.keys["changes"] = "Y" "MARK\rROE\rPW\rPW\r1 ELM\rSALEM\rOR\r97301\r503-555-0000\r01-02-03\rF" "\r\r\r9" "N";
  EXPECT_EQ(Register(s).file, "WMENU.OVL");
  core::UserRecord r = Get(1);
  EXPECT_EQ(r.firstName(), core::PadRight("MARK", 15));
  EXPECT_EQ(r.password(), core::PadRight("PW", 10));
  EXPECT_EQ(r.sex() + r.churchRole(), "FL");
  EXPECT_EQ(r.birthDate(), "030102");
}

// A disk that fills up while the new record goes in: USER.DAT keeps its whole
// records (the new one's password no tail of it), the applicant is told, and the
// error reaches the entry program's error handler.
TEST_F(RegistrationTest, AFullDiskLeavesUserDatWholeAndSaysSo) {
  Put(1, User("OLD", "USER", "PW"));
  Put(2, User("NEXT", "USER", "PW"));
  const std::string before = d.ReadFile("USER.DAT");
  d.line.Type(Script{}.Keys());
  d.line.HangUpWhenKeysRunOut();
  {
    // Two records take 460 bytes, so the file may grow to 560 while the third record needs 690.
    // The write therefore breaks off inside the new record, beyond its password at offsets 35 to
    // 44, and those bytes have to be removed again. The block limits the ceiling to the run
    // itself.
    testing_support::FileSizeLimit full(before.size() + 100);
    Run();
  }
  const std::string disk = core::Printed(core::kDiskFull);
  // Exactly one entry: the error is reported once, not again by a second handler.
  EXPECT_THAT(d.ErrorLog(), ElementsAre(HasSubstr(disk + " in line")));
  EXPECT_EQ(d.ReadFile("USER.DAT"), before);
  EXPECT_TRUE(Saw("Storing information...please wait"));
  EXPECT_TRUE(Saw("Sorry, your information could not be stored. Please call again later."));
  EXPECT_FALSE(Saw("For faster logins"));
}

// A caller who hangs up at any point of the registration leaves USER.DAT and
// CALLER.LOG whole, and the line is hung up for the next caller.
class HangUpTest : public RegistrationTest, public ::testing::WithParamInterface<size_t> {};

// The parameter is how many keys arrive before the caller is gone.
TEST_P(HangUpTest, LeavesTheFilesWhole) {
  Put(1, User("OLD", "USER", "PW"));
  const std::string before = d.ReadFile("USER.DAT");
  const std::string keys = Script{}.Keys();
  // With all the keys typed the registration would succeed and the checks below would be wrong, so
  // the cut must fall short of the full script.
  ASSERT_LT(GetParam(), keys.size());
  d.line.Type(keys.substr(0, GetParam()));
  d.line.HangUpWhenKeysRunOut();
  auto to = Run();
  EXPECT_TRUE(IsRestart(to)) << to.file;
  EXPECT_EQ(d.ReadFile("USER.DAT"), before);
  EXPECT_EQ(d.ReadFile("CALLER.LOG"), "");
}

// The standard script is 90 keys long. The range gives 0, 3, 6 and so on up to 87, which is after
// the first of the four policies, so the cuts fall from the first prompt to just before the end.
INSTANTIATE_TEST_SUITE_P(EveryFewKeys, HangUpTest, ::testing::Range(size_t(0), size_t(90), size_t(3)));

}  // namespace
}  // namespace entry
