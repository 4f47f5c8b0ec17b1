#include "core/platform/buffered_line.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "core/platform/line_io.h"
#include "core/platform/line_state.h"
#include "core/platform/telnet_codec.h"

namespace platform {
namespace {

// A descriptor that is not a socket may be a blocking pipe or terminal shared with a
// front end: it is written only when poll says it takes bytes, and no more at once
// than a pipe takes without waiting.
constexpr size_t kPipeChunk = 4096;

bool Writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
}

}  // namespace

size_t BufferedLine::Unread() {
  size_t unread = Pending();
  int fd = SendDescriptor();
  // A socket's or a terminal's send queue (a pipe has none to tell).
  int queued = 0;
  if (fd >= 0 && ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) unread += static_cast<size_t>(queued);
  return unread;
}

size_t BufferedLine::Read(std::string& into) {
  Pump();
  size_t n = input_.size();
  into += input_;
  input_.clear();
  return n;
}

size_t BufferedLine::Available() {
  Pump();
  return input_.size();
}

BufferedLine::Flow BufferedLine::ReceiveFrom(int fd, TelnetCodec* telnet, bool endOfFileEnds) {
  if (fd < 0) return Flow::kEnded;
  char buf[65536];
  while (input_.size() < kInputLimit) {
    if (!Readable(fd)) return Flow::kOpen;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      std::string_view bytes(buf, static_cast<size_t>(n));
      if (telnet) {
        std::string wire;
        telnet->ReceiveText(bytes, input_, wire);
        if (!wire.empty()) Queue(wire, nullptr);
      } else {
        input_ += bytes;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Flow::kOpen;
    if (n == 0 && !endOfFileEnds) return Flow::kOpen;
    return Flow::kEnded;  // end of the connection, or it failed
  }
  return Flow::kOpen;  // full: the connection holds the rest until the board reads
}

void BufferedLine::Queue(std::string_view bytes, TelnetCodec* telnet) {
  if (bytes.empty()) return;
  if (Pending() == 0) {
    output_.clear();
    sent_ = 0;
    lastProgress_ = Steady::now();
  }
  if (telnet) {
    telnet->SendText(bytes, output_);
  } else {
    output_ += bytes;
  }
}

BufferedLine::Flow BufferedLine::SendTo(int fd) {
  if (Pending() == 0) return Flow::kOpen;
  if (fd < 0) return Flow::kEnded;
  while (Pending() > 0) {
    const char* at = output_.data() + sent_;
    ssize_t n = send(fd, at, Pending(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == ENOTSOCK) {
      if (!Writable(fd)) break;
      n = write(fd, at, std::min(Pending(), kPipeChunk));
    }
    if (n > 0) {
      sent_ += static_cast<size_t>(n);
      lastProgress_ = Steady::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return Flow::kEnded;
  }
  if (Pending() == 0) {
    output_.clear();
    sent_ = 0;
  } else if (sent_ > (1 << 16) && sent_ > output_.size() / 2) {
    // Keeps the queue from growing by what was sent long ago.
    output_.erase(0, sent_);
    sent_ = 0;
  }
  if (Pending() > 0 && std::chrono::duration<double>(Steady::now() - lastProgress_).count() >= stall_) {
    return Flow::kEnded;
  }
  return Flow::kOpen;
}

void BufferedLine::DropOutput() {
  output_.clear();
  sent_ = 0;
}

void BufferedLine::WaitToSend(int otherFd, double seconds) {
  Pump();
  int fd = SendDescriptor();
  if (Pending() == 0 || fd < 0) return;
  pollfd fds[2];
  nfds_t n = 0;
  fds[n++] = {fd, static_cast<short>(POLLOUT | POLLRDHUP), 0};
  if (otherFd >= 0) fds[n++] = {otherFd, POLLIN, 0};
  // Never past the moment a stalled peer counts as gone.
  double stallLeft = stall_ - std::chrono::duration<double>(Steady::now() - lastProgress_).count();
  double wait = std::max(0.0, std::min(seconds, stallLeft + 0.01));
  poll(fds, n, static_cast<int>(std::ceil(wait * 1000)));
  Pump();
}

bool BufferedLine::Flush(double seconds) {
  auto end = Steady::now() + std::chrono::duration<double>(seconds);
  for (int guard = 0; guard < 100000 && Pending() > 0; ++guard) {
    double left = std::chrono::duration<double>(end - Steady::now()).count();
    if (left <= 0) break;
    WaitToSend(-1, std::min(left, 0.5));
  }
  return Pending() == 0;
}

void BufferedLine::SaveBuffers(StateWriter& out) const {
  out.Add("input", input_);
  out.Add("output", std::string_view(output_).substr(sent_));
  out.Add("stalled", output_.size() > sent_ ? std::chrono::duration<double>(Steady::now() - lastProgress_).count() : 0.0);
}

void BufferedLine::RestoreBuffers(const StateReader& in) {
  input_ = in.Text("input");
  output_ = in.Text("output");
  sent_ = 0;
  double stalled = in.Real("stalled");
  if (!(stalled >= 0)) stalled = 0;
  stalled = std::min(stalled, stall_);
  lastProgress_ = Steady::now() - std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(stalled));
}

}  // namespace platform
