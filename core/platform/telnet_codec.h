// The telnet side of a caller's connection, through libtelnet: the board offers to
// echo and to suppress go-ahead, refuses options it does not support, takes CR NUL
// and CR LF from a client as one carriage return, escapes 0xFF both ways, and keeps
// a command sequence that arrives split across reads; an overlong subnegotiation is
// thrown away to its end. It asks for the client's terminal type and window size; a
// terminal of today that shows UTF-8 gets the board's code page 437 text translated
// (SendText, ReceiveText), while Send and Receive, a transfer program's, carry bytes
// as they are. In raw mode bytes pass as they are.
#pragma once

#include <string>
#include <string_view>

#include "core/platform/cp437_text.h"

struct telnet_t;
union telnet_event_t;

namespace platform {

class StateReader;
class StateWriter;

class TelnetCodec {
 public:
  explicit TelnetCodec(bool raw = false);
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  bool raw() const { return raw_; }
  // The server's opening offers (WILL ECHO, WILL SGA, DO SGA), appended to `wire`.
  void Negotiate(std::string& wire);
  // Bytes from the peer: the data in them is appended to `data`, answers to the
  // peer's negotiation are appended to `wire`.
  void Receive(std::string_view bytes, std::string& data, std::string& wire);
  // The board's bytes, encoded for the peer and appended to `wire`.
  void Send(std::string_view bytes, std::string& wire);

  // The board's text to and from the caller: as Send and Receive, with code page 437
  // translated to and from UTF-8 for a caller whose terminal shows UTF-8.
  void SendText(std::string_view bytes, std::string& wire);
  void ReceiveText(std::string_view bytes, std::string& data, std::string& wire);

  // What the client told of its terminal: its type ("" when it did not say) and its
  // window (0 when unknown).
  const std::string& terminalType() const { return terminalType_; }
  // The client has told its type, or refused to.
  bool terminalAnswered() const { return terminalAnswered_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The caller's terminal shows UTF-8 (from its type, or as the board was told).
  bool utf8() const { return utf8_; }
  void SetUtf8(bool on) { utf8_ = on; }

  // Asks the peer for binary transmission both ways (on) or for the NVT rules again
  // (off), appending the requests to `wire`; the answers come through Receive. A
  // request for what is already in force sends nothing.
  void RequestBinary(bool on, std::string& wire);
  bool peerBinary() const { return peerBinary_; }
  bool usBinary() const { return usBinary_; }
  // Answers (agreed or refused) to binary requests seen so far.
  int binaryAnswers() const { return binaryAnswers_; }

  // What the next program needs to go on decoding the same connection: the options
  // in force, a half-received command sequence and a pending carriage return.
  void Save(StateWriter& out, std::string_view prefix) const;
  void Restore(const StateReader& in, std::string_view prefix);

 private:
  static void OnEvent(telnet_t*, telnet_event_t* ev, void* self);
  void Feed(const char* bytes, size_t n);
  void TakeData(const char* bytes, size_t n);
  void StartDiscarding();
  void Discard(unsigned char b);

  bool raw_;
  telnet_t* telnet_ = nullptr;
  // Targets of the call in progress.
  std::string* data_ = nullptr;
  std::string* wire_ = nullptr;
  bool eventSeen_ = false;
  // Bytes of a command sequence not yet complete (replayed after a hand-over).
  std::string partial_;
  bool iacPending_ = false;  // the last byte was an IAC whose command is to come
  bool discarding_ = false;  // inside an overlong subnegotiation, up to its IAC SE
  bool lastCr_ = false;
  bool peerBinary_ = false;  // the peer sends binary: no end-of-line rules
  bool usBinary_ = false;    // we send binary
  int binaryAnswers_ = 0;
  std::string terminalType_;
  int columns_ = 0, rows_ = 0;
  bool utf8_ = false;
  bool terminalAnswered_ = false;
  Utf8Decoder decoder_;
};

}  // namespace platform
