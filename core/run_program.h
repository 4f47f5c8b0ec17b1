// Running the board's DOS programs (transfer programs, archivers) from a module:
// through HOST.DEF's program map, on the caller's line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/module.h"
#include "core/platform/programs.h"

namespace core {

// The module's programs: the stand-in a test set in m.programs, otherwise the
// program map of this board's HOST.DEF over the defaults.
platform::Programs& ModulePrograms(Module& m);

// Runs `argv` with the caller's line as its standard input and output (nothing on a
// local call), the keys the caller typed ahead handed to it first. The call's idle
// and time checks do not run meanwhile; a carrier lost during the run is seen by
// the next output.
platform::ProgramRun RunOnCallerLine(Module& m, const std::vector<std::string>& argv,
                                     platform::ProgramOptions options = {});

// Runs the sysop's batch file `dosName` through the shell (running it is the job).
platform::ProgramRun RunBatchFile(Module& m, std::string_view dosName);

// Runs `argv` away from the caller (an archiver): no line, no terminal.
platform::ProgramRun RunAside(Module& m, const std::vector<std::string>& argv,
                              platform::ProgramOptions options = {});

}  // namespace core
