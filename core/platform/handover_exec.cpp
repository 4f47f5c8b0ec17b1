/*
 * Carries a session from one program to the next across an exec. ExecProgram stores the block in a
 * memory file and passes the descriptor's number ahead of the other arguments; the new program
 * gets the block back with TakeSessionBlock, which also hides that argument from later argument
 * parsing. RealExec wraps the exec in giving up and retaking the sysop's terminal. Whatever stands
 * after execv is the failure path.
 */
#include "core/platform/handover_exec.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/base/board_error.h"
#include "core/platform/host_files.h"
#include "core/platform/local_console.h"
#include "core/platform/unique_fd.h"

namespace platform {

int StoreSessionBlock(std::string_view block) {
  // No MFD_CLOEXEC: the descriptor must live through the exec.
  UniqueFd fd(::memfd_create("session-block", 0));
  if (!fd) core::ThrowHostError(errno, "session block memory file");
  WriteAll(fd.get(), block, "session block write", std::source_location::current());
  // Released, because closing the descriptor here would destroy the memory file before the exec.
  return fd.release();
}

std::optional<std::string> TakeSessionBlock(int& argc, char** argv) {
  if (argc < 2) return std::nullopt;
  std::string_view arg = argv[1];
  if (arg.substr(0, kSessionFdArg.size()) != kSessionFdArg) return std::nullopt;
  arg.remove_prefix(kSessionFdArg.size());
  int given = -1;
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), given);
  // The whole text must be a number of 0 or more: "--session-fd=", "--session-fd=7x" and
  // "--session-fd=-1" all throw.
  if (ec != std::errc() || end != arg.data() + arg.size() || given < 0)
    throw core::BoardError(core::kInternalError, "bad session descriptor argument");
  const UniqueFd fd(given);  // ours now, whatever the read finds
  // Closes the gap and keeps the null at the end: {prog, --session-fd=5, x} becomes {prog, x} with
  // argc 2.
  for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
  argv[--argc] = nullptr;
  std::string block;
  char buf[8192];
  off_t at = 0;
  for (;;) {
    // Reads by offset from 0, since the file position survives the exec and stands wherever
    // writing left it.
    const ssize_t r = ::pread(fd.get(), buf, sizeof buf, at);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw core::BoardError(core::ErrorCodeForErrno(err), std::string("session block read: ") + std::strerror(err));
    }
    if (r == 0) break;
    block.append(buf, size_t(r));
    at += r;
  }
  return block;
}

void ExecProgram(const std::string& programPath, const std::optional<std::string>& block,
                 const std::vector<std::string>& args) {
  UniqueFd fd;
  std::vector<std::string> argvText{programPath};
  if (block) {
    fd.reset(StoreSessionBlock(*block));
    argvText.push_back(std::string(kSessionFdArg) + std::to_string(fd.get()));
  }
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers aim into argvText, so nothing may be added to it from here on.
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(programPath.c_str(), argv.data());
  // Saved because closing the descriptor may change errno, which the caller reads.
  const int err = errno;
  fd.reset();  // the exec did not happen: the block is not needed
  errno = err;
}

ExecFunction RealExec(LocalConsole& console) {
  return [&console](const std::filesystem::path& program, const std::optional<std::string>& block,
                    const std::vector<std::string>& args) {
    const bool hadTerminal = console.hasTerminal();
    console.ReleaseTerminal();
    try {
      ExecProgram(program.string(), block, args);
    } catch (...) {
      // The block could not be written: the sysop keeps the screen for what follows.
      if (hadTerminal) console.AttachTerminal();
      throw;
    }
    // Taken before AttachTerminal, whose own system calls could overwrite it.
    const int err = errno;
    if (hadTerminal) console.AttachTerminal();
    return ExecOutcome{core::ErrorCodeForErrno(err)};
  };
}

}  // namespace platform
