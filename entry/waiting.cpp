#include "core/node_table.h"
#include "core/board_lines.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/platform/ports.h"
#include "core/run_program.h"
#include "core/supervision.h"
#include "entry/wick.h"

namespace entry {

using core::Module;

namespace {

constexpr double kBlankSeconds = 10;
constexpr double kNoticeSeconds = 2;

void Show(Module& m, std::string_view text) { m.console.PrintLine(text); }

// An event fires while the current minute is its minute; minute 0 is no event.
bool EventNow(Module& m, int minute) { return minute != 0 && CurrentMinute(m) == minute; }

void SendBusy(Wick& w) {
  if (platform::Line* line = w.m.callerLine) core::SendModemCommand(*line, w.def.busyCommand());
}

[[noreturn]] void NetMail(Wick& w, std::string command) {
  w.m.s.mailCommand() = std::move(command);
  core::HandOver(w.m, core::kNetMailModule);
}

[[noreturn]] void Terminate(Wick& w) {
  SendBusy(w);
  Show(w.m, " Program Terminating...  ");
  core::BoardPorts().CloseAll();
  core::SyncChannels(w.m);
  throw core::ProgramEnd{0};
}

// Sleeps until a local key, a change on the caller's line, or `seconds`. The
// modem's replies to the set-up ("OK", "RING") are not waited on: only its ring
// and carrier matter here, and the answer reads afresh.
void Idle(Module& m, double seconds) {
  if (m.console.KeyWaiting()) return;
  if (m.callerLine && m.callerLine->Available() > 0) {
    std::string replies;
    m.callerLine->Read(replies);
  }
  if (m.callerLine && m.console.hasTerminal()) {
    m.callerLine->Wait(std::min(seconds, m.console.keyboardSlice()));
  } else if (m.callerLine) {
    m.callerLine->Wait(seconds);
  } else {
    m.console.WaitKey(m.clock, seconds);
  }
}

void StatusScreen(Wick& w, double& blankAt) {
  Module& m = w.m;
  blankAt = m.clock.Timer() + kBlankSeconds;
  m.console.Cls();
  if (m.s.viewCallerSwitch() <= 0) return;
  Show(m, w.def.portName() + " - Open & Ready at " + TimeText(m) + " on " + DateText(m));
  for (const char* line : {" Press L to logon BBS", "       X to EXIT", "       S to go to Sleep",
                           "       J to run BBSJOB.BAT", "       M to get Netmail"})
    Show(m, line);
}

// The batch file beside the program, as the host names it.
std::optional<std::string> FindBatchFile(Module& m) {
  for (const char* name : {"BBSJOB", "BBSJOB.BAT", "BBSJOB.SH"})
    if (m.files.IsFile(name)) return std::string(name);
  return std::nullopt;
}

void RunBatchFile(Module& m) {
  const auto batch = FindBatchFile(m);
  if (!batch) {
    // The screen is drawn again next: the sysop gets a moment to read this.
    Show(m, "BBSJOB not found");
    m.clock.Pause(kNoticeSeconds);
    return;
  }
  // Running the sysop's batch file is the job, so it goes to the shell as it is.
  core::RunBatchJob(m, *batch);
  // The job wrote on the sysop's terminal past the screen the board keeps.
  m.console.Redraw();
}

// A minute of the day as the clock shows it, "hh:mm".
std::string MinuteText(int minute) {
  const int hour = (minute / 60) % 24;
  minute %= 60;
  return std::string(hour < 10 ? "0" : "") + std::to_string(hour) + (minute < 10 ? ":0" : ":") +
         std::to_string(minute);
}

void SleepScreen(Wick& w, double& blankAt) {
  Module& m = w.m;
  blankAt = m.clock.Timer() + kBlankSeconds;
  m.console.Cls();
  if (m.s.viewCallerSwitch() <= 0) return;
  m.console.Locate(10, 14);
  // The time as a time, and the end of the sleep when there is one (0 is none:
  // the sleep lasts until the sysop's O).
  std::string line = "Time is " + TimeText(m) + "   System is in SLEEP mode";
  if (m.s.sleepEndMinute() > 0) line += " till " + MinuteText(m.s.sleepEndMinute());
  Show(m, line);
  Show(m, "");
  for (const char* line : {"   L for LOCAL logon", "   J to run BBSJOB.BAT File", "   O go back ONLINE",
                           "   M to get Netmail", "   X to EXIT "})
    Show(m, line);
}

}  // namespace

void HangUpAndWait(Wick& w) {
  // The port set-up cannot count on the start-up having got this far: a faulty
  // USER.DEF sends the error handler's restart here before the port was chosen.
  core::PatchBiosPortTable(w.Port());
  core::ChooseUartRegisters(w.Port());
  core::HangUp(w.Port());
  core::SyncChannels(w.m);
  EmergencyExitOnEscape(w.m);
  WaitingLoop(w);
}

void WaitingLoop(Wick& w) {
  Module& m = w.m;
  core::ModemInit(w.Port());
  core::SyncChannels(m);
  core::MarkNodeWaiting(m);
  double blankAt = 0;
  StatusScreen(w, blankAt);
  bool blanked = false;
  for (;;) {
    const std::string key = LocalKey(m);
    if (key == "L") LocalLogon(w);
    if (key == "J") BatchJob(w);
    if (key == "S") SleepMode(w);
    if (key == "M") NetMail(w, "SEND");
    if (key == "X") Terminate(w);
    if (!key.empty()) {
      StatusScreen(w, blankAt);
      blanked = false;
    }
    if (!blanked && m.clock.Timer() >= blankAt) {
      m.console.Cls();
      blanked = true;
    }
    if (EventNow(m, m.s.mailEvent1()) || EventNow(m, m.s.mailEvent2())) NetMail(w, "SEND");
    if (m.s.sleepEndMinute() != 0 && EventNow(m, m.s.sleepStartMinute())) SleepMode(w);
    if (EventNow(m, m.s.jobEventMinute())) BatchJob(w);
    if (EventNow(m, m.s.chatLineMinute)) m.clock.Pause(60);
    if (core::RingPresent(w.Port())) {
      if (core::AnswerRing(w.Port())) {
        w.consecutiveErrors = 0;
        ConnectHandling(w);
      }
      throw StartOver{};  // no call came through: a new port set-up
    }
    Idle(m, blanked ? 1.0 : std::max(0.01, std::min(1.0, blankAt - m.clock.Timer())));
  }
}

void BatchJob(Wick& w) {
  Module& m = w.m;
  SendBusy(w);
  RunBatchFile(m);
  // Not twice in one minute: wait until the job's minute is over.
  for (int i = 0; i < 40 && CurrentMinute(m) == m.s.jobEventMinute(); ++i) m.clock.Pause(2);
  core::BoardPorts().CloseAll();
  core::SyncChannels(m);
  throw RestartProgram{};
}

void SleepMode(Wick& w) {
  Module& m = w.m;
  if (platform::Line* line = m.callerLine) {
    core::SendModemCommand(*line, w.def.initCommand1());
    m.clock.Pause(w.def.pauseSeconds2());
    core::SendModemCommand(*line, w.def.sleepCommand());
  }
  double blankAt = 0;
  SleepScreen(w, blankAt);
  bool blanked = false;
  for (;;) {
    const std::string key = LocalKey(m);
    if (key == "L") LocalLogon(w);
    if (key == "O") throw StartOver{};
    if (key == "X") Terminate(w);
    if (key == "M") NetMail(w, "SEND");
    if (key == "J" || EventNow(m, m.s.jobEventMinute())) {
      SendBusy(w);
      RunBatchFile(m);
      for (int i = 0; i < 40 && CurrentMinute(m) == m.s.jobEventMinute(); ++i) m.clock.Pause(2);
      SleepScreen(w, blankAt);
      blanked = false;
      continue;
    }
    if (!key.empty()) {
      SleepScreen(w, blankAt);
      blanked = false;
    }
    if (!blanked && m.clock.Timer() >= blankAt) {
      m.console.Cls();
      blanked = true;
    }
    if (CurrentMinute(m) == m.s.sleepEndMinute()) {
      m.console.Locate(12, 2);
      Show(m, "Bulletin Board System READY to start ");
      m.clock.Pause(2);
      m.console.Cls();
      throw StartOver{};  // the hang-up and the waiting loop
    }
    if (m.console.hasTerminal()) m.console.WaitKey(m.clock, 1.0);
    else Idle(m, 1.0);
  }
}

void LocalLogon(Wick& w) {
  Module& m = w.m;
  m.s.terminalWidth() = 80;
  m.s.screenLines() = 24;
  SendBusy(w);
  m.s.portNumber() = 0;
  StartCallClock(m);
  EnterLogon(w, LogonStart::kLocal);
}

}  // namespace entry
