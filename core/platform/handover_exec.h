// The hand-over's exec: the next module program replaces this one, and the session
// block reaches it in an anonymous memory file left open across the exec, named to
// the new program by its first argument "--session-fd=N".
#pragma once

#include <filesystem>
#include <functional>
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

class LocalConsole;

// What an exec that came back tells: the board's error number for why the program
// could not be started (53 when its file is gone), or 0 from a stand-in that only
// recorded the start. A real exec that succeeds never comes back.
struct ExecOutcome {
  int errorCode = 0;
};
// Starts `program` with `block` (none for a fresh start).
using ExecFunction =
    std::function<ExecOutcome(const std::filesystem::path& program, const std::optional<std::string>& block,
                              const std::vector<std::string>& args)>;
// The real one: ExecProgram, the sysop's terminal given back first and taken again
// when the program could not be started.
ExecFunction RealExec(LocalConsole& console);

}  // namespace platform
