// Test doubles and helpers for the line tests: a scripted line behind a COM port,
// and a loopback TCP client for the emulated modem.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/clock.h"
#include "core/platform/line.h"

namespace line_test {

// A line whose modem status a test sets. Wait() moves the test clock on, so a wait
// for a status that never comes ends in its time-out at once.
class FakeLine : public platform::Line {
 public:
  explicit FakeLine(platform::TestClock* clock = nullptr) : clock_(clock) {}
  void Write(std::string_view bytes) override {
    written += bytes;
    if (onWrite) onWrite(bytes);
  }
  size_t Read(std::string& into) override {
    size_t n = input.size();
    into += input;
    input.clear();
    // The next piece arrives after this read.
    if (!later.empty()) {
      input = later.front();
      later.erase(later.begin());
    }
    return n;
  }
  size_t Available() override { return input.size(); }
  bool Carrier() override { return carrier; }
  bool Ring() override {
    if (ringUntil >= 0 && clock_) return clock_->Timer() < ringUntil;
    return ring;
  }
  void SetDtr(bool on) override { dtrLog.push_back(on); dtr = on; }
  void SetRts(bool on) override { rts = on; }
  void SetSpeed(long bps) override { speeds.push_back(bps); }
  bool Wait(double seconds) override {
    if (clock_) clock_->Advance(seconds);
    return !input.empty();
  }
  std::string SaveState() override { return "fake"; }

  std::string written, input;
  std::vector<std::string> later;
  bool carrier = false, ring = false, dtr = false, rts = false;
  double ringUntil = -1;  // with a clock: the ring indicator is on until then
  std::vector<bool> dtrLog;
  std::vector<long> speeds;
  std::function<void(std::string_view)> onWrite;

 private:
  platform::TestClock* clock_;
};

// A TCP client of the emulated modem on 127.0.0.1. With `receiveBuffer` its side of
// the connection holds no more than that (a slow link).
class Client {
 public:
  explicit Client(int port, int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Client() { Close(); }
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void Send(std::string_view bytes) { (void)!send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Reads until `want` has been seen, the peer closes, or `seconds` pass; a slow
  // reader takes `chunk` bytes at a time with `pause` seconds between.
  std::string ReadUntil(std::string_view want, double seconds = 3, size_t chunk = 4096, double pause = 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (!want.empty() && got.find(want) != std::string::npos) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      ssize_t n = recv(fd_, buf, std::min(chunk, sizeof buf), 0);
      if (n <= 0) {
        closedByPeer = true;
        break;
      }
      got.append(buf, static_cast<size_t>(n));
      if (pause > 0) usleep(static_cast<useconds_t>(pause * 1e6));
    }
    return got;
  }
  // True when the board closed the connection within `seconds`.
  bool WaitClosed(double seconds = 3) {
    ReadUntil({}, seconds);
    return closedByPeer;
  }
  std::string got;
  bool closedByPeer = false;

 private:
  int fd_ = -1;
};

// Polls `ready` (which drives the line) until it holds or `seconds` of real time pass.
inline bool Eventually(const std::function<bool()>& ready, double seconds = 3) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    usleep(10000);
  }
  return ready();
}

}  // namespace line_test
