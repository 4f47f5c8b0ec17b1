/*
 * Checks the logon from its small parts up to the whole dialogue. Splitting an answer, comparing
 * dates and working out the session's end are called directly with tables of cases; the user
 * search runs on a real user file but without prompts; the other tests play a complete call
 * through Run. Those put records in place and queue the caller's keys first, then look at the
 * hand-over target, the transcript, the session state and the record as written back. The
 * dialogue's clock stands at noon on 910130 unless a test sets it, and the expected dates and
 * minutes rest on that.
 */
#include "entry/logon.h"

#include <gmock/gmock.h>

#include "core/console.h"
#include "entry/tests/entry_fixture.h"

namespace entry {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// The first semicolon starts the password, and later semicolons, commas and blanks belong to it:
// "JOHN DOE;PW;X" gives "PW;X". Trailing blanks are dropped. A number, alone or after a comma,
// wins over the names, so "JOHN DOE,7;SECRET" leaves both names empty. A single word is a last
// name.
TEST(SplitLogonAnswer, NumberCommaBlankSemicolon) {
  struct Case {
    std::string answer;
    long record;
    std::string first, last, password;
    bool semicolon;
  } cases[] = {
      {"JOHN DOE", 0, "JOHN", "DOE", "", false},
      {"JONES", 0, "", "JONES", "", false},
      {"JONES;SECRET ", 0, "", "JONES", "SECRET", true},
      {"JOHN DOE;PW;X", 0, "JOHN", "DOE", "PW;X", true},
      {"JONES;MY PW,2", 0, "", "JONES", "MY PW,2", true},
      {"12", 12, "", "", "", false},
      {"12;SECRET", 12, "", "", "SECRET", true},
      {"MARY JONES,12;", 12, "", "", "", true},
      {"JOHN DOE,7;SECRET", 7, "", "", "SECRET", true},
  };
  for (const Case& c : cases) {
    // A new call for each case keeps the fields of one answer from showing up in the next.
    EntryCall call;
    call.logonAnswer = c.answer;
    EXPECT_EQ(SplitLogonAnswer(call), c.semicolon) << c.answer;
    EXPECT_EQ(call.wantedRecord, c.record) << c.answer;
    EXPECT_EQ(call.typedFirstName, c.first) << c.answer;
    EXPECT_EQ(call.typedLastName, c.last) << c.answer;
    EXPECT_EQ(call.typedPassword, c.password) << c.answer;
  }
}

class SearchTest : public EntryTest {
 protected:
  // The split must come first, because the search works from the typed fields it fills. The result
  // is the record number, or 0 when nobody matches.
  long Search(const std::string& answer) {
    call.logonAnswer = answer;
    SplitLogonAnswer(call);
    return SearchUsers(d.m, call);
  }
};

// Record 1 has the right last name but the wrong password, and record 3 would match too, so 2
// proves both the password test and the first-match rule. ZED is on no record and still finds BOB.
TEST_F(SearchTest, LastNameAndPasswordFindTheFirstMatchWhateverTheFirstName) {
  Put(1, User("MARY", "JONES", "OTHER"));
  Put(2, User("BOB", "JONES", "SECRET"));
  Put(3, User("ANN", "JONES", "SECRET"));
  EXPECT_EQ(Search("JONES;SECRET"), 2);
  EXPECT_EQ(Search("ZED JONES;SECRET"), 2);
  EXPECT_EQ(Search("JONES;NOPE"), 0);
  EXPECT_EQ(Search("SMITH;SECRET"), 0);
}

// Registration keeps 15 characters of a name and 10 of a password: what the caller
// types is compared as it was stored, so the whole typed text logs on.
TEST_F(SearchTest, TypedTextIsComparedCutToItsRecordField) {
  // Both values fill their fields exactly, 15 and 10 characters, so anything typed beyond them is
  // surplus.
  Put(1, User("MARY", "VANDERBILTSMITH", "ABCDEFGHIJ"));
  EXPECT_EQ(Search("MARY VANDERBILTSMITHSON;ABCDEFGHIJKL"), 1);
  EXPECT_EQ(Search("VANDERBILTSMITH;ABCDEFGHIJ"), 1);
  EXPECT_EQ(Search("1;ABCDEFGHIJXY"), 1);
  // Cutting is not prefix matching: an answer one character short of the stored name or password
  // fails.
  EXPECT_EQ(Search("VANDERBILTSMIT;ABCDEFGHIJ"), 0);
  EXPECT_EQ(Search("VANDERBILTSMITH;ABCDEFGHI"), 0);
}

TEST_F(SearchTest, RecordNumberTestsThatRecordAndTheNextOnly) {
  // The records share a last name, so only the passwords tell them apart. PW14 does exist on
  // record 14, and the 0 below shows that the search stops before reaching it.
  for (long i = 1; i <= 14; ++i) Put(i, User("U" + std::to_string(i), "JONES", "PW" + std::to_string(i)));
  EXPECT_EQ(Search("12;PW12"), 12);
  EXPECT_EQ(Search("12;PW14"), 0);  // 12, then 13 by name, then no more
  EXPECT_EQ(Search("99;PW12"), 0);  // past the end
  // Record 12 belongs to U12, so the name in front of the comma plays no part.
  EXPECT_EQ(Search("JOHN DOE,12;PW12"), 12);
}

TEST_F(SearchTest, ProgressTextEveryFiftyRecords) {
  // 160 records pass the marks at 50, 100 and 150 but not 200. The first prints the word with
  // three dots and the other two add one each, which makes five.
  for (long i = 1; i <= 160; ++i) Put(i, User("A", "B" + std::to_string(i), "PW"));
  EXPECT_EQ(Search("NOBODY;PW"), 0);
  EXPECT_EQ(d.line.transcript(), "Searching.....");  // at 50; dots at 100 and 150
}

TEST_F(EntryTest, NameAndPasswordLogOnWithPasswordEchoedAsStars) {
  Put(1, User("JOHN", "DOE", "SECRET"));
  // Lower case input must match the upper case record. The name is echoed as typed, while the six
  // letters of the password appear as six stars.
  d.line.Type("john doe\rsecret\r");
  auto to = Run();
  EXPECT_EQ(to.file, "WMENU.OVL");
  EXPECT_TRUE(Saw("First & Last names: john doe\n\r"));
  EXPECT_TRUE(Saw("Password ******\n\r"));
  EXPECT_FALSE(Saw("secret"));
  EXPECT_EQ(d.state.userRecordNumber(), 1);
  EXPECT_EQ(d.state.firstName(), "JOHN");
  core::UserRecord r = Get(1);
  EXPECT_EQ(r.totalCalls(), 1);
  EXPECT_EQ(r.Text(core::UserRecord::kBaudCode), "2");
  // The logon itself moves the expiry date on; the record was stored with 910501.
  EXPECT_EQ(r.expiryDate(), "910530");
  // The time is matched without its last digit, so a few seconds spent in the dialogue do not
  // matter.
  EXPECT_THAT(LogRecord(2), HasSubstr(" 1 JOHN DOE,1 called at 12:00:0"));
}

TEST_F(EntryTest, TheWindowTheLineWasToldSetsTheCallsWidthAndLeavesTheRecords) {
  struct Case {
    int reported;  // columns the client told; -1: a line that tells nothing
    int session;
  };
  // The record's width of 40 is the fallback for a line that tells nothing and for the unusable
  // reports 0 and 1000; 999 is still taken as it is.
  for (const Case c : {Case{-1, 40}, Case{100, 100}, Case{132, 132}, Case{999, 999}, Case{0, 40}, Case{1000, 40}}) {
    SCOPED_TRACE(c.reported);
    // Each case gets its own board, since a reported window, a transcript or a changed record
    // would otherwise carry over to the next.
    testing_support::Dialogue fresh;
    std::filesystem::copy_file(BOARD_SOURCE_DIR "/board/USER.DEF", fresh.dir.path() / "USER.DEF");
    fresh.state = d.state;
    core::UserRecord r = User("JOHN", "DOE", "SECRET");
    r.SetNumber(core::UserRecord::kTerminalWidth, 40);
    core::UserFile(fresh.files).Write(1, r);
    if (c.reported >= 0) fresh.line.ReportWindow(c.reported, 30);
    fresh.line.Type("JOHN DOE\rSECRET\r");
    // The logon works on a copy, so each case starts from the fixture's untouched call.
    EntryCall each = call;
    EXPECT_EQ(fresh.Run([&](core::Module& m) { RunLogon(m, each, LogonStart::kNamePrompt); }).file, "WMENU.OVL");
    EXPECT_EQ(fresh.state.terminalWidth(), c.session);
    // The reported width belongs to this call only and must not be written back.
    EXPECT_EQ(core::UserFile(fresh.files).Read(1).terminalWidth(), 40);
  }
}

TEST_F(EntryTest, CommandLineAnswerReplacesTheFirstPromptOnce) {
  Put(1, User("JOHN", "DOE", "SECRET"));
  call.commandLogon = "JOHN DOE,1;SECRET";
  // No keys are queued: the command line's answer already carries the record number and the
  // password, so no prompt has to be read.
  EXPECT_EQ(Run().file, "WMENU.OVL");
  EXPECT_FALSE(Saw("First & Last names:"));
  EXPECT_EQ(d.state.userRecordNumber(), 1);
}

TEST_F(EntryTest, EmptyPasswordAfterSemicolonGoesToTheNewUserQuestion) {
  Put(12, User("MARY", "JONES", "SECRET"));
  call.commandLogon = "MARY JONES,12;";  // a semicolon only comes from the command line
  // The N turns down the new-user question. The line then drops, which ends the call in a restart
  // rather than a long wait at the next prompt.
  d.line.Type("N");
  d.line.HangUpWhenKeysRunOut();
  EXPECT_TRUE(IsRestart(Run()));
  EXPECT_TRUE(Saw("Are you a new user? No"));
  EXPECT_FALSE(Saw("Password"));
  EXPECT_EQ(Get(12).totalCalls(), 0);
}

TEST_F(EntryTest, ThirdFailedPromptHangsUp) {
  Put(1, User("JOHN", "DOE", "SECRET"));
  // Split by prompt: a wrong password and N, an empty name and N, then an unknown name with a
  // password. The third failure hangs up without the new-user question, hence two questions to
  // three prompts. The correct logon at the end must stay unread, which the call count of 0
  // confirms.
  d.line.Type("JOHN DOE\rWRONG\rN" "\rN" "X Y\rZ\r" "JOHN DOE\rSECRET\r");
  auto to = Run();
  EXPECT_TRUE(IsRestart(to));
  EXPECT_EQ(Count("First & Last names:"), 3u);
  EXPECT_EQ(Count("Are you a new user?"), 2u);
  EXPECT_TRUE(Saw("Too many incorrect entries."));
  EXPECT_EQ(Get(1).totalCalls(), 0);
}

TEST_F(EntryTest, BbsAtTheNamePromptGoesToTheBoardList) {
  d.line.Type("bbs\r");
  EXPECT_EQ(Run().file, "BBS.OVL");
}

// The day's bookkeeping on a found record: promotion, drop penalty, expiry.
struct Bookkeeping {
  int level;
  // Highest level that the daily promotion may reach.
  int promotionLimit;
  std::string dropFlag;
  std::string expiry;
  int levelAfter;
  // Whether the text of BADLOG.INF must reach the caller; expired says the same of EXPIRED.INF.
  bool badlog;
  bool expired;
};

// Shown in the test's listing as its name says it, never as raw bytes.
void PrintTo(const Bookkeeping& b, std::ostream* os) { *os << "level " << b.level << ", drop " << b.dropFlag; }

class BookkeepingTest : public EntryTest, public ::testing::WithParamInterface<Bookkeeping> {};

TEST_P(BookkeepingTest, LevelAndScreens) {
  const Bookkeeping& b = GetParam();
  // User sets the last call to 910129, the day before the clock's date, so every case counts as a
  // new day and promotion is possible.
  core::UserRecord r = User("JOHN", "DOE", "SECRET", b.level);
  r.SetNumber(core::UserRecord::kPromotionLimit, b.promotionLimit);  // promotionLimit in the demo USER.DEF
  r.Set(core::UserRecord::kDropFlag, b.dropFlag);
  r.Set(core::UserRecord::kExpiryDate, b.expiry);
  Put(1, r);
  d.dir.Write("BADLOG.INF", "You dropped carrier.\r\n");
  d.dir.Write("EXPIRED.INF", "Your account expired.\r\n");
  d.line.Type("JOHN DOE\rSECRET\r");
  EXPECT_EQ(Run().file, "WMENU.OVL");
  core::UserRecord after = Get(1);
  EXPECT_EQ(after.accessLevel(), b.levelAfter);
  EXPECT_EQ(d.state.accessLevel(), b.levelAfter);
  EXPECT_EQ(Saw("You dropped carrier."), b.badlog);
  EXPECT_EQ(Saw("Your account expired."), b.expired);
  // The flag is cleared only where the penalty was applied; the level 5 and never-logged-on cases
  // keep their "1".
  EXPECT_EQ(after.dropFlag(), b.badlog ? "0" : b.dropFlag);
  // Expert mode needs a resulting level above 4 and neither screen shown. Level 4 promoted to 5
  // therefore gets it at once.
  EXPECT_EQ(after.expertMode(), b.levelAfter > 4 && !b.badlog && !b.expired ? 1 : 0);
}

// Promotion and penalty are one step each and exclude each other: level 4 with the drop flag ends
// at 3, not back at 4. The expiry is compared with the call's date, so 910101 has passed and
// 990101 has not.
INSTANTIATE_TEST_SUITE_P(
    Logon, BookkeepingTest,
    ::testing::Values(Bookkeeping{3, 5, "0", "910501", 4, false, false},
                      Bookkeeping{4, 5, "0", "910501", 5, false, false},
                      Bookkeeping{5, 5, "0", "910501", 5, false, false},  // never above the limit
                      Bookkeeping{4, 5, "1", "910501", 3, true, false},   // dropped call
                      Bookkeeping{0, 5, "1", "910501", 0, true, false},   // not below 0
                      Bookkeeping{5, 5, "1", "910501", 5, false, false},  // no penalty at 5
                      Bookkeeping{4, 5, "1", "000000", 4, false, false},  // never logged on yet
                      Bookkeeping{3, 5, "0", "910101", 3, false, true},   // expired: no promotion
                      Bookkeeping{3, 5, "0", "990101", 4, false, false}),
    // Named by the case, so that the test's name never depends on the bytes of the case.
    [](const ::testing::TestParamInfo<Bookkeeping>& info) {
      const Bookkeeping& b = info.param;
      // Test names must be unique and plain letters and digits. The promotion limit is not part of
      // the name, so two rows that differ only in it would clash.
      return "Level" + std::to_string(b.level) + "Drop" + b.dropFlag + "Expiry" + b.expiry;
    });

TEST_F(EntryTest, NewDayResetsTheDayAndSetsTheTableAllowanceUpToTheLimit) {
  core::UserRecord r = User("JOHN", "DOE", "SECRET", 4);
  // A limit equal to the level rules out promotion, so the allowances below are those of level 4.
  r.SetNumber(core::UserRecord::kPromotionLimit, 4);
  r.SetNumber(core::UserRecord::kMinutesToday, 55);
  r.SetNumber(core::UserRecord::kChatMinutesToday, 7);
  Put(1, r);
  core::UserRecord sysop = User("SYS", "OP", "PW", 9);
  sysop.SetNumber(core::UserRecord::kDailyMinutes, 999);
  sysop.SetNumber(core::UserRecord::kCallMinutes, 300);
  Put(2, sysop);
  d.line.Type("JOHN DOE\rSECRET\r");
  Run();
  core::UserRecord after = Get(1);
  // Compared as text to pin the stored form: the digit is padded with blanks to the field's three
  // characters.
  EXPECT_EQ(after.Text(core::UserRecord::kMinutesToday), "0  ");
  EXPECT_EQ(after.Text(core::UserRecord::kChatMinutesToday), "0  ");
  EXPECT_EQ(after.dailyMinutes(), 90);
  EXPECT_EQ(after.callMinutes(), 60);
  EXPECT_EQ(d.state.chatMinutes(), 40);
  // Noon is minute 720, and the 60 minutes of the call bring the end to 780.
  EXPECT_EQ(d.state.sessionEndMinute(), 12 * 60 + 60);

  // The second call runs on the same board. OP without a blank is taken as a last name.
  d.line.Type("OP\rPW\r");
  Run();
  EXPECT_EQ(Get(2).dailyMinutes(), 999);  // above the promotion limit: the sysop's figures
  EXPECT_EQ(d.state.callMinutes(), 300);
}

TEST(RecordDates, CompareInCalendarOrderAcrossTheCentury) {
  // As plain text "000101" would sort before "991231". Two-digit years below 70 belong to the
  // 2000s, so it is the later date, and 26 means 2026.
  EXPECT_TRUE(DateBefore("991231", "000101"));
  EXPECT_FALSE(DateBefore("260101", "991231"));
  EXPECT_TRUE(DateBefore("910129", "910130"));
  EXPECT_EQ(FourDigitYear(69), 2069);
  EXPECT_EQ(FourDigitYear(70), 1970);
}

// The end is the logon plus the smaller of call and remaining minutes, with a remaining 0 setting
// no limit, wrapped at 1440: 1430 + 30 = 1460 gives 20. An event stops the call two minutes ahead,
// so 630 gives 628, and minute 5 after a logon at 1430 gives 3. For an event at 601 that would be
// 599, before the logon, so the end is held at 600. Event 0 means none, and 1500 is ignored as no
// minute of the day.
TEST(SessionEndMinute, CallDayAndEventLimits) {
  struct Case {
    int logon, call, remaining, event, end;
  } cases[] = {
      {23 * 60 + 50, 30, 100, 0, 20},   // past midnight
      {600, 30, 100, 0, 630},
      {600, 30, 10, 0, 610},            // the day's minutes left are fewer
      {600, 30, 0, 0, 630},             // level 7 and up with the day used
      {600, 60, 100, 630, 628},         // the event comes first
      {600, 60, 100, 700, 660},         // the event is after the call
      {1430, 30, 100, 5, 3},            // the event after midnight
      {600, 60, 100, 601, 600},         // an event at hand ends the call at once
      {600, 60, 100, 1500, 660},        // not a minute of the day
  };
  for (const Case& c : cases)
    EXPECT_EQ(SessionEndMinute(c.logon, c.call, c.remaining, c.event), c.end)
        << c.logon << " " << c.call << " " << c.remaining << " " << c.event;
}

TEST_F(EntryTest, LogonBeforeMidnightEndsAfterMidnight) {
  // The clock is set in seconds since midnight; this is 23:50, minute 1430.
  d.clock.Set(23 * 3600 + 50 * 60);
  core::UserRecord r = User("JOHN", "DOE", "SECRET", 2);
  // Holding the caller at level 2 keeps the 30-minute call that the expected end is built on.
  r.SetNumber(core::UserRecord::kPromotionLimit, 2);
  Put(1, r);
  d.line.Type("JOHN DOE\rSECRET\r");
  Run();
  EXPECT_EQ(d.state.callMinutes(), 30);
  EXPECT_EQ(d.state.sessionEndMinute(), 20);
}

TEST_F(EntryTest, DailyTimeUsedRefusesBelowLevelSeven) {
  // Both levels have used 40 of 40 minutes; 6 is the last level refused and 7 the first let
  // through.
  for (int level : {6, 7}) {
    core::UserRecord r = User("JOHN", "DOE", "SECRET", level);
    r.Set(core::UserRecord::kLastCallDate, "910130");  // today: no new day
    r.SetNumber(core::UserRecord::kDailyMinutes, 40);
    r.SetNumber(core::UserRecord::kMinutesToday, 40);
    Put(1, r);
    // Without this the refusal shown to level 6 would still be in the transcript when level 7 is
    // checked.
    d.line.ClearTranscript();
    d.line.Type("JOHN DOE\rSECRET\r");
    auto to = Run();
    bool refused = Saw("Sorry, you used all of your available time today. Call back tomorrow.");
    EXPECT_EQ(refused, level == 6);
    EXPECT_EQ(to.file, level == 6 ? "WBYE.OVL" : "WMENU.OVL");
    EXPECT_EQ(Get(1).totalCalls(), level == 6 ? 0 : 1);  // a refused call is not written
  }
}

TEST_F(EntryTest, PersonalNoticeBeepsTheSysopAndShowsTheCallersFile) {
  core::UserRecord r = User("JOHN", "DOE", "SECRET");
  r.SetNumber(core::UserRecord::kPersonalNotice, 1);  // personalNotice
  Put(3, r);
  // The caller's own file is named after the record number, so record 3 reads 3.INF.
  d.dir.Write("3.INF", "A word for you, John.\r\n");
  d.state.viewCallerSwitch() = 0;  // no mirror scrolling the sysop's screen
  d.line.Type("3\rSECRET\rX");
  EXPECT_EQ(Run().file, "WMENU.OVL");
  EXPECT_TRUE(Saw("A word for you, John."));
  EXPECT_THAT(d.console.Row(14), HasSubstr("JOHN DOE,3 is logging in."));
}

}  // namespace
}  // namespace entry

namespace entry {
namespace {

TEST_F(EntryTest, RecordWithoutItsEndMarkerIsRefusedAndLeftAsItWas) {
  core::UserRecord r = User("JOHN", "DOE", "SECRET");
  // Blanking this one byte damages an otherwise valid record, so the refusal can have no other
  // cause.
  r.bytes()[229] = ' ';
  Put(1, r);
  const std::string before = d.ReadFile("USER.DAT");
  std::string error;
  d.line.Type("JOHN DOE\rSECRET\r");
  // NamePrompt runs on its own so that the error can be caught inside the session, before it
  // leaves the piece being run.
  RunPiece([&](core::Module& m) {
    try {
      NamePrompt(m, call);
    } catch (const core::UserFileError& e) {
      error = e.what();
    }
  });
  EXPECT_EQ(error, "ERROR in USER definition FILE!");
  EXPECT_EQ(d.ReadFile("USER.DAT"), before);
  // The empty caller log shows that the refusal comes before the call is entered there.
  EXPECT_EQ(d.ReadFile("CALLER.LOG"), "");
}

}  // namespace
}  // namespace entry

namespace entry {
namespace {

TEST_F(EntryTest, CommandLineEventEndsTheCallTwoMinutesBefore) {
  core::UserRecord r = User("JOHN", "DOE", "SECRET", 4);
  r.SetNumber(core::UserRecord::kPromotionLimit, 4);
  Put(1, r);
  call.eventMinute = 12 * 60 + 30;  // the call would run into it (60 call minutes)
  d.line.Type("JOHN DOE\rSECRET\r");
  EXPECT_EQ(Run().file, "WMENU.OVL");
  // Sixty minutes from noon would end at 780; the event at 750 comes sooner, and two minutes
  // before it is 748.
  EXPECT_EQ(d.state.sessionEndMinute(), 12 * 60 + 28);
}

}  // namespace
}  // namespace entry
