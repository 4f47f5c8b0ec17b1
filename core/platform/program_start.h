// What every program of the board sets up on the host's side when it starts.
#pragma once

#include <filesystem>

namespace platform {

// A caller who hangs up while the program writes to the line must not end the
// program: the write fails instead, and the carrier test sees the caller gone.
void IgnoreBrokenPipes();

// The board directory: the folder the program was started in.
std::filesystem::path StartDirectory();

}  // namespace platform
