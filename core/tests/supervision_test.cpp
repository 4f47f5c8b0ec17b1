// Dialogue tests of supervision: time limit, the sysop's menu, the error log and
// the hand-over's way round missing module files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "core/base/board_error.h"
#include "core/board_lines.h"
#include "core/console.h"
#include "core/handover.h"
#include "core/session_messages.h"
#include "core/supervision.h"
#include "core/user_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/dialogue.h"

namespace {

using core::Module;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::Dialogue;

// The check compares whole minutes for equality. With sessionEndMinute 600 the call ends only
// while the clock reads 10:00, from 36000 seconds to just before 36060. At 09:59:59 the minute is
// still 599, and at 10:01:00 it is 601, so neither ends the call.
TEST(TimeCheck, TheCallEndsThroughoutItsLastMinute) {
  struct Case {
    double time;
    bool expired;
  };
  const Case cases[] = {{9 * 3600 + 59 * 60 + 59, false}, {10 * 3600, true}, {10 * 3600 + 59.99, true},
                        {10 * 3600 + 60, false}};
  for (const Case& c : cases) {
    Dialogue d;
    d.state.sessionEndMinute() = 600;
    d.clock.Set(c.time);
    // Send checks the time before it passes on the text. In the expired cases "a line" is missing
    // from the transcript and only the notice went out, and Run returns the goodbye module instead
    // of the menu that a body reaches by running to its end.
    auto to = d.Run([](Module& m) { core::Send(m, "a line"); });
    if (c.expired) {
      EXPECT_EQ(to.file, "WBYE.OVL") << c.time;
      EXPECT_EQ(d.line.transcript(), "\n\rTime Expired for this Call\n\r\n\r");
    } else {
      EXPECT_EQ(to.file, "WMENU.OVL") << c.time;
      EXPECT_EQ(d.line.transcript(), "a line\n\r");
    }
  }
}

// The state arrives with lineSpeed 1200, yet the port is programmed once, at 2400, and the slot is
// cleared to 0. The status line is built from the record number, the module's name and the fake
// clock, so a change in the spacing of any part fails here.
TEST(ModuleStart, ReprogramsThePortClearsLineSpeedAndShowsTheStatusLine) {
  Dialogue d;
  d.state.lineSpeed() = 1200;
  d.state.viewCallerSwitch() = 2;
  d.state.userRecordNumber() = 12;
  d.m.info.name = "MESSAGES";
  d.Run([](Module&) {});
  EXPECT_EQ(d.line.speeds(), std::vector<long>{2400});
  EXPECT_EQ(d.state.lineSpeed(), 0);
  EXPECT_EQ(d.console.Row(25), "JOHN DOE, 12  in MESSAGES at 2400  baud on port 1   12:00:00");
}

// The sysop presses escape while the caller's module waits for a key, then `keys`.
core::HandOverTarget SysopSession(Dialogue& d, const std::string& keys) {
  // The escape is found by GetKey while it looks for a key. The characters behind it stay queued
  // and are read by the menu, so `keys` must end with one that leaves the menu, or the script runs
  // dry inside it.
  d.console.PushKeys("\x1b" + keys);
  return d.Run([](Module& m) { core::GetKey(m); });
}

// Each row is a fresh call. M adds ten minutes, so MMM takes 1380 to 1410, and L takes ten away. V
// goes round in three steps: one press makes 1 into 2, three presses come back to 1. F counts the
// grant up, 3 after three presses, and is back at 0 after ten. UUD gives 2 + 1 + 1 - 1 = 3, and
// there the return key leaves the menu as O does. Each C adds ten chat minutes, and the x between
// C and O changes nothing.
TEST(SysopInterrupt, MenuKeysChangeTheCallAndOGivesItBack) {
  struct Case {
    std::string keys;
    int sessionEnd, viewSwitch, grant, access, chat;
  };
  // The call starts with sessionEndMinute 1380, view 1, grant 0, access 2, chat 0.
  const Case cases[] = {
      {"MMMO", 1410, 1, 0, 2, 0},
      {"LO", 1370, 1, 0, 2, 0},
      {"VVVO", 1380, 1, 0, 2, 0},
      {"VO", 1380, 2, 0, 2, 0},
      {"FFFFFFFFFFO", 1380, 1, 0, 2, 0},
      {"FFFO", 1380, 1, 3, 2, 0},
      {"UUD\r", 1380, 1, 0, 3, 0},
      {"CCxO", 1380, 1, 0, 2, 20},
  };
  for (const Case& c : cases) {
    Dialogue d;
    d.state.viewCallerSwitch() = 1;
    // A count other than 0 is needed here so that the F rows can show that granting file transfers
    // also resets the uploads to 0.
    d.state.uploadCount() = 4;
    d.state.savedPortNumber() = 0;
    auto to = SysopSession(d, c.keys);
    EXPECT_EQ(to.file, "WMENU.OVL") << c.keys;  // the module went on to its end
    EXPECT_EQ(d.state.sessionEndMinute(), c.sessionEnd) << c.keys;
    EXPECT_EQ(d.state.viewCallerSwitch(), c.viewSwitch) << c.keys;
    EXPECT_EQ(d.state.fileXferGrant(), c.grant) << c.keys;
    EXPECT_EQ(d.state.accessLevel(), c.access) << c.keys;
    EXPECT_EQ(d.state.chatMinutes(), c.chat) << c.keys;
    EXPECT_EQ(d.state.portNumber(), 1) << c.keys << ": O makes the call remote again";
    EXPECT_EQ(d.state.savedPortNumber(), 0) << c.keys;
    if (c.keys[0] == 'F') { EXPECT_EQ(d.state.uploadCount(), 0); }
  }
}

// The menu is called directly, so no escape is queued. U raises the access level from 3 to 4 and
// the menu is drawn again with the new figure, while the other lines show the values set above.
TEST(SysopInterrupt, MenuShowsTheCallsFigures) {
  Dialogue d;
  d.state.accessLevel() = 3;
  d.state.sessionEndMinute() = 700;
  d.state.fileXferGrant() = 4;
  d.console.PushKeys("U");  // then no key: the script ends inside the menu
  // With no key left the menu's next read throws. That is the only way out of this script, and it
  // leaves the menu on the screen for Dump to read.
  EXPECT_THROW(d.Run([](Module& m) { core::SysopInterrupt(m); }), testing_support::ScriptExhausted);
  std::string screen = d.console.Dump();
  EXPECT_THAT(screen, HasSubstr("UP Access   +1    4   { U }"));
  EXPECT_THAT(screen, HasSubstr("Sys Time +10   700   { M }"));
  EXPECT_THAT(screen, HasSubstr("FileXfer unlimited 4  { F }"));
  EXPECT_THAT(screen, HasSubstr("View caller switch 0 { V }"));
  EXPECT_THAT(screen, HasSubstr("Do something QUICK ->"));
}

// Full control is visible in two slots: portNumber becomes 0 and savedPortNumber keeps the real
// port, 1, until the give-back restores it. While it lasts, Send reaches the local screen only,
// which is why the transcript is still empty at the end.
TEST(SysopInterrupt, EscapeKeepsTheCallUntilEscapeGivesItBack) {
  Dialogue d;
  d.console.PushKeys("\x1b\x1b");  // open the menu, keep full control
  d.line.TypeAfter(5, "k");
  d.Run([&](Module& m) {
    core::GetKey(m);
    EXPECT_EQ(m.s.portNumber(), 0);
    EXPECT_EQ(m.s.savedPortNumber(), 1);
    EXPECT_EQ(m.console.Row(25), " Give Back FULL control=ESC");
    core::Send(m, "to the sysop only");
    // One GetKey returns the sysop's s. The next one meets the escape, gives the call back within
    // the same call and goes on waiting, so it returns the caller's k and portNumber is 1 again.
    m.console.PushKeys("s\x1b");  // the sysop types, then gives the call back
    core::GetKey(m);
    EXPECT_EQ(m.key, "s");
    core::GetKey(m);
    EXPECT_EQ(m.key, "k");
    EXPECT_EQ(m.s.portNumber(), 1);
  });
  // Giving the call back programs the port a second time, at the same speed as the module's start.
  EXPECT_EQ(d.line.speeds(), (std::vector<long>{2400, 2400})) << "the module's start, then the give-back";
  EXPECT_EQ(d.line.transcript(), "");
}

// Row 25 is the status line whatever the sysop does, and whoever answers after a
// take-over or a give-back is shown the question again.
TEST(SysopInterrupt, FullControlKeepsTheStatusLineAndAsksTheQuestionAgain) {
  // One LineInput runs through the whole take-over: x comes from the sysop, y and z from the
  // caller after the give-back, and inputLine holds all three. The input buffer therefore has to
  // survive both changes of hands.
  Dialogue d;
  d.state.viewCallerSwitch() = 1;
  d.console.PushKeys("\x1b\x1b" "x\x1b");  // take full control, type x, give it back
  d.line.TypeAfter(30, "yz\r");
  std::string statusLine, duringControl;
  d.Run([&](Module& m) {
    statusLine = m.console.Row(25);
    core::Prompt(m, "Main menu command?");
    core::LineInput(m);
    EXPECT_EQ(m.inputLine, "xyz");
    EXPECT_EQ(m.console.Row(25), statusLine) << "the give-back shows the module's status line again";
    // In full control the sysop's lines scroll above row 25, never over it.
    m.console.PushKeys("\x1b\x1b");
    core::GetKey(m);
    m.lineCount = 100;  // no [more] in between
    for (int i = 1; i <= 30; ++i) core::Send(m, "local line " + std::to_string(i));
    EXPECT_EQ(m.console.Row(23), "local line 30");
    EXPECT_EQ(m.console.Row(22), "local line 29");
    duringControl = m.console.Row(25);
  });
  EXPECT_THAT(statusLine, HasSubstr("JOHN DOE, 1  in TEST"));
  EXPECT_EQ(duringControl, " Give Back FULL control=ESC");
  // The caller: the question, then (given back) the question again with what the
  // sysop typed, and the caller's own keys.
  EXPECT_EQ(d.line.transcript(), "Main menu command? \n\rMain menu command? xyz\n\r");
  // The sysop, on taking over, answers the same question.
  const std::string& shown = d.console.printed;
  // The question was already printed before the menu opened. Searching from the menu's own prompt
  // makes sure that the match is the repeated question with the sysop's x behind it, and not the
  // first one.
  const size_t menuEnd = shown.find("Do something QUICK -> ");
  ASSERT_NE(menuEnd, std::string::npos);
  EXPECT_NE(shown.find("Main menu command? x", menuEnd), std::string::npos) << shown;
}

// The first half covers a menu left with O: row 25 returns to the text it had at the module's
// start, and the question is put on the cleared screen again at row 1.
TEST(SysopInterrupt, OGivesTheStatusLineBackAndAModuleStartedInFullControlOffersTheWayBack) {
  Dialogue d;
  d.state.viewCallerSwitch() = 1;
  d.console.PushKeys("\x1bO");
  std::string before;
  d.Run([&](Module& m) {
    before = m.console.Row(25);
    core::Prompt(m, "Your choice?");
    core::GetKey(m);
  });
  EXPECT_THAT(before, HasSubstr("in TEST"));
  EXPECT_EQ(d.console.Row(25), before);
  EXPECT_EQ(d.console.Row(1), "Your choice?") << "the mirror shows the question again";

  // Port 0 with a saved port of 1 is how full control is carried from one module to the next. The
  // starting module must read it from the state and offer the give-back line in place of its usual
  // status line.
  Dialogue next;  // the sysop kept the call and went on to another module
  next.state.portNumber() = 0;
  next.state.savedPortNumber() = 1;
  next.Run([](Module&) {});
  EXPECT_EQ(next.console.Row(25), " Give Back FULL control=ESC");
}

// These keys end the module instead of returning to it. G restores the port before it leaves, so
// the goodbye module can talk to the caller. S leaves the port at 0.
TEST(SysopInterrupt, LeavingKeys) {
  struct Case {
    std::string key;
    std::string target;
    bool keepSession;
    int portNumber;
  };
  const Case cases[] = {
      {"G", "WBYE.OVL", true, 1},
      {"T", "WICK", false, 0},
      {"S", "SYSTALK.OVL", true, 0},  // the chat module takes the call back itself
  };
  for (const Case& c : cases) {
    Dialogue d;
    auto to = SysopSession(d, c.key);
    EXPECT_EQ(to.file, c.target);
    EXPECT_EQ(to.keepSession, c.keepSession);
    // T drops the session, so no later module sees its port number and the row's value is not
    // compared.
    if (c.keepSession) { EXPECT_EQ(d.state.portNumber(), c.portNumber) << c.key; }
  }
}

// Both records hold the same name. Only record 1, the one the state's userRecordNumber points to,
// may be freed, so the wipe goes by number and not by name. The last name and the password are
// blanked while the address stays in the file.
TEST(SysopInterrupt, WipeOutFreesTheRecordAndTheCallGoesOn) {
  Dialogue d;
  core::UserFile users(d.files);
  core::UserRecord r;
  r.Set(core::UserRecord::kFirstName, "JOHN");
  r.Set(core::UserRecord::kLastName, "DOE");
  r.Set(core::UserRecord::kPassword, "SECRET");
  r.Set(core::UserRecord::kAddress, "1 MAIN STREET");
  users.Write(1, r);
  users.Write(2, r);
  SysopSession(d, "WO");
  EXPECT_TRUE(users.Read(1).IsFree());
  EXPECT_EQ(users.Read(1).password(), std::string(10, ' '));
  EXPECT_EQ(users.Read(1).address(), "1 MAIN STREET       ");
  EXPECT_FALSE(users.Read(2).IsFree());
  EXPECT_THAT(d.console.Dump(), testing::Not(HasSubstr("WIPED OUT")));  // O cleared it
  EXPECT_EQ(d.state.portNumber(), 1);

  Dialogue past;  // a record number beyond the file leaves the file as it is
  past.state.userRecordNumber() = 9;
  core::UserFile(past.files).Write(1, r);
  SysopSession(past, "WO");
  // Writing record 9 would have lengthened the file, so a count of 1 shows that nothing was
  // written.
  EXPECT_EQ(core::UserFile(past.files).RecordCount(), 1);
}

// The error carries the source line of its throw, and that same number must appear in the target
// Run returns and in the log. The expected text is built from to.line, so moving the test in the
// file does not break it. The check for a line above 0 keeps a lost location from passing
// unnoticed.
TEST(ErrorHandler, LogsTheLineAndSendsTheCallerToTheMainMenu) {
  Dialogue d;
  d.m.info.errorTitle = "WMSGS error";
  auto to = d.Run([](Module&) {
    throw core::BoardError(53, "GENERAL.MSG", std::source_location::current());
  });
  EXPECT_EQ(to.file, "WMENU.OVL");
  ASSERT_EQ(d.ErrorLog().size(), 1u);
  const std::string expected = "WMSGS error 53  in line " + std::to_string(to.line) +
                               "  by JOHN DOE at 12:00:00 on 01-30-1991";
  EXPECT_EQ(d.ErrorLog()[0], expected);
  EXPECT_GT(to.line, 0);

  EXPECT_EQ(core::ErrorLogLine(d.m, 53, 410),
            "WMSGS error 53  in line 410  by JOHN DOE at 12:00:00 on 01-30-1991");
}

TEST(HostDefProblems, AMistypedComLineIsShownLocallyAndLogged) {
  Dialogue d;
  d.m.info.errorTitle = "WICK Entry Module";
  d.dir.Write("HOST.DEF", "; the board's lines\r\nCOM1 = modme 127.0.0.1:2323\r\nCOM2 = none\r\n");
  // The lines are shared by the whole process. They are detached first so that the attach reads
  // this HOST.DEF, and again afterwards so that later tests do not inherit them.
  core::DetachBoardLines();
  core::AttachBoardLines(d.m);
  core::ReportHostDefProblems(d.m);
  core::DetachBoardLines();
  const std::string problem = "HOST.DEF line 2: COM1: unknown backend 'modme'";
  EXPECT_THAT(d.console.printed, HasSubstr(problem));
  EXPECT_THAT(d.ErrorLog(), ElementsAre("WICK Entry Module " + problem + " at 12:00:00 on 01-30-1991"));
}

// Each missing file costs one log line and one step along the chain from WMSGS.OVL to WMENU.OVL,
// WBYE.OVL and WICK. With nothing installed all four are tried once, giving four log lines and no
// start. A call that was already bound for WBYE.OVL goes from there straight to WICK.
TEST(HandOver, MissingModuleFilesFallBackWithoutLooping) {
  struct Case {
    std::string target;
    std::vector<std::string> installed;
    std::vector<std::string> started;
    size_t logged;
  };
  const Case cases[] = {
      {"WMSGS.OVL", {"WMSGS.OVL", "WMENU.OVL"}, {"WMSGS.OVL"}, 0},
      {"WMSGS.OVL", {"WMENU.OVL"}, {"WMENU.OVL"}, 1},
      {"WMSGS.OVL", {"WBYE.OVL"}, {"WBYE.OVL"}, 2},
      {"WBYE.OVL", {"WMENU.OVL", "WICK"}, {"WICK"}, 1},  // no menu for a caller who left
      {"WMSGS.OVL", {}, {}, 4},
  };
  for (const Case& c : cases) {
    Dialogue d;
    for (const std::string& f : c.installed) d.InstallModule(f);
    auto started = d.RunAndHandOver([&](Module& m) { core::HandOver(m, c.target); });
    std::vector<std::string> names;
    for (auto& s : started) names.push_back(s.program);
    EXPECT_EQ(names, c.started) << c.target;
    EXPECT_EQ(d.ErrorLog().size(), c.logged) << c.target;
    for (const std::string& line : d.ErrorLog()) EXPECT_THAT(line, HasSubstr("Test Error 53  in line"));
  }
}

// WMSGS.OVL is installed, so only the failing exec can turn the call away from it. The first
// attempt throws and the second, for WMENU.OVL, is recorded. The failed module is not tried again,
// and the host's error is logged as 61 with its text in brackets.
TEST(HandOver, ABlockThatCannotBeWrittenTakesTheMissingModulesWay) {
  Dialogue d;
  d.InstallModule("WMSGS.OVL");
  d.InstallModule("WMENU.OVL");
  std::vector<testing_support::RecordedHandOver> started;
  const core::ExecFunction record = testing_support::RecordingExec(started);
  int attempts = 0;
  // The first exec fails where the real one stores the block (a full memory file).
  const core::ExecFunction failFirst = [&](const std::filesystem::path& program,
                                           const std::optional<std::string>& block,
                                           const std::vector<std::string>& args) {
    if (attempts++ == 0) core::ThrowHostError(ENOSPC, "session block write");
    return record(program, block, args);
  };
  core::PerformHandOver(d.m, d.Run([](Module& m) { core::HandOver(m, "WMSGS.OVL"); }), failFirst);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, "WMENU.OVL");
  EXPECT_TRUE(started[0].block.has_value()) << "the call goes on with its session";
  ASSERT_EQ(d.ErrorLog().size(), 1u);
  EXPECT_THAT(d.ErrorLog()[0], HasSubstr("Test Error 61  in line"));
  EXPECT_THAT(d.ErrorLog()[0], HasSubstr("(session block write"));
  EXPECT_EQ(d.m.errorText, "") << "the module's own error text is left as it was";
}

TEST(RunModule, ALineLayerThatCannotBeSetUpIsLoggedAndEndsTheProgram) {
  testing_support::TempDir dir;
  // RunModule writes -ERRORS-.ERR to the current directory, so the test moves into its temporary
  // folder and must go back before that folder is removed.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // The hooks are one set for the whole process. This copy is put back after the run, or every
  // later test would meet the failing attach.
  const core::LineHooks installed = core::InstalledLineHooks();
  int line = 0;
  core::InstalledLineHooks().attach = [&line](Module&) {
    // This must stay directly above the throw, because the log names the line of the throw.
    line = __LINE__ + 1;
    throw core::BoardError(core::kDeviceUnavailable, "COM1: no such device");
  };
  // Arguments are passed as main receives them: writable character arrays, closed by a null
  // pointer that the count of 2 leaves out.
  char program[] = "WTEST.OVL";
  char headless[] = "--headless";
  char* argv[] = {program, headless, nullptr};
  bool ran = false;
  const int status = core::RunModule(2, argv, core::ModuleInfo{"TEST", "Test Error"},
                                     [&ran](Module&) { ran = true; });
  core::InstalledLineHooks() = installed;
  std::filesystem::current_path(before);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(ran) << "no module body runs without its lines";
  EXPECT_THAT(dir.Read("-ERRORS-.ERR"),
              HasSubstr("Test Error 68  in line " + std::to_string(line) + " "));
  EXPECT_THAT(dir.Read("-ERRORS-.ERR"), HasSubstr("(COM1: no such device)"));
}

// The slots are given unusual values first, so that one missing from the block shows up when the
// two states are compared. GetKey takes the X, and the Y and Z still waiting have to travel as
// type-ahead.
TEST(HandOver, BlockCarriesEverySlotTheKeysTypedAheadAndTheLocalScreen) {
  Dialogue d;
  d.InstallModule("WNEXT.OVL");
  d.state.secondLineState = 2;
  d.state.uartMsr = 0x3FE;
  core::SearchField(d.state) = "seven";
  d.line.Type("XYZ");
  auto started = d.RunAndHandOver([](Module& m) {
    m.console.Locate(3, 1);
    m.console.Print("what the sysop watched");
    core::GetKey(m);
    core::HandOver(m, "WNEXT.OVL");
  });
  ASSERT_EQ(started.size(), 1u);
  ASSERT_TRUE(started[0].block);
  // The block is restored into a second Dialogue with a state of its own, so whatever matches can
  // only have come through the block.
  Dialogue next;
  core::RestoreHandOverBlock(next.m, *started[0].block);
  EXPECT_EQ(next.state, d.state);
  EXPECT_EQ(next.m.callerTypeAhead, "YZ");
  EXPECT_EQ(next.console.Row(3), "what the sysop watched");
  EXPECT_EQ(next.console.cursorRow(), 3);
  // The text is 22 characters long and starts in column 1, which leaves the cursor in column 23.
  EXPECT_EQ(next.console.cursorColumn(), 23);
  // A block cut to 40 bytes must be refused with an exception, not taken as a shorter session.
  EXPECT_THROW(core::RestoreHandOverBlock(next.m, started[0].block->substr(0, 40)), std::runtime_error);
}

}  // namespace
