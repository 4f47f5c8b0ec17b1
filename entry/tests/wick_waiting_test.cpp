// WICK between calls: the status screen, the sysop's keys, the timed events and
// sleep mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "entry/tests/wick_board.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using wick_test::At;
using wick_test::Outcome;
using wick_test::WickBoard;

// Has to equal the busy command of the test board's configuration, since the tests find it by
// comparing whole commands.
constexpr const char* kBusy = "ATH1M0";
constexpr const char* kSleep = "ATS0=0M0";
constexpr const char* kInit2 = "ATE0V1Q0X1";  // sent by every modem set-up

// A batch file that counts its runs in RUNS.TXT.
void InstallBatchFile(WickBoard& b) {
  // BBSJOB is the first name FindBatchFile tries. The full path puts RUNS.TXT in the test
  // directory wherever the shell happens to run, and each run appends one line.
  b.d.dir.Write("BBSJOB", "echo ran >> '" + (b.d.dir.path() / "RUNS.TXT").string() + "'\n");
}
int BatchRuns(WickBoard& b) {
  const std::string runs = b.d.ReadFile("RUNS.TXT");
  // One newline for each run; a job that never ran counts as 0.
  return int(std::count(runs.begin(), runs.end(), '\n'));
}

TEST(WickWaiting, SysopKeys) {
  struct Case {
    const char* keys;        // pressed five seconds apart
    const char* handOver;    // "" when the program ends
    const char* mailCommand;
    bool localLogon;
    // L, X and J make the line busy first, as does the X that ends a sleep; M hands over to
    // NETMAIL.OVL without it.
    bool busySent;
    // The line end after "SLEEP mode" also proves that no " till hh:mm" follows when the sleep has
    // no end minute.
    const char* shown;
    // J in the waiting loop throws RestartProgram, so the X after it is read by a second loop with
    // a second set-up. In "SX" the sleep loop handles the X itself, and one set-up remains.
    int setUps;              // modem set-ups (the batch job starts over)
    int batchRuns;
  } cases[] = {
      {"L", "WMENU.OVL", "", true, true, "", 1, 0},
      {"X", "", "", false, true, " Program Terminating...  ", 1, 0},
      {"M", "NETMAIL.OVL", "SEND", false, false, "", 1, 0},
      {"SX", "", "", false, true, "   System is in SLEEP mode\r\n", 1, 0},
      {"JX", "", "", false, true, "", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WickBoard b({{wick_test::kSleepCommand, kSleep}});
    InstallBatchFile(b);
    // "JX" becomes J at 12:00:05 and X at 12:00:10.
    for (size_t i = 0; c.keys[i]; ++i) b.KeysAt(At(12, 0, 5 + 5.0 * double(i)), std::string(1, c.keys[i]));
    Outcome o = b.Run();
    EXPECT_EQ(o.handOver ? o.handOver->file : "", c.handOver);
    if (!*c.handOver) {
      EXPECT_EQ(o.endStatus, 0);
    }
    EXPECT_EQ(o.mailCommand, c.mailCommand);
    EXPECT_EQ(o.logon == entry::LogonStart::kLocal, c.localLogon);
    EXPECT_EQ(b.modem->Count(kBusy) > 0, c.busySent);
    EXPECT_THAT(b.Shown(), HasSubstr(c.shown));
    EXPECT_EQ(b.modem->Count(kInit2), c.setUps);
    EXPECT_EQ(BatchRuns(b), c.batchRuns);
    if (c.localLogon) {
      EXPECT_EQ(b.d.state.portNumber(), 0);
    }
    if (std::string(c.keys) == "SX") {
      EXPECT_EQ(b.modem->Count(kSleep), 1);
    }
  }
}

TEST(WickWaiting, AMissingBatchFileIsSaidLongEnoughToBeRead) {
  WickBoard b;  // no BBSJOB beside the program
  b.KeysAt(At(12, 0, 5), "J");
  b.KeysAt(At(12, 0, 20), "X");
  Outcome o = b.Run();
  EXPECT_EQ(o.endStatus, 0);
  // The status screen that clears it comes two seconds later.
  const std::string& shown = b.d.console.printed;
  const size_t said = shown.find("BBSJOB not found");
  ASSERT_NE(said, std::string::npos);
  // J at 12:00:05 plus the two seconds of the notice gives 12:00:07. The search starts at the
  // notice, so the screen must follow it.
  EXPECT_NE(shown.find("Open & Ready at 12:00:07", said), std::string::npos) << shown.substr(said);
}

TEST(WickWaiting, StatusScreenGoesDarkAfterTenSecondsAndOtherKeysRedrawIt) {
  WickBoard b;
  std::map<double, std::string> top;  // the screen's first row when the clock passed
  // The callback runs later, inside Run, so it copies the time, while the board and the map are
  // held by reference and must outlive the run.
  auto look = [&](double at) { b.modem->When(at, [&b, &top, at] { top[at] = b.d.console.Row(1); }); };
  // The looks lie on both sides of each darkening: the first screen goes dark at 12:00:10, and the
  // one redrawn by the q at 12:00:20 goes dark at 12:00:30.
  for (double t : {9.5, 10.5, 25.0, 29.5, 30.5}) look(At(12, 0, t));
  b.KeysAt(At(12, 0, 20), "q");
  b.KeysAt(At(12, 0, 40), "X");
  Outcome o = b.Run();
  EXPECT_EQ(o.endStatus, 0);
  EXPECT_EQ(top[At(12, 0, 9.5)], "COM1: - Open & Ready at 12:00:00 on 01-30-1991");
  EXPECT_EQ(top[At(12, 0, 10.5)], "");
  EXPECT_EQ(top[At(12, 0, 25)], "COM1: - Open & Ready at 12:00:20 on 01-30-1991");
  EXPECT_EQ(top[At(12, 0, 29.5)], "COM1: - Open & Ready at 12:00:20 on 01-30-1991");
  EXPECT_EQ(top[At(12, 0, 30.5)], "");
  EXPECT_THAT(b.Shown(), HasSubstr("       M to get Netmail"));
}

TEST(WickWaiting, MinuteZeroIsNoEventEvenAtMidnight) {
  // The sleep has a valid end minute, 300, so only the rule that a start minute of 0 is no event
  // keeps the board awake.
  WickBoard b({{wick_test::kMailEvent1, "0"},
               {wick_test::kMailEvent2, "0"},
               {wick_test::kJobEvent, "0"},
               {wick_test::kChatLine, "0"},
               {wick_test::kSleepStart, "0"},
               {wick_test::kSleepEnd, "300"}});
  InstallBatchFile(b);
  b.d.clock.Set(At(23, 59, 50));
  // The run covers the whole of minute 0, from midnight to 00:01, and ten seconds more.
  b.KeysAt(At(24, 1, 10), "X");
  Outcome o = b.Run();
  EXPECT_EQ(o.endStatus, 0);
  EXPECT_EQ(BatchRuns(b), 0);
  EXPECT_THAT(b.Shown(), Not(HasSubstr("SLEEP")));
  // The run started on the 30th, so this proves that the clock did pass midnight.
  EXPECT_EQ(b.d.clock.Today().day, 31);
}

TEST(WickWaiting, MailEventsHandToNetmail) {
  for (int item : {wick_test::kMailEvent1, wick_test::kMailEvent2}) {
    // Minute 721 is 12 * 60 + 1, that is 12:01.
    WickBoard b({{item, "721"}});
    Outcome o = b.Run();
    ASSERT_TRUE(o.handOver);
    EXPECT_EQ(o.handOver->file, "NETMAIL.OVL");
    EXPECT_EQ(o.mailCommand, "SEND");
    EXPECT_GE(b.d.clock.Timer(), At(12, 1));
    // The waiting loop idles for one second at most, so it notices the new minute well within two.
    EXPECT_LT(b.d.clock.Timer(), At(12, 1, 2)) << "fired as its minute began";
  }
}

TEST(WickWaiting, BatchJobRunsOnceInItsMinute) {
  WickBoard b({{wick_test::kJobEvent, "721"}});
  InstallBatchFile(b);
  // BatchJob waits out its minute before it restarts the board; otherwise the new loop would still
  // find 12:01 and run the job again. By 12:03 a second run would have shown.
  b.KeysAt(At(12, 3), "X");
  Outcome o = b.Run();
  EXPECT_EQ(o.endStatus, 0);
  EXPECT_EQ(BatchRuns(b), 1);
  EXPECT_EQ(b.modem->Count(kInit2), 2) << "the board starts over after the job";
  // The line was busy while the job ran.
  ASSERT_GE(b.modem->Count(kBusy), 1);
  const auto busy = std::find(b.modem->commands.begin(), b.modem->commands.end(), kBusy);
  // commands and commandTimes run in parallel, so the position of a command also finds its time.
  EXPECT_GE(b.modem->commandTimes[size_t(busy - b.modem->commands.begin())], At(12, 1));
}

TEST(WickWaiting, SleepNeedsAnEndMinute) {
  // The start minute 12:01 does come round, but the waiting loop ignores it while the end minute
  // is 0. Only the S key can start a sleep without an end.
  WickBoard b({{wick_test::kSleepStart, "721"}, {wick_test::kSleepEnd, "0"}, {wick_test::kSleepCommand, kSleep}});
  b.KeysAt(At(12, 2, 30), "X");
  Outcome o = b.Run();
  EXPECT_EQ(o.endStatus, 0);
  EXPECT_EQ(b.modem->Count(kSleep), 0);
  EXPECT_THAT(b.Shown(), Not(HasSubstr("SLEEP")));
}

TEST(WickWaiting, SleepModeFromItsStartToItsEnd) {
  // Asleep from 12:01 (721) to 12:03 (723).
  WickBoard b({{wick_test::kSleepStart, "721"}, {wick_test::kSleepEnd, "723"}, {wick_test::kSleepCommand, kSleep}});
  b.modem->CallAt(At(12, 1, 30));  // nobody answers while the board sleeps
  std::string sleeping;
  b.modem->When(At(12, 1, 5), [&] { sleeping = b.d.console.Row(10); });
  // A key without a meaning here only redraws the screen, which had gone dark ten seconds after it
  // was drawn.
  b.KeysAt(At(12, 2, 0), "?");
  std::string redrawn;
  b.modem->When(At(12, 2, 5), [&] { redrawn = b.d.console.Row(10); });
  b.KeysAt(At(12, 4), "X");
  Outcome o = b.Run();
  EXPECT_EQ(o.endStatus, 0);
  // The time and the end of the sleep read as clock times.
  EXPECT_EQ(sleeping, "             Time is 12:01:00   System is in SLEEP mode till 12:03");
  EXPECT_EQ(redrawn, "             Time is 12:02:00   System is in SLEEP mode till 12:03");
  EXPECT_THAT(b.Shown(), HasSubstr("   O go back ONLINE\r\n   M to get Netmail\r\n   X to EXIT "));
  EXPECT_THAT(b.Shown(), HasSubstr("Bulletin Board System READY to start "));
  // The sleep loop never looks for a ring, so the call at 12:01:30 goes unanswered.
  EXPECT_EQ(b.modem->Count("ATA"), 0);
  // initCommand1 and the sleep command, then at the end a hang-up and a new set-up.
  const auto sleep = std::find(b.modem->commands.begin(), b.modem->commands.end(), kSleep);
  ASSERT_NE(sleep, b.modem->commands.end());
  // SleepMode sends initCommand1 directly before the sleep command. The assertion above must come
  // first, since the iterator is stepped back from the command found.
  EXPECT_EQ(*(sleep - 1), "ATZ");
  EXPECT_EQ(b.modem->Count(kInit2), 2);
  EXPECT_EQ(b.modem->Count("ATH0"), 2);
}

TEST(WickWaiting, SleepModeKeys) {
  struct Case {
    const char* key;
    const char* handOver;
    bool localLogon;
    int setUps;
    // J in sleep mode runs the job and stays in the loop, without the restart it causes in the
    // waiting loop; hence one set-up here.
    int batchRuns;
  } cases[] = {
      {"L", "WMENU.OVL", true, 1, 0},
      {"M", "NETMAIL.OVL", false, 1, 0},
      {"X", "", false, 1, 0},
      {"O", "", false, 2, 0},  // back online, then X in the waiting loop
      {"J", "", false, 1, 1},  // the job, then still asleep for the X
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The end minute 900 is 15:00, far beyond the keys, so the sleep cannot run out during the
    // test.
    WickBoard b({{wick_test::kSleepEnd, "900"}});
    InstallBatchFile(b);
    b.KeysAt(At(12, 0, 5), "S");
    b.KeysAt(At(12, 0, 10), c.key);
    // Ends the runs that O and J leave going; after L, M or X the program has already left the
    // loop.
    b.KeysAt(At(12, 0, 15), "X");
    Outcome o = b.Run();
    EXPECT_EQ(o.handOver ? o.handOver->file : "", c.handOver);
    EXPECT_EQ(o.logon == entry::LogonStart::kLocal, c.localLogon);
    EXPECT_EQ(b.modem->Count(kInit2), c.setUps);
    EXPECT_EQ(BatchRuns(b), c.batchRuns);
  }
}

TEST(WickWaiting, ChatLineMinuteHoldsTheAnswer) {
  // In minute 721 the waiting loop pauses for 60 seconds before it looks for a ring, so the call
  // at 12:01:40 is answered at 12:02 at the earliest.
  WickBoard b({{wick_test::kChatLine, "721"}});
  b.modem->CallAt(At(12, 1, 40));
  Outcome o = b.Run();
  EXPECT_EQ(o.logon, entry::LogonStart::kWelcome);
  const auto ata = std::find(b.modem->commands.begin(), b.modem->commands.end(), "ATA");
  ASSERT_NE(ata, b.modem->commands.end());
  EXPECT_GE(b.modem->commandTimes[size_t(ata - b.modem->commands.begin())], At(12, 2));
}

}  // namespace
