// Host file calls shared by the record and text files of the platform layer.
#pragma once

#include <filesystem>
#include <source_location>
#include <string_view>

namespace platform {

// Throws the board's error for a failed open of `path` (errno `err`): a missing
// directory on the way is error 76, anything else as the host error maps.
[[noreturn]] void ThrowOpenError(int err, const std::filesystem::path& path, std::source_location where);

// Writes all of `bytes` to `fd`, retrying interrupted and partial writes.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path, std::source_location where);

}  // namespace platform
