/*
 * Ignores SIGPIPE process-wide and reads the working directory.
 */
#include "core/platform/program_start.h"

#include <signal.h>

namespace platform {

// Survives exec, so StartChild restores the default.
void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

std::filesystem::path StartDirectory() { return std::filesystem::current_path(); }

}  // namespace platform
