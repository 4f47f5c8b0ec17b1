/*
 * Carries a caller over two inherited descriptors, one read and one written, using BufferedLine's
 * queues and a telnet codec. Pump sends, receives and sends again; Wait and Carrier run it first,
 * so their answers reflect the connection's present state. A reported end or a dropped DTR leads
 * to Hangup, after which pumping and writing do nothing. SaveState and the second constructor pass
 * descriptor numbers, buffers and codec state on to a later object.
 */
#include "core/platform/stdio_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>

#include "core/platform/line_io.h"
#include "core/platform/line_state.h"
#include "core/platform/telnet_codec.h"
#include "core/platform/unique_fd.h"

namespace platform {
namespace {

constexpr double kWriteStall = 60.0;

}  // namespace

StdioLine::StdioLine(const PortBackend& backend, int inFd, int outFd)
    : BufferedLine(kWriteStall),
      backend_(backend), inFd_(inFd), outFd_(outFd), telnet_(std::make_unique<TelnetCodec>(!backend.telnet)) {
  // A caller gone from a pipe must not end the board by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  termios t{};
  // Pipes and sockets have no terminal settings and skip this.
  if (isatty(inFd_) && tcgetattr(inFd_, &t) == 0) {
    // A terminal as the caller's line: keys as they are typed, no local echo.
    cfmakeraw(&t);
    tcsetattr(inFd_, TCSANOW, &t);
  }
  std::string wire;
  telnet_->Negotiate(wire);
  // These bytes are already in wire form, so they are queued without the codec that Write passes.
  Queue(wire, nullptr);
  if (SendTo(outFd_) == Flow::kEnded) Hangup();
}

StdioLine::StdioLine(const PortBackend& backend, const StateReader& saved)
    : BufferedLine(kWriteStall),
      backend_(backend),
      inFd_(static_cast<int>(saved.Number("in", 0))),
      outFd_(static_cast<int>(saved.Number("out", 1))),
      telnet_(std::make_unique<TelnetCodec>(!backend.telnet)) {
  std::signal(SIGPIPE, SIG_IGN);
  // A line saved as open starts closed if either descriptor did not survive. Nothing is negotiated
  // again; the codec's state is restored instead.
  open_ = saved.Flag("open", true) && DescriptorOpen(inFd_) && DescriptorOpen(outFd_);
  dtr_ = saved.Flag("dtr", true);
  RestoreBuffers(saved);
  telnet_->Restore(saved, "telnet.");
}

StdioLine::~StdioLine() = default;

void StdioLine::Hangup() {
  if (!open_) return;
  // Cleared first, so a second call returns at once and the /dev/null swap happens once.
  open_ = false;
  DropOutput();
  // The descriptors stay taken (by /dev/null) so that nothing else lands on 0 and 1.
  UniqueFd null(open("/dev/null", O_RDWR));
  if (null) {
    dup2(null.get(), inFd_);
    dup2(null.get(), outFd_);
    // open takes the lowest free number, so if descriptor 0 was already closed, `null` may be 0
    // itself; without the release it would be closed again on return.
    if (null.get() == inFd_ || null.get() == outFd_) (void)null.release();  // it is one of them now
  }
}

void StdioLine::Pump() {
  if (!open_) return;
  // The second send takes out whatever was queued while receiving.
  if (SendTo(outFd_) == Flow::kEnded || ReceiveFrom(inFd_, telnet_.get()) == Flow::kEnded ||
      SendTo(outFd_) == Flow::kEnded) {
    Hangup();  // the caller is gone
  }
}

void StdioLine::Write(std::string_view bytes) {
  if (!open_ || bytes.empty()) return;
  Queue(bytes, telnet_.get());
  if (SendTo(outFd_) == Flow::kEnded) Hangup();
}

bool StdioLine::Carrier() {
  Pump();
  return open_;
}

void StdioLine::SetDtr(bool on) {
  // Queued output gets its chance only when DTR goes from on to off. Raising DTR again does not
  // reopen the line.
  if (dtr_ && !on && open_) Flush(kHangUpFlushSeconds);
  if (dtr_ && !on) Hangup();
  dtr_ = on;
}

bool StdioLine::Wait(double seconds) { return WaitAlso(-1, seconds); }

bool StdioLine::WaitAlso(int otherFd, double seconds) {
  Pump();
  if (!input_.empty()) return true;
  // Rounded up so that a wait of 0.0004 seconds becomes 1 ms, not a poll that returns at once.
  int ms = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000));
  pollfd fds[3];
  nfds_t n = 0;
  if (otherFd >= 0) fds[n++] = {otherFd, POLLIN, 0};
  if (open_) fds[n++] = {inFd_, POLLIN, 0};
  // Asked for only with output pending, since an idle writable descriptor would end every wait
  // immediately.
  if (open_ && Pending() > 0) fds[n++] = {outFd_, POLLOUT, 0};
  poll(fds, n, ms);
  Pump();
  // poll's own result is not used: after a time-out or a signal, the input buffer and `otherFd`
  // decide.
  return !input_.empty() || Readable(otherFd);
}

std::string StdioLine::SaveState() {
  // The keys must match those the restoring constructor reads; the prefix keeps the codec's apart
  // from the line's.
  StateWriter w;
  w.Add("in", inFd_);
  w.Add("out", outFd_);
  w.Add("open", open_);
  w.Add("dtr", dtr_);
  SaveBuffers(w);
  telnet_->Save(w, "telnet.");
  return w.text();
}

}  // namespace platform
