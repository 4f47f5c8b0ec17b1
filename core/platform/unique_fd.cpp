#include "core/platform/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

void UniqueFd::reset(int fd) noexcept {
  if (fd < 0) fd = -1;
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

int UniqueFd::Close() noexcept {
  if (fd_ < 0) return 0;
  const int fd = release();
  // After EINTR the descriptor is gone all the same on Linux: it is not closed again.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace platform
