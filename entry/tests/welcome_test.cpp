/*
 * Checks what a caller meets around the logon: the paged welcome text, then bulletins, greeting,
 * notices, macro start and statistics, and the entry in CALLER.LOG. AfterLogonTest fills the
 * session with a known caller, runs AfterLogon through RunPiece, and looks at the transcript and
 * the module the call is handed to. Small helpers such as DayPart and StatisticsLine are also
 * called directly at their limits. The last test reads the demo board's own text files instead of
 * running the program.
 */
#include "entry/welcome.h"

#include <gmock/gmock.h>

#include <fstream>

#include "core/console.h"
#include "core/supervision.h"
#include "entry/caller_log.h"
#include "entry/tests/entry_fixture.h"

namespace entry {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class AfterLogonTest : public EntryTest {
 protected:
  AfterLogonTest() {
    core::SessionState& s = d.state;
    s.firstName() = "JOHN";
    s.lastName() = "DOE";
    s.userRecordNumber() = 7;
    s.accessLevel() = 3;
    s.totalCalls() = 5;
    s.totalMinutes() = 120;
    // Stored as year, month, day, and shown as 12-23-2026.
    s.lastCallDate() = "261223";
    s.terminalWidth() = 80;
    s.screenLines() = 24;
  }
  core::HandOverTarget After() { return RunPiece([&](core::Module& m) { AfterLogon(m, call); }); }
};

// Noon starts the afternoon and 18:00 the evening. Month names are all four characters wide, so
// May gets a blank, and June needs no period.
TEST(Greeting, DayPartAndMonth) {
  EXPECT_EQ(DayPart(11), "morning");
  EXPECT_EQ(DayPart(12), "afternoon");
  EXPECT_EQ(DayPart(17), "afternoon");
  EXPECT_EQ(DayPart(18), "evening");
  EXPECT_EQ(MonthAbbreviation(1), "Jan.");
  EXPECT_EQ(MonthAbbreviation(5), "May ");
  EXPECT_EQ(MonthAbbreviation(6), "June");
  EXPECT_EQ(MonthAbbreviation(12), "Dec.");
}

// The caller has level 3, so the bulletin for that level is shown and the one for level 4 is not;
// the general bulletin follows.
TEST_F(AfterLogonTest, BulletinsByLevelThenTheCentredGreeting) {
  d.dir.Write("BULLET-3.INF", "For level three.\r\n");
  d.dir.Write("BULLET-4.INF", "For level four.\r\n");
  d.dir.Write("BULLETIN.INF", "News of the board.\r\n");
  d.clock.SetDate({1991, 1, 5});
  d.clock.Set(11 * 3600 + 59 * 60 + 59);
  EXPECT_EQ(After().file, "WMENU.OVL");
  EXPECT_TRUE(Saw("For level three.\n\r\n\rNews of the board.\n\r\n\r"));
  EXPECT_FALSE(Saw("For level four."));
  const std::string greeting = "Good morning JOHN. It's Jan. 5, 1991 at 11:59:59.";
  // The greeting is 49 characters, so half of the remaining 31 is 15.5, which rounds to the even
  // 16. Whole-number division would give 15 and miss by one blank.
  EXPECT_TRUE(Saw(std::string(size_t(core::RoundHalfEven((80 - greeting.size()) / 2.0)), ' ') + greeting +
                  "\n\r"));
}

TEST_F(AfterLogonTest, StatisticsLineMinutesOrHoursAndTheFourDigitYear) {
  EXPECT_EQ(StatisticsLine(d.m, 42), "Caller # 42 You've logged 120 Min. in 5 calls, last on 12-23-2026.");
  d.state.totalMinutes() = 9999;
  // Year 91 is shown as 1991 while 26 above became 2026, so the century depends on the two digits.
  d.state.lastCallDate() = "910129";
  EXPECT_THAT(StatisticsLine(d.m, 1), HasSubstr(" 9999 Min. in 5 calls, last on 01-29-1991."));
  // From 10000 minutes on the time is given in whole hours, cut and not rounded: 10000 / 60 is
  // 166.67 and shows as 166.
  d.state.totalMinutes() = 10000;
  EXPECT_THAT(StatisticsLine(d.m, 1), HasSubstr("You've logged 166 hrs. in 5 calls"));
}

TEST_F(AfterLogonTest, NoticesAndTheOfferToReadMail) {
  d.state.newMessageCount() = 3;
  d.state.privateMailCount() = 2;
  d.state.privateFileCount() = 1;
  d.line.Type("N");
  EXPECT_EQ(After().file, "WMENU.OVL");
  EXPECT_TRUE(Saw("You have 1 Private Files waiting for Transfer\n\r"));
  EXPECT_TRUE(Saw("New Messages (3) waiting, and Private Mail (2) waiting, read Mail now? No\n\r"));
  EXPECT_TRUE(Saw("Caller # 1 You've logged 120 Min. in 5 calls, last on 12-23-2026.\n\r"));

  // Without this the statistics line of the first run would still be in the transcript, and the
  // last check would fail.
  d.line.ClearTranscript();
  d.line.Type("Y");
  // Yes leads straight to the mail module, so the statistics line is skipped.
  EXPECT_EQ(After().file, "WPRIV.OVL");
  EXPECT_EQ(d.state.privateMailMode(), "T");
  EXPECT_FALSE(Saw("Caller #"));
}

TEST_F(AfterLogonTest, MacroStartsUnlessAKeyComesWithinSevenSeconds) {
  d.state.macroMode() = 1;
  d.state.macroText() = "MR";
  // The limit lies at 9 seconds, pause and wait together: a key at 8.5 aborts the macro, and one
  // at 9.5 below comes too late.
  d.line.TypeAfter(8.5, "x");  // 2 seconds' pause, then 6.5 of the 7
  EXPECT_EQ(After().file, "WMENU.OVL");
  EXPECT_TRUE(Saw("MACRO will start in 5 seconds - Hit ANY KEY to ABORT"));
  EXPECT_TRUE(Saw("** ABORT **"));
  EXPECT_EQ(d.state.macroMode(), 0);
  EXPECT_TRUE(Saw("Caller #"));

  d.line.ClearTranscript();
  // The abort set the mode to 0, so it has to be switched on again; the macro text is still there.
  d.state.macroMode() = 1;
  d.line.TypeAfter(9.5, "x");  // too late
  EXPECT_EQ(After().file, "WMENU.OVL");
  EXPECT_TRUE(Saw("Executing Macro"));
  EXPECT_EQ(d.state.macroMode(), 1);
  EXPECT_FALSE(Saw("Caller #"));
}

// A mail program is on the line, not a person: no bulletins or greeting, and the log entry is
// marked as mail.
TEST_F(AfterLogonTest, MailProgramsSkipTheBulletinsAndGoToNetmail) {
  d.dir.Write("BULLETIN.INF", "News of the board.\r\n");
  d.state.mailCommand() = "Wmail";
  EXPECT_EQ(After().file, "NETMAIL.OVL");
  EXPECT_FALSE(Saw("News of the board."));
  EXPECT_FALSE(Saw("Good "));
  EXPECT_THAT(LogRecord(2), HasSubstr(" 1 JOHN DOE,7 called at 12:00:00 on 01-30-1991 (WICK mail)"));
}

TEST_F(AfterLogonTest, SysopAlertOnTheLocalScreen) {
  d.state.sysopAlert() = 1;
  d.line.HangUpWhenKeysRunOut();
  // The returned target is ignored because only the sysop's own screen matters here.
  After();
  EXPECT_THAT(d.console.Dump(), HasSubstr("Sysop ALERT! JOHN DOE,7 is logging into the system!!!"));
}

// The header holds the number of the last record written and the total of calls. Entries use
// records 2 to 501: after 501 the next goes back to record 2, while the call total runs on from
// 9000 to 9001. A missing file, or a header of zero bytes, starts with record 2 and call 1.
TEST_F(AfterLogonTest, CallerLogHeaderAndRotation) {
  struct Case {
    std::string header;  // "" = no file
    long record;
    std::string newHeader;
  } cases[] = {
      {"", 2, "2 1 (total records + total CALLS)"},
      {"1 1 TOTAL CALLS", 2, "2 2 (total records + total CALLS)"},
      {"500 9000 (total records + total CALLS)", 501, "501 9001 (total records + total CALLS)"},
      {"501 9000 (total records + total CALLS)", 2, "2 9001 (total records + total CALLS)"},
      {std::string(80, '\0'), 2, "2 1 (total records + total CALLS)"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(d.dir.path() / "CALLER.LOG");
    if (!c.header.empty()) d.dir.Write("CALLER.LOG", core::PadRight(c.header, 80));
    CallerLogEntry e = WriteCallerLog(d.m, false);
    EXPECT_EQ(e.record, c.record) << c.header;
    EXPECT_EQ(LogRecord(1), c.newHeader) << c.header;
    EXPECT_EQ(LogRecord(c.record), core::Signed(e.callTotal) + " JOHN DOE,7 called at 12:00:00 on 01-30-1991")
        << c.header;
    // Records are 80 bytes without line ends. This matters most for the case that writes record
    // 501 into a file holding just the header.
    EXPECT_EQ(d.ReadFile("CALLER.LOG").size() % 80, 0u);
  }
}

// With names of full width, a five-digit user number and a six-digit total, the text is already 78
// characters long at the end of the date, so a note behind it cannot fit whole into the 80-byte
// record.
TEST_F(AfterLogonTest, LogEntriesAreCutAtEightyCharacters) {
  d.state.firstName() = std::string(15, 'A');
  d.state.lastName() = std::string(15, 'B');
  d.state.userRecordNumber() = 12345;
  std::string text = CallerLogText(d.m, 123456, true);
  EXPECT_EQ(text.size(), 80u);
  EXPECT_EQ(text.substr(0, 8), " 123456 ");
}

TEST_F(EntryTest, WelcomePagesWithTheEntryCountAndSetsTheLocalCursor) {
  std::string text;
  // With 24 lines to a screen, the first 24 bring one prompt and the 23 left over stay below a
  // second.
  for (int i = 1; i <= 47; ++i) text += "Line " + std::to_string(i) + "\r\n";
  d.dir.Write("WELCOME.INF", text);
  d.state.screenLines() = 24;
  d.state.terminalWidth() = 80;
  system.cursorStartLine = 3;
  system.cursorStopLine = 5;
  d.line.Type(" ");
  RunPiece([&](core::Module& m) {
    Welcome(m, call);
    // Welcome returns to its caller instead of handing over, so the piece ends itself with a
    // target that nothing checks.
    core::HandOver(m, "DONE");
  });
  EXPECT_EQ(Count("[more]"), 1u);  // after 24 lines; the count starts again at 0
  EXPECT_TRUE(Saw("Line 47\n\r"));
  EXPECT_TRUE(d.console.cursorVisible());
  EXPECT_EQ(d.console.cursorStart(), 3);
  EXPECT_EQ(d.console.cursorStop(), 5);
}

}  // namespace
}  // namespace entry

namespace entry {
namespace {

// Guards the texts shipped with the demo board: lines end in CR LF, contain neither character
// alone, and are at most 79 characters, one less than an 80-column screen.
TEST(DemoBoardTexts, CrLfLinesThatFitTheScreen) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BOARD_SOURCE_DIR "/board")) {
    std::string name = entry.path().filename().string();
    // rfind with position 0 tests whether the name starts with TRASHCAN., so the word lists are
    // checked along with the .INF files.
    if (entry.path().extension() != ".INF" && name.rfind("TRASHCAN.", 0) != 0) continue;
    ++seen;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Must stop the test here, since size() - 2 on an empty text would wrap around.
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string line = text.substr(start, end - start);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << name;
      EXPECT_LE(line.size(), 79u) << name << ": " << line;
    }
  }
  // Keeps the test from passing with few or no files looked at, for example after texts were moved
  // or renamed.
  EXPECT_GE(seen, 23);
}

}  // namespace
}  // namespace entry
