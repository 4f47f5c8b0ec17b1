#include "core/platform/line_io.h"

#include <algorithm>

#include "core/platform/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void SetCloseOnExec(int fd, bool close) {
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0) return;
  fcntl(fd, F_SETFD, close ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC));
}

void SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

bool DescriptorOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) >= 0; }

bool Readable(int fd) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

bool PeerGone(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  int r = poll(&p, 1, 0);
  return r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace platform

namespace platform {

// For a line that cannot put the other descriptor into its own sleep: short
// sleeps on the line with a look at the other descriptor between them.
bool Line::WaitAlso(int otherFd, double seconds) {
  double left = seconds;
  do {
    if (Readable(otherFd)) return true;
    double step = std::min(left, 0.05);
    if (Wait(step)) return true;
    left -= step;
  } while (left > 0);
  return Readable(otherFd);
}

}  // namespace platform
