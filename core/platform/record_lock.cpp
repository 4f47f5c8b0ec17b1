#include "core/platform/record_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>

#include "core/base/board_error.h"
#include "core/platform/dos_files.h"

namespace platform {

RecordLock::RecordLock(const DosFiles& files, std::string_view dosName, uint64_t offset, uint64_t length,
                       double seconds, unsigned createMode, Where where) {
  const auto p = files.HostPath(dosName);
  fd_.reset(::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode_t(createMode)));
  if (!fd_) core::ThrowHostError(errno, p.string(), where);
  struct flock range{};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = off_t(offset);
  range.l_len = off_t(length);
  // A bounded wait, polled: the blocking form cannot be given a time-out, and a
  // holder that never lets go must not hang this caller too. The first pauses are
  // short, since most holders let go within a millisecond.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long pauseNs = 200'000;
  int err = 0;
  for (int round = 0; round < 1'000'000; ++round) {
    if (::fcntl(fd_.get(), F_OFD_SETLK, &range) == 0) return;
    err = errno;
    if (err != EAGAIN && err != EACCES && err != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    const timespec pause{0, pauseNs};
    ::nanosleep(&pause, nullptr);
    if (pauseNs < 20'000'000) pauseNs *= 2;
  }
  fd_.reset();
  if (err != EAGAIN && err != EACCES && err != EINTR) core::ThrowHostError(err, p.string(), where);
  throw core::BoardError(core::kPermissionDenied,
                         p.string() + ": locked by another node for more than " +
                             std::to_string(int(seconds)) + " seconds",
                         where);
}

RecordLock::~RecordLock() = default;  // closing the lock's own file lets go of it

RecordLock RecordLock::Record(const DosFiles& files, std::string_view dosName, size_t recordLength,
                              long record, double seconds, unsigned createMode, Where where) {
  const uint64_t at = uint64_t(record > 0 ? record - 1 : 0) * recordLength;
  return RecordLock(files, dosName, at, recordLength, seconds, createMode, where);
}

RecordLock RecordLock::Whole(const DosFiles& files, std::string_view dosName, double seconds,
                             unsigned createMode, Where where) {
  return RecordLock(files, dosName, 0, 0, seconds, createMode, where);
}

}  // namespace platform
