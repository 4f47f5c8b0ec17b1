// Running the board's DOS programs (transfer programs, archivers) from a module:
// through HOST.DEF's program map, on the caller's line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/module.h"
#include "core/platform/programs.h"

namespace core {

// The module's programs: the stand-in a test set in m.programs, otherwise the
// program map of this board's HOST.DEF over the defaults.
platform::Programs& ModulePrograms(Module& m);

// The host command that stands for `dosProgram` in the program map: the words of
// `paths` are DOS names of files and directories, given to the program as the host
// names them; the words of `words` go as they are. None when the map has no line.
std::optional<std::vector<std::string>> ProgramCommand(Module& m, std::string_view dosProgram,
                                                       const platform::ProgramFills& paths,
                                                       const platform::ProgramFills& words = {});

// Runs `argv` with the caller's line as its standard input and output (nothing on a
// local call), the keys the caller typed ahead handed to it first. The call's idle
// and time checks do not run meanwhile; a carrier lost during the run is seen by
// the next output. `directory` (a DOS name) is the program's working directory.
platform::ProgramRun RunOnCallerLine(Module& m, const std::vector<std::string>& argv,
                                     std::string_view directory = {}, platform::ProgramOptions options = {});

// The sysop's batch file `dosName`, through the shell, on the board's own terminal.
platform::ProgramRun RunBatchJob(Module& m, std::string_view dosName);

// Runs `argv` away from the caller (an archiver): no line, no terminal. `directory`
// (a DOS name) is the program's working directory.
platform::ProgramRun RunAside(Module& m, const std::vector<std::string>& argv,
                              platform::ProgramOptions options = {}, std::string_view directory = {});

}  // namespace core
