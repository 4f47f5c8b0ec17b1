// The hand-over by exec: the session block and the lines' state go to the next
// program, which replaces this one in the same process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/module.h"
#include "core/platform/dos_programs.h"
#include "core/platform/handover_exec.h"

namespace core {

// The session block with its extension: the caller's keys read but not yet taken,
// the local screen (what the sysop sees stays there across the exec), whether the
// caller's last key was a carriage return, then the line layer's state.
std::string SaveHandOverBlock(Module& m);
// Puts a block written by SaveHandOverBlock back into `m` (state, type-ahead, lines).
// Throws BoardError (51) for a malformed block.
void RestoreHandOverBlock(Module& m, std::string_view block);

// How a hand-over starts the next program (a test records it instead).
using platform::ExecFunction;
using platform::ExecOutcome;
// The real one, on the module's console.
ExecFunction RealExec(Module& m);

// The module file in the board directory, when it is there and can be run. The
// entry program is found as WICK, WICK.COM or WICK.EXE.
std::optional<platform::HostProgram> FindModuleFile(Module& m, std::string_view file);

// Hands the call to `target`. A module file that is missing (or cannot be started)
// is the asking module's error 53, logged; the call then goes to the main menu, from
// there to the goodbye module, and from there to a restart of the entry program,
// never twice to the same file. Returns only when nothing could be started.
void PerformHandOver(Module& m, HandOverTarget target, const ExecFunction& exec);

}  // namespace core
