// SerialLine: a real serial port with a real modem on it, through termios. Carrier
// and ring come from the modem status lines, DTR and RTS are driven through the
// modem control ioctls, the speed follows the UART divisor.
#pragma once

#include <string>

#include "core/platform/buffered_line.h"
#include "core/platform/host_def.h"
#include "core/platform/unique_fd.h"

namespace platform {

class StateReader;

// The modem-line ioctls (TIOCMGET, TIOCMBIS, TIOCMBIC), the seam where tests stand
// in for a modem: pseudo-terminals have no modem lines.
class ModemLines {
 public:
  virtual ~ModemLines() = default;
  // TIOCM_* bits of `fd`, or -1.
  virtual int Get(int fd) = 0;
  virtual void Set(int fd, int bits, bool on) = 0;
};
ModemLines& HostModemLines();

class SerialLine : public BufferedLine {
 public:
  // Opens backend.device; core::BoardError when it cannot be opened as a serial port.
  explicit SerialLine(const PortBackend& backend, ModemLines& lines = HostModemLines());
  SerialLine(const PortBackend& backend, const StateReader& saved, ModemLines& lines = HostModemLines());
  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  void Write(std::string_view bytes) override;
  bool Carrier() override;
  bool Ring() override;
  void SetDtr(bool on) override;
  void SetRts(bool on) override;
  void SetSpeed(long bitsPerSecond) override;
  bool Wait(double seconds) override;
  std::string SaveState() override;
  int DataDescriptor() override { return fd_.get(); }

  long speed() const { return speed_; }

 private:
  void Configure();
  void Pump() override;
  int SendDescriptor() override { return fd_.get(); }

  PortBackend backend_;
  ModemLines& lines_;
  UniqueFd fd_;
  long speed_ = 2400;
};

}  // namespace platform
