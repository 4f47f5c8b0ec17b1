/*
 * Runs a program of the board from its command line to the start of the next one. The longer
 * RunModule takes the session block, sorts the arguments, builds the Module, attaches the lines,
 * restores the call, runs the body and hands its target to PerformHandOver. Code deep in a call
 * leaves by throwing a signal, which RunModuleBody turns into that target. TypeAhead's buffer for
 * the caller's keys is here too.
 */
#include "core/module.h"

#include <exception>

#include "core/base/board_error.h"
#include "core/board_lines.h"
#include "core/handover.h"
#include "core/platform/node.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/program_start.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/platform/handover_exec.h"
#include "core/platform/ports.h"
#include "core/supervision.h"

namespace core {
namespace {

constexpr std::string_view kHeadlessArg = "--headless";

}  // namespace

// `where` defaults to the place of the call, so the line carried in the target is the asker's.
void HandOver(Module&, std::string_view file, std::source_location where) {
  throw HandOverSignal{HandOverTarget{std::string(file), true, int(where.line())}};
}

void RestartEntry(Module&, std::source_location where) {
  throw HandOverSignal{HandOverTarget{std::string(kEntryProgram), false, int(where.line())}};
}

LineHooks& InstalledLineHooks() {
  static LineHooks hooks;
  return hooks;
}

char TypeAhead::Take() {
  char c = bytes_[head_++];
  // Taking only moves head_; the storage is emptied once the last byte has gone. afterReturn is
  // left for the caller to set.
  if (head_ >= bytes_.size()) {
    bytes_.clear();
    head_ = 0;
  }
  return c;
}

bool TypeAhead::HoldsKey() const {
  if (empty()) return false;
  const char c = bytes_[head_];
  // After a return, a lone "\n" is no key yet, but "\nA" is: two bytes wait, so one follows the
  // line feed.
  return !afterReturn || size() > 1 || (c != '\n' && c != '\0');
}

std::string& TypeAhead::Tail() {
  if (head_ > 0) {
    bytes_.erase(0, head_);
    head_ = 0;
  }
  return bytes_;
}

void TypeAhead::clear() {
  bytes_.clear();
  head_ = 0;
}

TypeAhead& TypeAhead::operator=(std::string_view bytes) {
  bytes_.assign(bytes);
  head_ = 0;
  return *this;
}

Module::Module(SessionState& state, platform::DosFiles& files, platform::Clock& clock,
               platform::LocalConsole& console)
    : s(state), files(files), clock(clock), console(console) {}

// Defined here, where line.h is included: destroying ownedLines needs the complete Line type.
Module::~Module() = default;

HandOverTarget RunModuleBody(Module& m, const ModuleBody& body) {
  try {
    ModuleStart(m);
    body(m);
    return HandOverTarget{std::string(kMainMenuModule)};
  } catch (const HandOverSignal& h) {
    return h.target;
  } catch (const ProgramEnd&) {
    // Passed on, since RunModule turns it into the exit status.
    throw;
  } catch (const BoardError& e) {
    // Must stand before the std::exception handler, which would lose the error's own code and
    // line.
    return ModuleErrorHandler(m, e.code(), e.line());
  } catch (const std::exception& e) {
    m.errorText += std::string(" (") + e.what() + ")";
    return ModuleErrorHandler(m, kInternalError, 0);
  }
}

int RunModule(int argc, char** argv, const ModuleInfo& info, const ModuleBody& body) {
  return RunModule(argc, argv, info, ProgramOptions{}, [&body](Module& m) { return RunModuleBody(m, body); });
}

int RunModule(int argc, char** argv, const ModuleInfo& info, const ProgramOptions& options,
              const ProgramBody& body) {
  platform::IgnoreBrokenPipes();
  std::optional<std::string> block;
  std::string blockError;
  try {
    block = platform::TakeSessionBlock(argc, argv);
    platform::TakeRestartLines(argc, argv);
  } catch (const std::exception& e) {
    // Kept as text because no Module exists yet to log it with.
    blockError = e.what();
  }
  if (options.dropSession) {
    block.reset();
    // The error goes with the block; left in place, it would stop the body from running below.
    blockError.clear();
  }
  std::vector<std::string> passOn, commandLine;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == kHeadlessArg) {
      headless = true;
      passOn.emplace_back(kHeadlessArg);
    } else if (argv[i] == kFrontEndArg) {
      passOn.emplace_back(kFrontEndArg);
    } else if (int node = platform::ParseNodeArg(argv[i]); node > 0) {
      platform::SetNodeNumber(node);
      passOn.emplace_back(argv[i]);
    } else {
      commandLine.emplace_back(argv[i]);
    }
  }

  // Module keeps references to these four objects, so they are declared before it and outlive it.
  SessionState state;
  platform::DosFiles files(platform::StartDirectory());
  platform::RealClock clock;
  platform::LocalConsole console;
  if (!headless) console.AttachTerminal();
  Module m(state, files, clock, console);
  m.info = info;
  // A program that installed no line layer of its own gets the board's.
  const LineHooks& installed = InstalledLineHooks();
  // One hook of its own is enough to keep the board's layer out.
  if (!installed.attach && !installed.saveLines && !installed.restoreLines) InstallBoardLines();
  m.lines = InstalledLineHooks();
  m.programArgs = passOn;
  m.commandLine = commandLine;
  if (m.lines.attach) {
    try {
      m.lines.attach(m);
    } catch (const std::exception& e) {
      // Without its lines the program cannot serve the call, nor could the next one.
      m.errorText = std::string(" (") + e.what() + ")";
      const auto* error = dynamic_cast<const BoardError*>(&e);
      ModuleErrorHandler(m, error ? error->code() : kInternalError, error ? error->line() : 0);
      m.console.PrintLine("Cannot set up the lines: " + std::string(e.what()));
      return 1;
    }
  }

  HandOverTarget target;
  bool started = true;
  if (block || !blockError.empty()) {
    try {
      // Thrown first, so that an empty block is never dereferenced below.
      if (!blockError.empty()) throw std::runtime_error(blockError);
      RestoreHandOverBlock(m, *block);
    } catch (const std::exception& e) {
      // Without the call's state nothing of the call can go on: log, start afresh.
      m.errorText = std::string(" (") + e.what() + ")";
      ModuleErrorHandler(m, kInternalError, 0);
      m.errorText.clear();
      target = HandOverTarget{std::string(kEntryProgram), false, 0};
      started = false;
    }
  }
  if (started) {
    try {
      target = body(m);
    } catch (const ProgramEnd& e) {
      // Ends here, without starting a next program.
      return e.status;
    }
  }
  PerformHandOver(m, target, RealExec(m));
  // A successful exec has replaced this process, so coming here means that nothing could be
  // started.
  return 1;
}

}  // namespace core
