// TelnetReceiver: the caller's side of a file transfer in tests and benchmarks. A
// small telnet client on one end of a loopback connection: it agrees to binary,
// reads the board's text, types keys, and runs a real transfer program (rz, sz,
// kermit, ...) on a port of its own (a socket pair for lrzsz, a terminal for the
// others), relaying the line's bytes to it with the telnet commands taken out and
// 0xFF doubled on the way back, until the program has ended and its port with it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A connected pair of loopback TCP sockets: {board's end, caller's end}.
std::pair<int, int> LoopbackPair();

// Takes what the board sent on a telnet connection apart: the data to `data` (IAC
// IAC as one 0xFF), every WILL, WONT, DO and DONT to `answer`. `wire` holds the bytes
// as they came; an unfinished command stays in it for the next read.
void TakeTelnetData(std::string& wire, std::string& data,
                    const std::function<void(unsigned char verb, unsigned char option)>& answer);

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
  // already read past the last marker) until it exits; returns its wait status
  // (bounded: a program still running after two minutes is killed). With
  // `stopAfter` above 0 the receiver is killed after that many bytes, and the
  // caller then hangs up or sends Ctrl-X.
  int Receive(const std::vector<std::string>& argv, const std::string& dir, std::string early = {},
              size_t stopAfter = 0, bool hangUp = false);

  std::string text;    // the board's text (a transfer's bytes included, once it is over)
  std::string during;  // every byte the board sent during the last transfer
  // Seconds from the last byte the board sent while the program ran to the
  // program's end (a program waiting for closing bytes that never came shows here).
  double exitAfterLastByte = 0;
  std::chrono::steady_clock::time_point lastByte;  // when that last byte came
  // Above 0: a program that has had nothing from the board for this many seconds
  // is ended (a benchmark's receiver left waiting for closing bytes that were lost).
  double quietLimit = 0;

 private:
  void Reply(unsigned char verb, unsigned char opt);
  void Decode(std::string_view bytes, std::string& data);
  int fd_;
  std::string wire_;  // an unfinished telnet command
};

}  // namespace testing_support
