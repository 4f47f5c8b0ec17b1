// WICK's start-up: SYSTEM.DEF's local board, the front end's command line, missing
// and corrupt configuration, and the error handler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "core/base/board_error.h"
#include "core/serial_port.h"
#include "entry/tests/wick_board.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using wick_test::At;
using wick_test::WickBoard;

// The three modem checks at the end carry this test: a local board may have no modem on the port,
// so the run must send no command, set no speed and drop no DTR.
TEST(WickStartUp, PortNumberZeroLogsOnLocallyWithoutTouchingThePort) {
  WickBoard b({{wick_test::kPortNumber, "0"}, {wick_test::kViewCallerSwitch, "2"}});
  auto o = b.Run();
  EXPECT_EQ(o.logon, entry::LogonStart::kLocal);
  EXPECT_THAT(b.Shown(), HasSubstr("System Parameters Loaded"));
  EXPECT_THAT(b.Shown(), HasSubstr("LOCAL LOGON..."));
  // The 2 put into the configuration above has to arrive in the board's state unchanged.
  EXPECT_EQ(b.d.state.viewCallerSwitch(), 2);
  // LocalLogon sets 80 columns and 24 lines itself, along with port number 0, before it enters the
  // logon.
  EXPECT_EQ(b.d.state.terminalWidth(), 80);
  EXPECT_EQ(b.d.state.screenLines(), 24);
  EXPECT_TRUE(b.modem->commands.empty());
  EXPECT_TRUE(b.modem->speeds.empty());
  EXPECT_EQ(b.modem->dtrDrops, 0);
}

TEST(WickStartUp, EscapeAtStartEndsBeforeTheModemIsTouched) {
  WickBoard b;
  // The key is queued before the run begins, so the start-up's own key poll finds it; a key that
  // came later would be met only after modem commands had gone out.
  b.d.console.PushKeys("\x1b");
  auto o = b.Run();
  EXPECT_EQ(o.endStatus, 0);
  EXPECT_THAT(b.Shown(), HasSubstr("Exiting WICK by emergency....."));
  EXPECT_TRUE(b.modem->commands.empty());
}

TEST(WickStartUp, CommandLineServesTheConnectedCaller) {
  struct Case {
    // Port, speed, next event, then the caller's name, which may be missing. The name is passed on
    // in upper case, with whatever follows a semicolon still attached.
    const char* line;
    const char* shown;  // the parameter display, "" for none
    const char* logon;
    int port;
  } cases[] = {
      {"2 2400 1380 JOHN DOE", "Parameters (4.1.2.3) - User JOHN DOE, Port 2 at 2400 baud, 1380 next event",
       "JOHN DOE", 2},
      {"2 2400 1380 john doe;secret", "Parameters (4.1.2.3) - User JOHN DOE;SECRET, Port 2 at 2400 baud, 1380 next event",
       "JOHN DOE;SECRET", 2},
      {"1 2400 1380", "Parameters (4.1.2.3) - User , Port 1 at 2400 baud, 1380 next event", "", 1},
      {"0 2400 1380 JOHN DOE", "", "JOHN DOE", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WickBoard b;
    auto o = b.RunCommandLine(c.line);
    // Port 0 on the command line still starts at the welcome, whereas port 0 in SYSTEM.DEF gives
    // kLocal.
    EXPECT_EQ(o.logon, entry::LogonStart::kWelcome);
    EXPECT_EQ(b.logonAnswer, c.logon);
    EXPECT_EQ(b.d.state.portNumber(), c.port);
    EXPECT_EQ(b.d.state.baudRate(), 2400);
    if (*c.shown) {
      EXPECT_THAT(b.Shown(), HasSubstr(c.shown));
    } else {
      // The port 0 case has no expected text, so the display must be absent altogether.
      EXPECT_THAT(b.Shown(), Not(HasSubstr("Parameters (")));
    }
    // Already connected: no answer, no modem set-up, no hang-up.
    EXPECT_EQ(b.modem->Count("ATA"), 0);
    EXPECT_EQ(b.modem->hangUps, 0);
    // With port 0 there is no caller's line for the banners to go out on.
    if (c.port > 0) {
      EXPECT_THAT(b.modem->transcript, HasSubstr("[ THE LAMPLIT BULLETIN BOARD ]"));
    }
  }
}

// A front end's caller the board cannot serve ends the program: the front end
// answers the next call, nobody rings this one.
TEST(WickStartUp, RefusedFrontEndCallerEndsTheProgram) {
  // Both speeds are refused, but at different points: 4800 passes the limit of 300 and is
  // displayed before the error, while 0 gets the error alone.
  struct Case {
    const char* line;
    bool parametersShown;  // only for a port and a speed of at least 300
  } cases[] = {{"1 4800 1380 JOHN DOE", true}, {"1 0 1380 JOHN DOE", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WickBoard b;
    auto o = b.RunCommandLine(c.line);
    EXPECT_EQ(o.endStatus, 0);
    EXPECT_FALSE(o.logon);
    EXPECT_THAT(b.Shown(), HasSubstr("ERROR in setting baud rate!!!!"));
    EXPECT_EQ(b.Shown().find("Parameters (") != std::string::npos, c.parametersShown);
    // This text belongs to the status screen of the waiting loop, so its absence shows that the
    // program did not go on to wait for a call.
    EXPECT_THAT(b.Shown(), Not(HasSubstr("Open & Ready")));
  }
}

TEST(WickStartUp, BadCommandLineShowsTheUsageForTenSecondsAndEnds) {
  WickBoard b;
  b.d.m.commandLine = {"2", "2400"};
  const double start = b.d.clock.Timer();
  // Stays empty if EntryProgram returns without throwing, so the comparison with 2 cannot pass by
  // accident.
  std::optional<int> status;
  try {
    entry::EntryProgram(b.d.m);
  } catch (const core::ProgramEnd& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 2);
  EXPECT_NEAR(b.d.clock.Timer() - start, 10, 0.01) << "the usage text stays 10 seconds";
  EXPECT_THAT(b.Shown(), HasSubstr(std::string(entry::kCommandLineUsage).substr(0, 20)));
  EXPECT_TRUE(b.modem->commands.empty());
}

// Runs the built program in a child process, because the exit status and the log file are to be
// seen as a front end would see them.
TEST(WickStartUp, BadCommandLineEndsTheProgramAfterLoggingHostDefProblems) {
  testing_support::TempDir dir;
  // A HOST.DEF problem is logged at the start, before the command line is read.
  // The usage text's ten seconds are the pause the test setting shortens.
  dir.Write("HOST.DEF", "COM3 = seriel /dev/ttyS2\r\nTEST PAUSE SCALE = 0.01\r\n");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child works in the temporary directory so that it reads the HOST.DEF written above and
    // leaves its log there. The statuses 99 and 98 tell a failed chdir and a failed exec from
    // WICK's own 2, and _exit keeps the child from running the test process's exit handlers.
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    execl(BOARD_BIN_DIR "/WICK", "WICK", "--headless", "2", "2400", static_cast<char*>(nullptr));
    _exit(98);
  }
  int status = 0;
  // waitpid gives 0 while the child runs, so this polls every tenth of a second for about 30
  // seconds at most and stores the status once the child has ended.
  for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(100000);
  // A child already collected by the loop makes this call return -1, so the branch is taken only
  // when WICK is still running.
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    // Collects the killed child, so that no process outlives the test and its directory.
    waitpid(pid, &status, 0);
    FAIL() << "WICK did not end after a bad command line";
  }
  // WEXITSTATUS means something only after a normal exit, hence the assertion first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  // The bad command line itself is not logged.
  EXPECT_THAT(dir.Read("-ERRORS-.ERR"),
              testing::MatchesRegex("WICK Entry Module HOST.DEF line 1: COM3: unknown backend 'seriel' at "
                                    "[0-9:]+ on [0-9-]+\r\n"));
}

TEST(WickStartUp, MissingFilesAreReportedAndTheBoardStillStarts) {
  {
    WickBoard b;
    std::filesystem::remove(b.d.dir.path() / "USER.DEF");
    // The waiting loop has no end of its own; the X leaves it once the status screen has been
    // drawn.
    b.KeysAt(At(12, 0, 5), "X");
    auto o = b.Run();
    EXPECT_EQ(o.endStatus, 0);
    EXPECT_THAT(b.Shown(), HasSubstr("Sorry, you are missing SYSTEM files"));
    EXPECT_THAT(b.Shown(), HasSubstr("COM1: - Open & Ready at 12:00:00 on 01-30-1991"));
  }
  {
    // Without SYSTEM.DEF everything reads as zero: port 0 is the local board.
    WickBoard b;
    std::filesystem::remove(b.d.dir.path() / "SYSTEM.DEF");
    auto o = b.Run();
    EXPECT_EQ(o.logon, entry::LogonStart::kLocal);
    EXPECT_THAT(b.Shown(), HasSubstr("Sorry, you are missing SYSTEM files"));
    EXPECT_TRUE(b.modem->commands.empty());
  }
}

TEST(WickStartUp, CorruptUserDefIsLoggedAndCallsAreStillAnswered) {
  WickBoard b;
  b.d.dir.Write("USER.DEF", "\"userCode\",1,5,\" \"\r\n");
  // The call rings a minute after the start, so the ATA below shows that the board reached its
  // waiting loop in spite of the fault.
  b.modem->CallAt(At(12, 1));
  auto o = b.Run();
  ASSERT_EQ(b.d.ErrorLog().size(), 1u);
  EXPECT_THAT(b.d.ErrorLog()[0], HasSubstr("WICK Entry Module - "));
  EXPECT_EQ(o.logon, entry::LogonStart::kWelcome);
  EXPECT_EQ(b.modem->Count("ATA"), 1);
}

// A port that cannot be opened fails at every start-over; the sysop can still
// leave with escape.
TEST(WickErrorHandler, RepeatedPortFailureLeavesOnEscape) {
  WickBoard b({{wick_test::kPortName, "COM3:"}});
  b.d.console.PushKeys("q");  // taken by the start-up's key poll
  // With escape as the first key the program would leave before it tried the port, and the error
  // log would stay empty.
  b.d.console.PushKeys("\x1b");
  auto o = b.Run();
  EXPECT_EQ(o.endStatus, 0);
  ASSERT_EQ(b.d.ErrorLog().size(), 1u);
  EXPECT_THAT(b.d.ErrorLog()[0], HasSubstr(" - error 68 in line"));
  EXPECT_THAT(b.Shown(), HasSubstr("Exiting WICK by emergency....."));
}

// Calls the handler directly for each code. Only the missing file stays out of the log, and only
// the illegal function call costs the caller the line.
TEST(WickErrorHandler, EachErrorGetsItsMessageLogAndLine) {
  struct Case {
    int code;
    const char* message;
    bool logged;
    bool dropsLine;
  } cases[] = {
      {core::kFileNotFound, "Sorry, you are missing SYSTEM files", false, false},
      {core::kDiskFull, "DISK IS FULL", true, false},
      {core::kDirectoryFull, "DIRECTORY IS FULL", true, false},
      {core::kIllegalFunctionCall, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    WickBoard b;
    // The handler needs an open port with a connected caller, or there would be no line for it to
    // drop or keep.
    entry::LoadConfiguration(b.w, false);
    core::PatchBiosPortTable(b.w.Port());
    core::ChooseUartRegisters(b.w.Port());
    core::OpenCallerPort(b.w.Port());
    core::SyncChannels(b.d.m);
    b.modem->ConnectedNow();
    b.d.state.firstName() = "JOHN";
    b.d.state.lastName() = "DOE";
    b.d.state.userCode() = 12;
    // Minute 845 of the day, which the log entry shows as 14:05:00.
    b.d.state.logonMinute() = 14 * 60 + 5;
    entry::EntryErrorHandler(b.w, c.code, 321);

    EXPECT_EQ(b.d.console.Row(12), "           Error " + std::to_string(c.code) + " in line 321");
    if (*c.message) {
      EXPECT_EQ(b.d.console.Row(13), c.message);
    }
    if (c.logged) {
      EXPECT_THAT(b.d.ErrorLog(), ::testing::ElementsAre("WICK Entry Module - JOHN DOE 12   14:05:00 - error " +
                                                         std::to_string(c.code) + " in line 321 "));
    } else {
      EXPECT_TRUE(b.d.ErrorLog().empty());
    }
    EXPECT_EQ(b.modem->hangUps, c.dropsLine ? 1 : 0);
    // A dropped line must also have its channel closed; after the other errors the channel stays
    // open and the caller remains connected.
    EXPECT_EQ(core::BoardPorts().Channel(platform::kCallerChannel) == nullptr, c.dropsLine);
  }
}

}  // namespace
