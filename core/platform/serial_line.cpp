#include "core/platform/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/base/board_error.h"
#include "core/platform/line_io.h"
#include "core/platform/line_state.h"

namespace platform {
namespace {

constexpr double kWriteStall = 60.0;
// The modem status lines cannot be waited on with poll; a wait looks at them this
// often, which costs nothing worth measuring.
constexpr double kStatusPoll = 0.1;

class HostLines : public ModemLines {
 public:
  int Get(int fd) override {
    int bits = 0;
    return ioctl(fd, TIOCMGET, &bits) == 0 ? bits : -1;
  }
  void Set(int fd, int bits, bool on) override { ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits); }
};

speed_t SpeedConstant(long bps) {
  switch (bps) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

}  // namespace

ModemLines& HostModemLines() {
  static HostLines lines;
  return lines;
}

SerialLine::SerialLine(const PortBackend& backend, ModemLines& lines)
    : BufferedLine(kWriteStall), backend_(backend), lines_(lines) {
  fd_.reset(open(backend_.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd_) {
    throw core::BoardError(core::kDeviceUnavailable, "serial " + backend_.device + ": " + std::strerror(errno));
  }
  Configure();
}

SerialLine::SerialLine(const PortBackend& backend, const StateReader& saved, ModemLines& lines)
    : BufferedLine(kWriteStall), backend_(backend), lines_(lines) {
  const int left = static_cast<int>(saved.Number("fd", -1));
  speed_ = static_cast<long>(saved.Number("speed", 2400));
  RestoreBuffers(saved);
  if (DescriptorOpen(left)) fd_.reset(left);
  if (!fd_) {
    fd_.reset(open(backend_.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd_) {
      throw core::BoardError(core::kDeviceUnavailable, "serial " + backend_.device + ": " + std::strerror(errno));
    }
    Configure();
  } else {
    SetCloseOnExec(fd_.get(), true);
  }
}

SerialLine::~SerialLine() = default;

void SerialLine::Configure() {
  termios t{};
  if (tcgetattr(fd_.get(), &t) != 0) {
    const int err = errno;
    fd_.reset();
    throw core::BoardError(core::kDeviceUnavailable, "serial " + backend_.device + ": " + std::strerror(err));
  }
  cfmakeraw(&t);
  // Modem status is read by the board itself; closing the port must not hang up.
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~HUPCL;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  speed_t s = SpeedConstant(speed_);
  if (s != B0) cfsetspeed(&t, s);
  tcsetattr(fd_.get(), TCSANOW, &t);
}

void SerialLine::SetSpeed(long bitsPerSecond) {
  speed_t s = SpeedConstant(bitsPerSecond);
  if (s == B0) return;
  speed_ = bitsPerSecond;
  termios t{};
  if (tcgetattr(fd_.get(), &t) == 0) {
    cfsetspeed(&t, s);
    tcsetattr(fd_.get(), TCSADRAIN, &t);
  }
}

void SerialLine::Pump() {
  // A port with no modem on it reads as nothing, never as the end; a modem that
  // takes nothing for the stall time has its queue dropped, the carrier says the rest.
  if (SendTo(fd_.get()) == Flow::kEnded) DropOutput();
  ReceiveFrom(fd_.get(), nullptr, false);
}

void SerialLine::Write(std::string_view bytes) {
  Queue(bytes, nullptr);
  if (SendTo(fd_.get()) == Flow::kEnded) DropOutput();
}

bool SerialLine::Carrier() {
  int bits = lines_.Get(fd_.get());
  return bits >= 0 && (bits & TIOCM_CD);
}

bool SerialLine::Ring() {
  int bits = lines_.Get(fd_.get());
  return bits >= 0 && (bits & TIOCM_RI);
}

void SerialLine::SetDtr(bool on) { lines_.Set(fd_.get(), TIOCM_DTR, on); }
void SerialLine::SetRts(bool on) { lines_.Set(fd_.get(), TIOCM_RTS, on); }

bool SerialLine::Wait(double seconds) {
  Pump();
  if (!input_.empty()) return true;
  double t = std::min(std::max(0.0, seconds), kStatusPoll);
  int ms = static_cast<int>(std::ceil(t * 1000));
  pollfd p{fd_.get(), static_cast<short>(POLLIN | SendEvents()), 0};
  // A device that reports a hang-up stays readable; sleep instead of spinning on it.
  if (poll(&p, 1, ms) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) poll(nullptr, 0, ms);
  Pump();
  return !input_.empty();
}

std::string SerialLine::SaveState() {
  SetCloseOnExec(fd_.get(), false);
  StateWriter w;
  w.Add("fd", fd_.get());
  w.Add("speed", static_cast<long long>(speed_));
  SaveBuffers(w);
  return w.text();
}

}  // namespace platform
