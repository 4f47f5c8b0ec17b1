/*
 * Resolves the board's DOS names through DosFiles into the host path, fill words and working
 * directory that starting a program takes, and hands a batch job's path to Programs.
 */
#include "core/platform/dos_programs.h"

namespace platform {

std::optional<HostProgram> FindProgramFile(const DosFiles& files, const std::vector<std::string>& dosNames) {
  for (const std::string& name : dosNames)
    if (files.IsRunnable(name)) return files.HostPath(name);
  return std::nullopt;
}

ProgramFills HostFills(const DosFiles& files, const ProgramFills& paths, const ProgramFills& words) {
  ProgramFills fills = words;
  // A placeholder present in both maps loses its words here, and one whose list of names is empty
  // ends up with an empty list.
  for (const auto& [placeholder, names] : paths) {
    std::vector<std::string>& host = fills[placeholder];
    host.clear();
    for (const std::string& name : names) host.push_back(files.HostPath(name).string());
  }
  return fills;
}

ProgramOptions InDirectory(const DosFiles& files, ProgramOptions options, std::string_view dosDirectory) {
  if (!dosDirectory.empty()) options.workingDirectory = files.HostPath(dosDirectory);
  return options;
}

ProgramRun RunBatchFile(Programs& programs, const DosFiles& files, std::string_view dosName) {
  return programs.RunBatchFile(files.HostPath(dosName));
}

}  // namespace platform
