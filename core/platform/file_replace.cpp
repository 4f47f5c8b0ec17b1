#include "core/platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/base/board_error.h"
#include "core/platform/dos_files.h"
#include "core/platform/unique_fd.h"

namespace platform {

namespace {

// Writes what the kernel holds of `path` to the disk; `directory` opens it as one.
void SyncPath(const std::string& path, bool directory, std::source_location where) {
  UniqueFd fd(::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC));
  if (!fd) core::ThrowHostError(errno, path, where);
  if (::fsync(fd.get()) != 0 && errno != EINVAL) core::ThrowHostError(errno, path, where);
}

}  // namespace

void ReplaceFile(const DosFiles& files, std::string_view from, std::string_view to,
                 std::source_location where) {
  const auto a = files.HostPath(from);
  const auto b = files.HostPath(to);
  SyncPath(a.string(), false, where);
  if (::rename(a.c_str(), b.c_str()) != 0) core::ThrowHostError(errno, a.string(), where);
  SyncPath(b.parent_path().empty() ? "." : b.parent_path().string(), true, where);
}

void CreatePrivateFile(const DosFiles& files, std::string_view dosName, std::source_location where) {
  const auto p = files.HostPath(dosName);
  UniqueFd fd(::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) core::ThrowHostError(errno, p.string(), where);
  // An older file of that name may have been readable by others.
  if (::fchmod(fd.get(), 0600) != 0) core::ThrowHostError(errno, p.string(), where);
}

}  // namespace platform
