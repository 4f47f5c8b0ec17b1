// The board's programs by the names the board gives them: a module file or the
// sysop's batch job by its DOS name, the files and folders a program works on by
// theirs, each found on the host through DosFiles.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dos_names.h"
#include "core/platform/programs.h"

namespace platform {

// A program file as the host names it, ready to be started.
using HostProgram = std::filesystem::path;

// The first of `dosNames` that is a file this machine can run.
std::optional<HostProgram> FindProgramFile(const DosFiles& files, const std::vector<std::string>& dosNames);

// `words` as they are, with the words of `paths` (DOS names of files and
// directories) as the host names them; a placeholder in both takes the paths.
ProgramFills HostFills(const DosFiles& files, const ProgramFills& paths, const ProgramFills& words);

// `options` with the DOS directory `dosDirectory` as the working directory (as they
// are when it is empty).
ProgramOptions InDirectory(const DosFiles& files, ProgramOptions options, std::string_view dosDirectory);

// The sysop's batch file `dosName`, run by `programs`.
ProgramRun RunBatchFile(Programs& programs, const DosFiles& files, std::string_view dosName);

}  // namespace platform
