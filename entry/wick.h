// WICK, the entry program: start-up, waiting for calls, answering, the connect
// handling and mailer detection, and its error handler. The logon itself
// (welcome, name prompt, registration) is reached through RunCallerLogon.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/module.h"
#include "core/serial_port.h"
#include "core/user_record.h"
#include "entry/system_def.h"

namespace entry {

// Where the logon begins.
enum class LogonStart {
  kWelcome,     // a caller after the connect handling
  kNamePrompt,  // a detected mailer: straight to the name prompt
  kLocal,       // the sysop at the local keyboard
};

struct Wick {
  explicit Wick(core::Module& module) : m(module) {}
  core::Module& m;
  SystemDef def;
  std::optional<CommandLine> command;  // the front end's caller, when given
  bool frontEnd = false;               // started by a front end: restarts end the program
  core::UserDef userDef;
  core::UserRecord userTemplate;
  std::optional<core::PortContext> port;  // the caller port's routines, once chosen
  std::string workText;                   // the error log line's work text
  std::optional<double> answeredAt;       // time of day the caller was answered
  int consecutiveErrors = 0;
  // Where a caller goes once WICK is done with the line; empty: RunCallerLogon.
  // Tests put their own end of the call here.
  std::function<void(Wick&, LogonStart)> logon;

  core::PortContext& Port();
};

// The whole of WICK's run: returns where the call goes (throws core::ProgramEnd
// when the program ends).
core::HandOverTarget RunWick(Wick& w);
// The program's body: the command line (a bad one shows the usage for ten seconds and
// ends the program with status 2), then RunWick.
core::HandOverTarget EntryProgram(core::Module& m);

// The steps, in the order the program takes them.
void StartUp(Wick& w);
void HangUpAndWait(Wick& w);
void WaitingLoop(Wick& w);
void SleepMode(Wick& w);
void BatchJob(Wick& w);
void ConnectHandling(Wick& w);
// The local logon from the waiting loop (key L).
[[noreturn]] void LocalLogon(Wick& w);
// The entry program's error handler for error `code` at line `line`.
void EntryErrorHandler(Wick& w, int code, int line);
std::string EntryErrorLogLine(Wick& w, int code, int line);

// The logon, from the welcome (or the name prompt) to the hand-over.
[[noreturn]] void RunCallerLogon(Wick& w, LogonStart start);
// Goes to the logon: w.logon when set, else RunCallerLogon.
[[noreturn]] void EnterLogon(Wick& w, LogonStart start);

// Reads SYSTEM.DEF and USER.DEF and builds the new-user template (start-up step 2
// and 3); `messages` shows what the first reading shows.
void LoadConfiguration(Wick& w, bool messages);

// The modem block as the serial port routines take it.
core::ModemBlock ModemBlockOf(const SystemDef& def);

// Thrown to start over at the port set-up and the waiting loop.
struct StartOver : core::ControlSignal {};
// Thrown to start over as at program start (after the batch job).
struct RestartProgram : core::ControlSignal {};

// The current minute of the day.
int CurrentMinute(core::Module& m);
// Upper-cased key from the local keyboard, "" when none.
std::string LocalKey(core::Module& m);
// The call starts now: logonMinute counts from here until the logon sets it again,
// so a caller who never logs on is told a true connect time at goodbye.
void StartCallClock(core::Module& m);
// Polls the local keyboard: escape shows "Exiting WICK by emergency....." and ends
// the program.
void EmergencyExitOnEscape(core::Module& m);

// The main() of WICK.
int WickMain(int argc, char** argv);

}  // namespace entry
