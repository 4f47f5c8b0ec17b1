// TelnetReceiver: the caller's side of a file transfer in tests and benchmarks. A
// small telnet client on one end of a loopback connection: it agrees to binary,
// reads the board's text, types keys, and runs a real receiving program (rz, rx,
// kermit, ...) on a terminal of its own, relaying the line's bytes to it with the
// telnet commands taken out and 0xFF doubled on the way back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A connected pair of loopback TCP sockets: {board's end, caller's end}.
std::pair<int, int> LoopbackPair();

class TelnetReceiver {
 public:
  explicit TelnetReceiver(int fd) : fd_(fd) {}

  int fd() const { return fd_; }
  // Hangs up (closes the connection).
  void HangUp();
  // Reads the board's text until `marker` appears at or after `from` (bounded).
  bool Await(const std::string& marker, double seconds = 20, size_t from = 0);
  void SendKeys(std::string_view keys);

  // Runs `argv` in `dir` with what the board sends from now on (and `early`, bytes
  // already read past the last marker) until it exits; returns its wait status.
  // With `stopAfter` above 0 the receiver is killed after that many bytes, and
  // the caller then hangs up or sends Ctrl-X.
  int Receive(const std::vector<std::string>& argv, const std::string& dir, std::string early = {},
              size_t stopAfter = 0, bool hangUp = false);

  std::string text;    // the board's text (a transfer's bytes included, once it is over)
  std::string during;  // every byte the board sent during the last transfer

 private:
  void Reply(unsigned char verb, unsigned char opt);
  void Decode(std::string& data);
  int fd_;
  std::string wire_;  // an unfinished telnet command
};

}  // namespace testing_support
