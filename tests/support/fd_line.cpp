/*
 * Carries a call over a bare descriptor from one program to the next. The save hook writes the
 * descriptor's number as text, and the restore hook wraps that number in a new line. This relies
 * on the constructor, which keeps the descriptor open across exec.
 */
#include "tests/support/fd_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/module.h"

namespace testing_support {

FdLine::FdLine(int fd) : fd_(fd) {
  int flags = fcntl(fd_, F_GETFD);
  if (flags >= 0) fcntl(fd_, F_SETFD, flags & ~FD_CLOEXEC);
}

FdLine::~FdLine() = default;  // the descriptor is the call: it is never closed here

void FdLine::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the caller is gone; the carrier test sees it
    bytes.remove_prefix(size_t(n));
  }
}

size_t FdLine::Available() {
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) != 0) return 0;
  return n > 0 ? size_t(n) : 0;
}

// Asking for no more than is already waiting keeps the read from blocking.
size_t FdLine::Read(std::string& into) {
  size_t want = Available();
  if (want == 0) return 0;
  std::string buf(want, '\0');
  ssize_t n = read(fd_, buf.data(), want);
  if (n <= 0) return 0;
  into.append(buf.data(), size_t(n));
  return size_t(n);
}

// POLLRDHUP also catches a peer that shut down only its sending side; a failed poll counts as
// carrier present.
bool FdLine::Carrier() {
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  if (poll(&p, 1, 0) < 0) return true;
  return !(p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL));
}

// A hang-up ends the wait with true as well, so true does not promise bytes. 0.25 seconds becomes
// 250 ms.
bool FdLine::Wait(double seconds) {
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  int ms = seconds <= 0 ? 0 : seconds > 3600 ? 3600 * 1000 : int(seconds * 1000 + 0.5);
  return poll(&p, 1, ms) > 0;
}

std::string FdLine::SaveState() { return "fd=" + std::to_string(fd_); }

void InstallFdLineHooks() {
  core::LineHooks& hooks = core::InstalledLineHooks();
  hooks.saveLines = [](core::Module& m) {
    return m.callerLine ? m.callerLine->SaveState() : std::string();
  };
  hooks.restoreLines = [](core::Module& m, std::string_view state) {
    if (state.substr(0, 3) != "fd=") return;
    int fd = std::stoi(std::string(state.substr(3)));
    // The module owns the line; callerLine only points to it.
    m.ownedLines.push_back(std::make_unique<FdLine>(fd));
    m.callerLine = m.ownedLines.back().get();
  };
}

}  // namespace testing_support
