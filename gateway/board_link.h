// The board's side of a gateway: the caller's bytes handed to the board on a plain
// connection that speaks telnet, as a telnet client would, so the board's line
// learns the caller's terminal type and window size the way it does from any
// telnet caller, and the board's transfer programs reach the caller byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "core/platform/unique_fd.h"

struct telnet_t;
union telnet_event_t;

namespace gateway {

struct Terminal {
  std::string type;  // as the caller's terminal calls itself ("xterm-256color")
  int columns = 80;
  int rows = 24;
};

class BoardLink {
 public:
  // `fd` is connected to the board (a TCP connection to its telnet port, or a socket
  // the board's node manager passes on); the link owns it.
  BoardLink(int fd, Terminal terminal);
  ~BoardLink();
  BoardLink(const BoardLink&) = delete;
  BoardLink& operator=(const BoardLink&) = delete;

  int fd() const { return fd_.get(); }
  // The caller's bytes, to go to the board (escaped); queued in `toBoard`.
  void FromCaller(std::string_view bytes);
  // Bytes read from the board: the caller's part of them is appended to `toCaller`,
  // answers to the board's negotiation are queued in `toBoard`.
  void FromBoard(std::string_view bytes, std::string& toCaller);
  // The caller's window changed.
  void Resize(int columns, int rows);

  // What waits to be written to the board.
  std::string toBoard;

 private:
  static void OnEvent(telnet_t*, telnet_event_t* ev, void* self);
  void SendWindow();

  platform::UniqueFd fd_;
  Terminal terminal_;
  telnet_t* telnet_ = nullptr;
  std::string* toCaller_ = nullptr;
  bool boardBinary_ = false;  // the board sends binary: no CR NUL to undo
  bool lastCr_ = false;
  bool windowAgreed_ = false;
};

// A TCP connection to HOST:PORT (loopback as a rule), or -1 with errno set.
int ConnectTo(const std::string& host, int port);
// Reads what `fd` has now into `into`; false at its end or on an error.
bool ReadSome(int fd, std::string& into);
// Writes what `fd` takes now of `queue`, erasing it from the front; false on an error.
bool WriteSome(int fd, std::string& queue);

}  // namespace gateway
