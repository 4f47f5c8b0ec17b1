/*
 * Small poll, fcntl and socket calls that line backends build on, together with the default
 * Line::WaitAlso. The readiness checks poll with a zero timeout, so they answer at once.
 * SendDescriptor and ReceiveDescriptor are two ends of one exchange over a Unix socket, and both
 * lay out their message through DescriptorMessage.
 */
#include "core/platform/line_io.h"

#include <algorithm>

#include "core/platform/line.h"

#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// A hang-up or error counts as readable too, so a waiting caller wakes and meets the end in its
// own read.
bool Readable(int fd) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

// POLLRDHUP also reports a peer that has shut down only its sending side; bytes it sent before
// that may still be unread.
bool PeerGone(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  int r = poll(&p, 1, 0);
  return r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

int LocalPort(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
  return 0;
}

namespace {

// One byte and room for one descriptor beside it.
struct DescriptorMessage {
  char tag = 0;
  // Aligned because the kernel's cmsghdr is read and written in place here.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  iovec iov{&tag, 1};
  msghdr msg{};
  DescriptorMessage() {
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
  }
  // A copy's msg would still point at the tag and control buffer of the object it was copied from.
  DescriptorMessage(const DescriptorMessage&) = delete;
};

}  // namespace

bool SendDescriptor(int socketFd, int fd, char tag) {
  DescriptorMessage m;
  m.tag = tag;
  msghdr& msg = m.msg;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
  // Only an interrupted call is tried again, at most 100 times; a full socket fails at once
  // because of MSG_DONTWAIT.
  for (int i = 0; i < 100; ++i) {
    const ssize_t w = sendmsg(socketFd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w == 1) return true;
    if (w < 0 && errno != EINTR) return false;
  }
  return false;
}

int ReceiveDescriptor(int socketFd, int& fd) {
  fd = -1;
  DescriptorMessage m;
  msghdr& msg = m.msg;
  ssize_t r;
  do {
    // The received descriptor is closed-on-exec from the start, leaving no moment in which an exec
    // could inherit it.
    r = recvmsg(socketFd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return 0;
  if (r < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
      std::memcpy(&fd, CMSG_DATA(c), sizeof(int));
    }
  }
  return 1;
}

}  // namespace platform

namespace platform {

// For a line that cannot put the other descriptor into its own sleep: short
// sleeps on the line with a look at the other descriptor between them.
bool Line::WaitAlso(int otherFd, double seconds) {
  double left = seconds;
  // The body runs at least once, so zero seconds still checks both sources. A wait of 0.12 sleeps
  // about 0.05, 0.05 and 0.02, and input on otherFd is noticed up to one step late.
  do {
    if (Readable(otherFd)) return true;
    double step = std::min(left, 0.05);
    if (Wait(step)) return true;
    left -= step;
  } while (left > 0);
  return Readable(otherFd);
}

}  // namespace platform
