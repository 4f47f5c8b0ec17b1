#include <algorithm>

#include "core/base/board_error.h"
#include "core/board_lines.h"
#include "core/console.h"
#include "core/handover.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/local_console.h"
#include "core/platform/ports.h"
#include "core/supervision.h"
#include "entry/wick.h"

namespace entry {

using core::Module;

namespace {

constexpr std::string_view kEscape = "\x1b";
constexpr std::string_view kMissingFiles = "Sorry, you are missing SYSTEM files";

void Show(Module& m, std::string_view text) { m.console.PrintLine(text); }

}  // namespace

core::PortContext& Wick::Port() {
  if (!port) port.emplace(core::MakePortContext(m, ModemBlockOf(def)));
  return *port;
}

core::ModemBlock ModemBlockOf(const SystemDef& def) {
  core::ModemBlock b;
  b.portName = def.portName();
  b.portSpeed = def.portSpeed();
  b.lockedSpeedFlag = def.lockedSpeedFlag();
  b.portOptions = def.portOptions();
  b.hangupCommand1 = def.hangupCommand1();
  b.hangupCommand2 = def.hangupCommand2();
  b.pauseSeconds1 = def.pauseSeconds1();
  b.pauseSeconds2 = def.pauseSeconds2();
  b.pauseSeconds3 = def.pauseSeconds3();
  b.initCommand1 = def.initCommand1();
  b.initCommand2 = def.initCommand2();
  b.initCommand3 = def.initCommand3();
  b.initCommand4 = def.initCommand4();
  b.answerCommand = def.answerCommand();
  b.sleepCommand = def.sleepCommand();
  b.busyCommand = def.busyCommand();
  return b;
}

int CurrentMinute(Module& m) { return core::MinuteOfDay(m.clock.Timer()); }

std::string LocalKey(Module& m) { return core::Upper(m.console.KeyIn()); }

void StartCallClock(Module& m) {
  m.s.logonMinute() = core::RoundedMinute(m.clock.Timer());
}

void EmergencyExitOnEscape(Module& m) {
  if (LocalKey(m) != kEscape) return;
  Show(m, "Exiting WICK by emergency.....");
  throw core::ProgramEnd{0};
}

void LoadConfiguration(Wick& w, bool messages) {
  Module& m = w.m;
  m.s = core::SessionState{};
  w.port.reset();
  if (ReadSystemDef(m.files, m.s, w.def) == SystemDefRead::kMissing) Show(m, kMissingFiles);
  try {
    w.userDef = core::ReadUserDef(m.files);
    w.userTemplate = core::buildUserTemplate(w.userDef, m.s, m.clock.Timer());
  } catch (const core::BoardError& e) {
    if (e.code() != core::kFileNotFound) throw;
    Show(m, kMissingFiles);
  }
  if (messages && m.s.viewCallerSwitch() > 0) Show(m, "System Parameters Loaded");
  m.s.terminalWidth() = 80;
  m.s.screenLines() = 24;
}

void StartUp(Wick& w) {
  Module& m = w.m;
  m.console.Cls();
  LoadConfiguration(w, true);
  m.console.SetCursorVisible(w.def.cursorVisible != 0);
  m.console.SetCursorShape(w.def.cursorStartLine, w.def.cursorStopLine);
  core::PatchBiosPortTable(w.Port());
  if (m.s.portNumber() == 0) {
    m.console.Locate(1, 1);
    m.console.Cls();
    Show(m, "LOCAL LOGON...");
    StartCallClock(m);
    EnterLogon(w, LogonStart::kLocal);
  }
  core::ChooseUartRegisters(w.Port());
  if (!w.command) {
    // A front end answers the calls: once its caller is gone, so is this program.
    if (w.frontEnd) throw core::ProgramEnd{0};
    EmergencyExitOnEscape(m);
    return;  // on to the hang-up and the waiting loop
  }
  const CommandLine c = *w.command;
  LoadConfiguration(w, false);
  m.s.portNumber() = c.port;
  m.s.baudRate() = int16_t(c.baud);
  core::ChooseUartRegisters(w.Port());
  if (m.s.portNumber() > 0 && m.s.baudRate() >= 300) Show(m, ParameterDisplay(c));
  core::OpenCallerPort(w.Port());
  core::SyncChannels(m);
  ConnectHandling(w);
}

void EnterLogon(Wick& w, LogonStart start) {
  if (w.logon) w.logon(w, start);
  RunCallerLogon(w, start);
}

std::string EntryErrorLogLine(Wick& w, int code, int line) {
  core::SessionState& s = w.m.s;
  return "WICK Entry Module - " + s.firstName() + " " + s.lastName() + core::Printed(s.userCode()) + " " +
         w.workText + " " + core::ClockText(long(s.logonMinute()) * 60) + " - error" + core::Printed(code) +
         "in line" + core::Printed(line);
}

void EntryErrorHandler(Wick& w, int code, int line) {
  Module& m = w.m;
  m.console.Cls();
  m.console.Locate(12, 12);
  Show(m, "Error" + core::Signed(code) + " in line" + core::Signed(line));
  if (code == core::kFileNotFound) {
    Show(m, kMissingFiles);
    return;
  }
  try {
    platform::AppendLine(m.files, core::kErrorLog, EntryErrorLogLine(w, code, line));
  } catch (const core::BoardError&) {
    // The log itself cannot be written (a full disk): the screen has said it.
  }
  if (code == core::kDiskFull) {
    Show(m, "DISK IS FULL");
    return;
  }
  if (code == core::kDirectoryFull) {
    Show(m, "DIRECTORY IS FULL");
    return;
  }
  if (m.callerLine) core::DropLine(w.Port());
  core::BoardPorts().CloseAll();
  core::SyncChannels(m);
  // A fault that comes back at once (a port that cannot be opened) must not turn
  // into a loop that fills the error log: wait longer each time it repeats. The
  // sysop's escape ends the program meanwhile, since such a loop never reaches the
  // key polls of the start-up and the hang-up.
  const int repeats = ++w.consecutiveErrors;
  for (double left = repeats > 6 ? 60.0 : 10.0 * repeats; left > 0; left -= 1.0) {
    EmergencyExitOnEscape(m);
    m.console.WaitKey(m.clock, std::min(left, 1.0));
  }
}

core::HandOverTarget RunWick(Wick& w) {
  // No call time runs before the logon: the new-user template set sessionEndMinute
  // from the minute the board started waiting, and a caller answered in that
  // minute would be told the time has expired.
  w.m.options.timeCheck = false;
  bool atStart = true;
  for (;;) {
    // A front end answers the calls: once its caller is gone or refused, the
    // program ends instead of waiting on a line that never rings.
    if (!atStart && w.frontEnd) throw core::ProgramEnd{0};
    try {
      if (atStart) StartUp(w);
      atStart = false;
      HangUpAndWait(w);
    } catch (const core::HandOverSignal& h) {
      return h.target;
    } catch (const RestartProgram&) {
      atStart = true;
    } catch (const StartOver&) {
      atStart = false;
    } catch (const core::UserFileError& e) {
      if (e.row > 0) w.m.console.Locate(e.row, e.column);
      Show(w.m, e.what());
      w.workText = e.what();
      EntryErrorHandler(w, core::kIllegalFunctionCall, 0);
      atStart = false;
    } catch (const core::BoardError& e) {
      EntryErrorHandler(w, e.code(), e.line());
      atStart = false;
    }
    w.command.reset();
  }
}

core::HandOverTarget EntryProgram(Module& m) {
  // Only a key pressed from now on is the sysop's: an escape left in the keyboard
  // from the last call (pressed while the goodbye module hung up, say) must not
  // end the board at the start-up's escape check.
  m.console.FlushKeys();
  core::ReportHostDefProblems(m);
  Wick w(m);
  std::string commandText;
  for (const std::string& arg : m.commandLine) commandText += (commandText.empty() ? "" : " ") + arg;
  try {
    w.command = ParseCommandLine(commandText);
  } catch (const std::invalid_argument&) {
    m.console.Cls();
    m.console.Locate(12, 12);
    Show(m, std::string(kCommandLineUsage));
    m.clock.Pause(10);
    throw core::ProgramEnd{2};
  }
  auto& args = m.programArgs;
  const bool handedFrontEnd = std::find(args.begin(), args.end(), core::kFrontEndArg) != args.end();
  // A caller on the command line came through a front end, and so does every restart.
  w.frontEnd = handedFrontEnd || w.command.has_value();
  if (w.frontEnd && !handedFrontEnd) args.emplace_back(core::kFrontEndArg);
  return RunWick(w);
}

int WickMain(int argc, char** argv) {
  core::ModuleInfo info;
  info.name = "WICK";
  info.errorTitle = "WICK Entry Module";
  core::ProgramOptions options;
  options.dropSession = true;
  return core::RunModule(argc, argv, info, options, EntryProgram);
}

}  // namespace entry
