/*
 * Starts DOS programs by their host commands, using the Programs object that ModulePrograms picks
 * for the module. ProgramCommand turns a DOS program name into an argv that RunOnCallerLine or
 * RunAside can then run; the two differ in whether the caller's line is passed along, and both set
 * the working directory through InDirectory.
 */
#include "core/run_program.h"

#include <memory>
#include <utility>

#include "core/board_lines.h"
#include "core/console.h"
#include "core/platform/dos_files.h"
#include "core/platform/dos_programs.h"
#include "core/platform/host_def.h"
#include "core/platform/ports.h"

namespace core {

platform::Programs& ModulePrograms(Module& m) {
  if (m.programs) return *m.programs;
  // Made afresh from the ports' HOST.DEF each time, so a board attached later (or
  // again, in tests) is never served an old map.
  static std::unique_ptr<platform::Programs> board;
  // This destroys the object handed out by the previous such call, so the returned reference must
  // not be kept across another call of ModulePrograms.
  board = std::make_unique<platform::Programs>(HasBoardPorts() ? BoardPorts().hostDef().programs
                                                               : platform::DefaultHostDef().programs);
  return *board;
}

std::optional<std::vector<std::string>> ProgramCommand(Module& m, std::string_view dosProgram,
                                                       const platform::ProgramFills& paths,
                                                       const platform::ProgramFills& words) {
  return ModulePrograms(m).HostCommand(dosProgram, platform::HostFills(m.files, paths, words));
}

platform::ProgramRun RunOnCallerLine(Module& m, const std::vector<std::string>& argv, std::string_view directory,
                                     platform::ProgramOptions options) {
  options = platform::InDirectory(m.files, std::move(options), directory);
  platform::Line* line = IsLocalCall(m) ? nullptr : m.callerLine;
  if (line) {
    // The module's keys go before any typeAhead already in the options, and clearing them keeps
    // them from being read a second time after the program ends. On a local call they stay where
    // they are.
    options.typeAhead = std::string(m.callerTypeAhead.view()) + options.typeAhead;
    m.callerTypeAhead.clear();
  }
  return ModulePrograms(m).Run(argv, line, options);
}

platform::ProgramRun RunBatchJob(Module& m, std::string_view dosName) {
  return platform::RunBatchFile(ModulePrograms(m), m.files, dosName);
}

platform::ProgramRun RunAside(Module& m, const std::vector<std::string>& argv,
                              platform::ProgramOptions options, std::string_view directory) {
  return ModulePrograms(m).Run(argv, nullptr, platform::InDirectory(m.files, std::move(options), directory));
}

}  // namespace core
