// The hand-over by exec: the session block and the lines' state go to the next
// program, which replaces this one in the same process.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/module.h"

namespace core {

// The session block with its extension: the caller's keys read but not yet taken,
// the local screen (what the sysop sees stays there across the exec), whether the
// caller's last key was a carriage return, then the line layer's state.
std::string SaveHandOverBlock(Module& m);
// Puts a block written by SaveHandOverBlock back into `m` (state, type-ahead, lines).
// Throws BoardError (51) for a malformed block.
void RestoreHandOverBlock(Module& m, std::string_view block);

// What an exec that came back tells: the board's error number for why the program
// could not be started (53 when its file is gone), or 0 from a stand-in that only
// recorded the start. A real exec that succeeds never comes back.
struct ExecOutcome {
  int errorCode = 0;
};
// Starts `program` with `block` (none for a fresh start).
using ExecFunction =
    std::function<ExecOutcome(const std::filesystem::path& program, const std::optional<std::string>& block,
                              const std::vector<std::string>& args)>;
// The real one: execve, the terminal given back first.
ExecFunction RealExec(Module& m);

// The host path of a module file in the board directory, when it is there and can
// be run. The entry program is found as WICK, WICK.COM or WICK.EXE.
std::optional<std::filesystem::path> FindModuleFile(Module& m, std::string_view file);

// Hands the call to `target`. A module file that is missing (or cannot be started)
// is the asking module's error 53, logged; the call then goes to the main menu, from
// there to the goodbye module, and from there to a restart of the entry program,
// never twice to the same file. Returns only when nothing could be started.
void PerformHandOver(Module& m, HandOverTarget target, const ExecFunction& exec);

}  // namespace core
