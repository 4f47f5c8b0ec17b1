// The hand-over's exec: the next module program replaces this one, and the session
// block reaches it in an anonymous memory file left open across the exec, named to
// the new program by its first argument "--session-fd=N".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view kSessionFdArg = "--session-fd=";

// Puts `block` into a memory file that stays open across exec; returns its descriptor.
// A memory file that cannot be made or written is a BoardError.
int StoreSessionBlock(std::string_view block);

// When the program was started with "--session-fd=N" as its first argument, reads
// the whole block from N, closes N and returns it; removes the argument from argv.
std::optional<std::string> TakeSessionBlock(int& argc, char** argv);

// Replaces the running program by `programPath`, handing it `block` (none for a
// fresh start) and `args`. Returns only on failure, with errno set; a block that
// cannot be stored throws as StoreSessionBlock does.
void ExecProgram(const std::string& programPath, const std::optional<std::string>& block,
                 const std::vector<std::string>& args = {});

}  // namespace platform
