// Module: what every module program runs in: the call's SessionState, the board's
// files, the clock, the sysop's console, the caller's line (channel 10) and the
// second line (channel 11), and the module variables of the console routines.
//
// RunModule is the main() of every module program: it takes the session block
// handed over by the previous program, runs ModuleStart and the module's own work,
// catches the hand-over (thrown from wherever the call must leave, as a HandOverSignal)
// and the module's errors, and execs the next program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/module_files.h"
#include "core/session_state.h"

namespace platform {
class Clock;
class DosFiles;
class Line;
class LocalConsole;
class Programs;
}  // namespace platform

namespace core {

struct Module;

// Where the call goes next: a module file of the board directory (with the session
// block), or the entry program started afresh (without it).
struct HandOverTarget {
  std::string file;
  bool keepSession = true;
  int line = 0;  // source line that asked, for the error log when the file is missing
};

// The base of every exception that is a way out rather than a fault: a hand-over,
// the end of the program, a start-over inside one. It is not a std::exception, so
// no error handler takes it for a fault; a catch (...) on its way passes it on.
struct ControlSignal {};

// Thrown to leave the module for `target`; caught by the module runner.
struct HandOverSignal : ControlSignal {
  explicit HandOverSignal(HandOverTarget t) : target(std::move(t)) {}
  HandOverTarget target;
};

// Thrown to end the program (the sysop's emergency exit, a hand-over that found
// nothing to start).
struct ProgramEnd : ControlSignal {
  explicit ProgramEnd(int s = 0) : status(s) {}
  int status = 0;
};

// Leaves the module for `file` in the board directory, keeping SessionState and
// the lines. Does not return.
[[noreturn]] void HandOver(Module& m, std::string_view file,
                           std::source_location where = std::source_location::current());
// Restarts the entry program without SessionState. Does not return.
[[noreturn]] void RestartEntry(Module& m,
                               std::source_location where = std::source_location::current());

// How a program carries its lines from program to program. Every program of the
// board has the board's line layer (core/board_lines.h); a test program that
// carries a bare descriptor across its hand-overs has its own. Empty hooks leave
// the lines as they are.
struct LineHooks {
  // Makes the program's line layer once the module exists, before any block is
  // restored (reads HOST.DEF, maps the drives, sets up the ports).
  std::function<void(Module&)> attach;
  // The lines' state for the next program (descriptors, modem and telnet state).
  std::function<std::string(Module&)> saveLines;
  // Sets channel 10 and 11 of a module from what saveLines gave.
  std::function<void(Module&, std::string_view)> restoreLines;
};

// The line layer a program installs before RunModule (copied into each Module).
LineHooks& InstalledLineHooks();

// Fixed facts of a module program.
struct ModuleInfo {
  std::string name;         // as the status line names the module, e.g. "MESSAGES"
  std::string errorTitle;   // first text of its -ERRORS-.ERR lines
  std::string errorTarget = std::string(kMainMenuModule);  // where its error handler sends the caller
  bool keepLineSpeed = false;  // the CB chat module is handed lineSpeed and keeps it
  // A module whose -ERRORS-.ERR line has a form of its own (error code, program
  // line); empty: the board's common form.
  std::function<std::string(Module&, int code, int line)> errorLine{};
  // A module's own status line for row 25; empty: the core's, naming the module.
  std::function<std::string(Module&)> statusLine{};
  // What a module shows the sysop before its error line is logged; empty: nothing.
  std::function<void(Module&, int code, int line)> beforeErrorLog{};
};

// The variants of the console routines (the entry program's dialogues and the
// modules that need their own handling of a lost caller).
struct ConsoleOptions {
  bool timeCheck = true;  // off where no call time runs (the entry program, goodbye)
  // An armed second line that rings is answered between lines and in key waits;
  // off in the CB chat, which is where that ring leads.
  bool answerSecondLine = true;
  // The entry program's paging: the count restarts at 0 after "[more]", and an
  // empty line sends only the line end and does not count.
  bool entryPaging = false;
  // The entry program's line input: only blank, punctuation, digits and letters,
  // refused keys counted in refusedCount, password echo as "*", upper-cased result.
  bool entryInput = false;
  bool passwordMode = false;
  int refusedCount = 0;
  // What follows a lost carrier, an idle time-out and the sysop's escape; empty
  // means the module's way: the goodbye module, and the sysop interrupt menu.
  std::function<void(Module&)> onCarrierLost;
  std::function<void(Module&)> onIdleTimeout;
  std::function<void(Module&)> onSysopEscape;
  // The text search's abort key: after every line written, one key waiting from the
  // caller (from the local keyboard on a local call) is taken, and an A or a sets key
  // to "Abort".
  bool abortKey = false;
  // The entry program's end of a dialogue with too many refused keys.
  std::function<void(Module&)> onGarbageLimit;
  // The entry program's bound on the part of a call before the logon, checked
  // wherever the call's time limit would be; does not return when it is over.
  std::function<void(Module&)> preLogonLimit;
};

// The caller's keys read from the line and not yet taken. Taking the first costs
// the same however many wait behind it: a caller may paste a megabyte. It also
// remembers whether the last key taken was a carriage return, so that the line
// feed (or NUL) a client sends after it is not a second line end, even when it
// arrives later or in the next program of the call.
class TypeAhead {
 public:
  bool empty() const { return head_ >= bytes_.size(); }
  size_t size() const { return bytes_.size() - head_; }
  std::string_view view() const { return std::string_view(bytes_).substr(head_); }
  // The first byte waiting; only when not empty.
  char Take();
  // True when a key waits (more than the line feed or NUL that ends a return).
  bool HoldsKey() const;
  // Where the line appends what has arrived (the taken bytes are gone first).
  std::string& Tail();
  void clear();
  TypeAhead& operator=(std::string_view bytes);
  bool operator==(std::string_view other) const { return view() == other; }

  // Set when the last key taken was a carriage return.
  bool afterReturn = false;

 private:
  std::string bytes_;
  size_t head_ = 0;
};

struct Module {
  Module(SessionState& state, platform::DosFiles& files, platform::Clock& clock,
         platform::LocalConsole& console);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  SessionState& s;
  platform::DosFiles& files;
  platform::Clock& clock;
  platform::LocalConsole& console;
  platform::Line* callerLine = nullptr;  // channel 10
  platform::Line* secondLine = nullptr;  // channel 11, while the second line is armed
  // Lines the module owns (restored after a hand-over); the pointers above point here
  // unless a test or the line layer set them otherwise.
  std::vector<std::unique_ptr<platform::Line>> ownedLines;
  // Bytes the caller sent that were read from channel 10 but not yet taken by
  // GetKey; they travel with the hand-over.
  TypeAhead callerTypeAhead;

  ModuleInfo info;
  ConsoleOptions options;
  LineHooks lines;
  // Set while the second line's ring is being answered: the answer sends lines to
  // the caller itself, and those must not answer the ring again.
  bool answeringSecondLine = false;
  // The programs the module runs (transfer programs, archivers, the batch job);
  // null: HOST.DEF's program map (see core/run_program.h).
  platform::Programs* programs = nullptr;
  // Module-specific text at the end of an -ERRORS-.ERR line.
  std::string errorText;
  // Arguments the next program is given again (after the session descriptor).
  std::vector<std::string> programArgs;
  // The program's own command line (the entry program's PORT BAUD ...), without
  // the session descriptor and "--headless".
  std::vector<std::string> commandLine;

  // The module variables of the console routines.
  std::string outLine;
  std::string carryLine;
  int16_t promptFlag = 0;
  int16_t centerFlag = 0;
  int16_t lineCount = 0;
  std::string key;
  std::string inputLine;
  int16_t timeoutCount = 0;
  int16_t abortCheck = 0;
  // The last prompt shown, as it went out, and whether LineInput is taking a line
  // for it: when the sysop takes a call over or gives it back, the side that now
  // answers is shown the question (and what was typed) again.
  std::string lastPrompt;
  bool takingLine = false;
  // The columns an open prompt (and what followed it on its line) takes on the
  // caller's line; 0 after a line end.
  int16_t openColumns = 0;
};

using ModuleBody = std::function<void(Module&)>;

// Handed from program to program when the entry program was started by a front end
// with the caller already connected: its restart then ends the program, and the
// front end answers the next call.
inline constexpr std::string_view kFrontEndArg = "--front-end";

// ModuleStart, then `body`; returns where the call goes next: the target of the
// hand-over thrown, the error handler's target after an error, or the main menu
// when the body simply ends. ProgramEnd passes through.
HandOverTarget RunModuleBody(Module& m, const ModuleBody& body);

// The main() of a module program: takes the session block given with
// "--session-fd=N" (none: a fresh SessionState), restores the lines, runs the body
// and execs the next program. "--headless" keeps the console off the terminal and
// is handed on to the next program. Returns the program's exit status only when
// the call could not be handed on.
int RunModule(int argc, char** argv, const ModuleInfo& info, const ModuleBody& body);

// How a program of the board starts, where it differs from a module.
struct ProgramOptions {
  // The entry program starts afresh: a session block handed to it is not its own
  // and is dropped.
  bool dropSession = false;
};
// A program's own run, from its first step to where the call goes next.
using ProgramBody = std::function<HandOverTarget(Module&)>;
// What RunModule does for every program: the module runs `body` in place of
// ModuleStart and the module body (the entry program's run).
int RunModule(int argc, char** argv, const ModuleInfo& info, const ProgramOptions& options,
              const ProgramBody& body);

}  // namespace core
