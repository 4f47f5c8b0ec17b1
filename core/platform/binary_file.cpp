/*
 * Opens a host file once for reading and serves its size and runs of its bytes from that one
 * descriptor. Each read names its own offset and moves no shared position, so reads may come in
 * any order.
 */
#include "core/platform/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/board_error.h"
#include "core/platform/host_files.h"

namespace platform {

BinaryFile::BinaryFile(const DosFiles& files, std::string_view dosName, Where where)
    : path_(files.HostPath(dosName)) {
  std::error_code ec;
  // Tested first because a read-only open succeeds on a directory too.
  if (std::filesystem::is_directory(path_, ec))
    throw core::BoardError(core::kFileNotFound, path_.string() + ": a directory", where);
  fd_.reset(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd_) ThrowOpenError(errno, path_, where);
}

BinaryFile::~BinaryFile() = default;

uint64_t BinaryFile::Length(Where where) const {
  struct stat st{};
  if (::fstat(fd_.get(), &st) != 0) core::ThrowHostError(errno, path_.string(), where);
  return uint64_t(st.st_size);
}

size_t BinaryFile::ReadAt(uint64_t offset, char* into, size_t count, Where where) const {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd_.get(), into + got, count - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) core::ThrowHostError(errno, path_.string(), where);
    // End of file: the loop stops short and the count returned tells the caller so.
    if (n == 0) break;
    got += size_t(n);
  }
  return got;
}

}  // namespace platform
