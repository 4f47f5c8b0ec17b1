// The board's own line layer around a dialogue, for tests of what goes through the
// board's ports (the second line, the UART): the ports attached as every program of
// the board has them, the dialogue's scripted caller behind COM1 and open as
// channel 10, and a modem of the test's own behind COM2 for the second line.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/board_lines.h"
#include "core/platform/line.h"
#include "core/platform/ports.h"
#include "tests/support/dialogue.h"
#include "tests/support/modem_double.h"

namespace testing_support {

// A line the ports use while the test keeps it.
class LineOnLoan : public platform::Line {
 public:
  explicit LineOnLoan(platform::Line& line) : line_(line) {}
  void Write(std::string_view bytes) override { line_.Write(bytes); }
  size_t Pending() override { return line_.Pending(); }
  size_t Unread() override { return line_.Unread(); }
  void WaitToSend(int otherFd, double seconds) override { line_.WaitToSend(otherFd, seconds); }
  bool Flush(double seconds) override { return line_.Flush(seconds); }
  size_t Read(std::string& into) override { return line_.Read(into); }
  size_t Available() override { return line_.Available(); }
  bool Carrier() override { return line_.Carrier(); }
  bool Ring() override { return line_.Ring(); }
  void SetDtr(bool on) override { line_.SetDtr(on); }
  void SetRts(bool on) override { line_.SetRts(on); }
  void SetSpeed(long bitsPerSecond) override { line_.SetSpeed(bitsPerSecond); }
  bool Wait(double seconds) override { return line_.Wait(seconds); }
  bool WaitAlso(int otherFd, double seconds) override { return line_.WaitAlso(otherFd, seconds); }
  std::string SaveState() override { return line_.SaveState(); }
  platform::TelnetCodec* Telnet() override { return line_.Telnet(); }

 private:
  platform::Line& line_;
};

class DialoguePorts {
 public:
  explicit DialoguePorts(Dialogue& d) {
    core::DetachBoardLines();
    core::AttachBoardLines(d.m);
    platform::Ports& ports = core::BoardPorts();
    ports.SetPortLine(1, std::make_unique<LineOnLoan>(d.line));
    auto modem = std::make_unique<ModemDouble>(d.clock);
    second = modem.get();
    ports.SetPortLine(2, std::move(modem));
    ports.Open(platform::kCallerChannel, "COM1:2400,N,8,1");
    core::SyncChannels(d.m);
  }
  ~DialoguePorts() { core::DetachBoardLines(); }
  DialoguePorts(const DialoguePorts&) = delete;
  DialoguePorts& operator=(const DialoguePorts&) = delete;

  ModemDouble* second = nullptr;  // the second line's modem, owned by the ports
};

}  // namespace testing_support
