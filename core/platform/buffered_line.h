// BufferedLine: the byte side every line backend shares. What the peer sends is read
// as it arrives (through the telnet layer where the line speaks telnet) and held
// until the board takes it; what the board writes is queued and sent as fast as the
// peer takes it, so that no write holds the board up: the board waits for room only
// where it chooses to (WaitToSend), and goes on watching the sysop's keyboard and the
// carrier meanwhile. A peer that takes nothing of a waiting queue for the stall time
// is gone: the backend hangs up, as the board always did with a caller who stopped
// reading.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/platform/line.h"

namespace platform {

class StateReader;
class StateWriter;
class TelnetCodec;

// The caller's bytes held before reading stops and the connection holds the rest.
inline constexpr size_t kInputLimit = 1 << 20;
// How long a hang-up waits for what is still queued to reach a caller who reads.
inline constexpr double kHangUpFlushSeconds = 2.0;

class BufferedLine : public Line {
 public:
  size_t Read(std::string& into) override;
  size_t Available() override;
  size_t Pending() override { return output_.size() - sent_; }
  size_t Unread() override;
  void WaitToSend(int otherFd, double seconds) override;
  bool Flush(double seconds) override;

 protected:
  explicit BufferedLine(double stallSeconds) : stall_(stallSeconds) {}

  // The backend's look at its descriptors and status (reads, sends, hang-ups).
  virtual void Pump() = 0;
  // Where the queue goes, -1 while there is no connection.
  virtual int SendDescriptor() = 0;

  enum class Flow { kOpen, kEnded };
  // Reads what `fd` has now into the input (up to kInputLimit), through `telnet`
  // when given; its answers are queued to go out. kEnded at the end of the input or
  // an error; with `endOfFileEnds` false (a serial port) a read of nothing is only
  // nothing for now.
  Flow ReceiveFrom(int fd, TelnetCodec* telnet, bool endOfFileEnds = true);
  // Queues `bytes`, escaped by `telnet` when given, and sends what the peer takes now.
  void Queue(std::string_view bytes, TelnetCodec* telnet);
  // Sends what `fd` takes now of the queue. kEnded when the peer is gone, or has taken
  // nothing of a waiting queue for the stall time.
  Flow SendTo(int fd);
  // The connection has ended: what was not sent is lost, as in a modem's buffer.
  void DropOutput();
  // The poll events to wait for on the sending descriptor besides input.
  short SendEvents() { return Pending() > 0 ? POLLOUT : 0; }

  void SaveBuffers(StateWriter& out) const;
  void RestoreBuffers(const StateReader& in);

  // What the board has to read: the peer's bytes (and a modem's replies).
  std::string input_;

 private:
  using Steady = std::chrono::steady_clock;

  double stall_;
  std::string output_;
  size_t sent_ = 0;  // bytes at the front of output_ already sent
  Steady::time_point lastProgress_{};
};

}  // namespace platform
