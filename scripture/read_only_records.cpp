#include "scripture/read_only_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/board_error.h"
#include "core/platform/dos_files.h"

namespace scripture {

ReadOnlyRecords::ReadOnlyRecords(const platform::DosFiles& files, std::string_view dosName,
                                 size_t recordLength)
    : name_(dosName), recordLength_(recordLength) {
  std::string path = files.HostPath(dosName).string();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) core::ThrowHostError(errno, name_);
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw core::BoardError(core::kFileNotFound, name_);
  }
}

ReadOnlyRecords::~ReadOnlyRecords() {
  if (fd_ >= 0) ::close(fd_);
}

long ReadOnlyRecords::RecordCount() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) core::ThrowHostError(errno, name_);
  return static_cast<long>(static_cast<size_t>(st.st_size) / recordLength_);
}

std::string ReadOnlyRecords::Get(long n) const { return GetRun(n, 1); }

std::string ReadOnlyRecords::GetRun(long first, long count) const {
  std::string out(static_cast<size_t>(count > 0 ? count : 0) * recordLength_, '\0');
  // Records before 1 stay zero bytes; the rest is read from where the file has them.
  long skip = first < 1 ? 1 - first : 0;
  if (skip >= count) return out;
  size_t at = static_cast<size_t>(skip) * recordLength_;
  off_t offset = static_cast<off_t>(first + skip - 1) * static_cast<off_t>(recordLength_);
  while (at < out.size()) {
    ssize_t got = ::pread(fd_, out.data() + at, out.size() - at, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      core::ThrowHostError(errno, name_);
    }
    if (got == 0) break;  // past the end: zero bytes
    at += static_cast<size_t>(got);
    offset += got;
  }
  return out;
}

}  // namespace scripture
