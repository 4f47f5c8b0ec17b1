#include "core/platform/telnet_codec.h"

#include <libtelnet.h>

#include <cstring>
#include <stdexcept>

#include "core/platform/cp437_text.h"
#include "core/platform/line_state.h"

namespace platform {
namespace {

// What we agree to: echo and suppress-go-ahead on our side, suppress-go-ahead and
// binary on theirs (binary also on ours, for transfer programs), and the client's
// terminal type and window size. Anything else is refused by libtelnet's option table.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

// A command sequence longer than this is not one a client sends (the terminal type
// and the window size are short): the rest of it is thrown away up to its IAC SE. libtelnet itself would give up at 16 KB
// and pass the rest on as typed text.
constexpr size_t kLongestSequence = 4096;
constexpr unsigned char kIac = 255;
constexpr unsigned char kSe = 240;

// `last` completes IAC WONT BINARY or IAC DONT BINARY after `partial`.
bool RefusesBinary(const std::string& partial, char last) {
  if (last != TELNET_TELOPT_BINARY || partial.size() < 2) return false;
  unsigned char iac = static_cast<unsigned char>(partial[partial.size() - 2]);
  unsigned char verb = static_cast<unsigned char>(partial.back());
  return iac == TELNET_IAC && (verb == TELNET_WONT || verb == TELNET_DONT);
}

}  // namespace

TelnetCodec::TelnetCodec(bool raw) : raw_(raw) {
  if (!raw_) {
    telnet_ = telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this);
    if (!telnet_) throw std::runtime_error("telnet: out of memory");
  }
}

TelnetCodec::~TelnetCodec() {
  if (telnet_) telnet_free(telnet_);
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* ev, void* self) {
  auto* c = static_cast<TelnetCodec*>(self);
  switch (ev->type) {
    case TELNET_EV_SEND:
      if (c->wire_) c->wire_->append(ev->data.buffer, ev->data.size);
      return;
    case TELNET_EV_DATA:
      c->TakeData(ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_TTYPE:
      if (ev->ttype.cmd == TELNET_TTYPE_IS && ev->ttype.name) {
        c->terminalType_ = std::string(ev->ttype.name).substr(0, 40);
        c->terminalAnswered_ = true;
        c->utf8_ = IsUtf8TerminalType(c->terminalType_);
      }
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (ev->sub.telopt == TELNET_TELOPT_NAWS && ev->sub.size == 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(ev->sub.buffer);
        c->columns_ = b[0] << 8 | b[1];
        c->rows_ = b[2] << 8 | b[3];
      }
      break;
    case TELNET_EV_WILL:
      if (ev->neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(c->telnet_);
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) {
        c->peerBinary_ = true;
        ++c->binaryAnswers_;
      }
      break;
    case TELNET_EV_WONT:
      if (ev->neg.telopt == TELNET_TELOPT_TTYPE) c->terminalAnswered_ = true;
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) {
        c->peerBinary_ = false;
        ++c->binaryAnswers_;
      }
      break;
    case TELNET_EV_DO:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) {
        c->usBinary_ = true;
        ++c->binaryAnswers_;
      }
      break;
    case TELNET_EV_DONT:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) {
        c->usBinary_ = false;
        ++c->binaryAnswers_;
      }
      break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
      // A broken sequence from the client: libtelnet has already recovered (or
      // drops the rest); the call goes on.
      return;
    default:
      break;
  }
  c->eventSeen_ = true;
}

void TelnetCodec::TakeData(const char* bytes, size_t n) {
  if (!data_) return;
  if (peerBinary_) {
    data_->append(bytes, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    char b = bytes[i];
    if (lastCr_ && (b == '\0' || b == '\n')) {
      lastCr_ = false;
      continue;
    }
    lastCr_ = (b == '\r');
    *data_ += b;
  }
}

void TelnetCodec::Feed(const char* bytes, size_t n) {
  // Plain data outside a sequence goes through in one piece; otherwise byte by byte,
  // so that we know where an unfinished sequence begins.
  if (!discarding_ && partial_.empty() && std::memchr(bytes, TELNET_IAC, n) == nullptr) {
    telnet_recv(telnet_, bytes, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!discarding_ && partial_.empty() && !iacPending_) {
      // Between sequences: the data up to the next IAC in one piece.
      const void* iac = std::memchr(bytes + i, TELNET_IAC, n - i);
      const size_t run = iac ? size_t(static_cast<const char*>(iac) - (bytes + i)) : n - i;
      if (run > 0) {
        telnet_recv(telnet_, bytes + i, run);
        i += run - 1;
        continue;
      }
    }
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (discarding_) {
      Discard(b);
      continue;
    }
    eventSeen_ = false;
    telnet_recv(telnet_, bytes + i, 1);
    // IAC IAC inside a subnegotiation is a data byte; an odd IAC waits for its command.
    iacPending_ = b == kIac && !iacPending_;
    if (eventSeen_) {
      partial_.clear();
      iacPending_ = false;
    } else if (RefusesBinary(partial_, bytes[i])) {
      // libtelnet takes a refusal of our request without an event; a relay waiting
      // for the answer must still hear it.
      ++binaryAnswers_;
      partial_.clear();
      iacPending_ = false;
    } else {
      partial_ += bytes[i];
      if (partial_.size() >= kLongestSequence && !iacPending_) StartDiscarding();
    }
  }
}

void TelnetCodec::StartDiscarding() {
  // libtelnet is told the subnegotiation ends here (what it then reports of it is
  // ignored, as every subnegotiation is), and the rest never reaches it.
  const char end[] = {char(kIac), char(kSe)};
  std::string* data = data_;
  data_ = nullptr;
  telnet_recv(telnet_, end, sizeof end);
  data_ = data;
  partial_.clear();
  discarding_ = true;
  iacPending_ = false;
}

void TelnetCodec::Discard(unsigned char b) {
  if (iacPending_) {
    iacPending_ = false;
    if (b == kSe) discarding_ = false;
    return;
  }
  iacPending_ = b == kIac;
}

void TelnetCodec::Negotiate(std::string& wire) {
  if (raw_) return;
  wire_ = &wire;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
  wire_ = nullptr;
}

void TelnetCodec::RequestBinary(bool on, std::string& wire) {
  if (raw_) return;
  wire_ = &wire;
  telnet_negotiate(telnet_, on ? TELNET_WILL : TELNET_WONT, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, on ? TELNET_DO : TELNET_DONT, TELNET_TELOPT_BINARY);
  wire_ = nullptr;
}

void TelnetCodec::Receive(std::string_view bytes, std::string& data, std::string& wire) {
  if (raw_) {
    data.append(bytes);
    return;
  }
  data_ = &data;
  wire_ = &wire;
  Feed(bytes.data(), bytes.size());
  data_ = nullptr;
  wire_ = nullptr;
}

void TelnetCodec::Send(std::string_view bytes, std::string& wire) {
  if (raw_) {
    wire.append(bytes);
    return;
  }
  if (usBinary_) {
    // Binary: runs without 0xFF go as they are, each 0xFF doubled.
    while (!bytes.empty()) {
      const void* iac = std::memchr(bytes.data(), TELNET_IAC, bytes.size());
      const size_t run = iac ? size_t(static_cast<const char*>(iac) - bytes.data()) : bytes.size();
      wire.append(bytes.data(), run);
      if (!iac) break;
      wire.append("\xff\xff", 2);
      bytes.remove_prefix(run + 1);
    }
    return;
  }
  wire_ = &wire;
  // A carriage return not followed by a line feed goes out as CR NUL.
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
      telnet_send(telnet_, bytes.data() + start, i + 1 - start);
      telnet_send(telnet_, "\0", 1);
      start = i + 1;
    }
  }
  if (start < bytes.size()) telnet_send(telnet_, bytes.data() + start, bytes.size() - start);
  wire_ = nullptr;
}

void TelnetCodec::ReceiveText(std::string_view bytes, std::string& data, std::string& wire) {
  if (!utf8_) {
    Receive(bytes, data, wire);
    return;
  }
  std::string utf8;
  Receive(bytes, utf8, wire);
  decoder_.Decode(utf8, data);
}

void TelnetCodec::SendText(std::string_view bytes, std::string& wire) {
  if (!utf8_) {
    Send(bytes, wire);
    return;
  }
  std::string utf8;
  AppendCp437AsUtf8(bytes, utf8);
  Send(utf8, wire);
}

void TelnetCodec::Save(StateWriter& out, std::string_view prefix) const {
  std::string p(prefix);
  out.Add(p + "raw", raw_);
  out.Add(p + "partial", partial_);
  out.Add(p + "discarding", discarding_);
  out.Add(p + "iacPending", iacPending_);
  out.Add(p + "lastCr", lastCr_);
  out.Add(p + "peerBinary", peerBinary_);
  out.Add(p + "usBinary", usBinary_);
  out.Add(p + "terminalType", terminalType_);
  out.Add(p + "columns", columns_);
  out.Add(p + "rows", rows_);
  out.Add(p + "utf8", utf8_);
  out.Add(p + "utf8Partial", decoder_.partial());
}

void TelnetCodec::Restore(const StateReader& in, std::string_view prefix) {
  std::string p(prefix);
  lastCr_ = in.Flag(p + "lastCr");
  peerBinary_ = in.Flag(p + "peerBinary");
  usBinary_ = in.Flag(p + "usBinary");
  terminalType_ = in.Text(p + "terminalType");
  columns_ = int(in.Number(p + "columns"));
  rows_ = int(in.Number(p + "rows"));
  utf8_ = in.Flag(p + "utf8");
  decoder_.set_partial(in.Text(p + "utf8Partial"));
  std::string partial = in.Text(p + "partial");
  if (in.Flag(p + "discarding")) {
    discarding_ = true;
    iacPending_ = in.Flag(p + "iacPending");
    return;
  }
  if (!raw_ && !partial.empty()) {
    // Replay the unfinished sequence into the fresh state tracker; it completes with
    // the next bytes from the client. Answers it provokes are not due yet.
    std::string data, wire;
    Receive(partial, data, wire);
  }
}

}  // namespace platform
