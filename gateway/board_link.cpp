/*
 * Speaks the client end of telnet for one board connection through libtelnet, with socket helpers
 * beside it. Caller bytes and negotiation answers both come out of libtelnet as send events and
 * collect in toBoard; board bytes pass through FromBoard and come back as data events for the
 * caller. BoardLink does no socket input or output itself: its user moves the bytes with ReadSome
 * and WriteSome.
 */
#include "gateway/board_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace gateway {
namespace {

// We tell the board our terminal and window, take binary both ways (transfers), and
// let the board echo and suppress go-ahead.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

BoardLink::BoardLink(int fd, Terminal terminal) : fd_(fd), terminal_(std::move(terminal)) {
  // libtelnet keeps this pointer and passes it back to OnEvent, so the link must not change its
  // address; the deleted copy operations see to that.
  telnet_ = telnet_init(kOptions, &BoardLink::OnEvent, 0, this);
  if (!telnet_) throw std::runtime_error("telnet: out of memory");
}

BoardLink::~BoardLink() {
  if (telnet_) telnet_free(telnet_);
}

void BoardLink::OnEvent(telnet_t*, telnet_event_t* ev, void* self) {
  auto* l = static_cast<BoardLink*>(self);
  switch (ev->type) {
    case TELNET_EV_SEND:
      l->toBoard.append(ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_DATA:
      // Data has a destination only while FromBoard is running.
      if (!l->toCaller_) break;
      for (size_t i = 0; i < ev->data.size; ++i) {
        // lastCr_ outlives the event, so a pair split between reads is still undone: "a\r" and
        // then "\0b" reaches the caller as "a\rb".
        const char b = ev->data.buffer[i];
        // Outside binary the board sends a bare carriage return as CR NUL.
        if (!l->boardBinary_ && l->lastCr_ && b == '\0') {
          l->lastCr_ = false;
          continue;
        }
        l->lastCr_ = b == '\r';
        *l->toCaller_ += b;
      }
      break;
    case TELNET_EV_TTYPE:
      if (ev->ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(l->telnet_, l->terminal_.type.c_str());
      break;
    case TELNET_EV_DO:
      if (ev->neg.telopt == TELNET_TELOPT_NAWS) {
        // The size is sent at once, and the flag lets later Resize calls send it again.
        l->windowAgreed_ = true;
        l->SendWindow();
      }
      break;
    case TELNET_EV_WILL:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) l->boardBinary_ = true;
      break;
    case TELNET_EV_WONT:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) l->boardBinary_ = false;
      break;
    default:
      break;
  }
}

void BoardLink::SendWindow() {
  // Each size travels as two bytes, high byte first, so it is held to 0..65535: 300 columns become
  // 1 and 44, and -1 becomes 0.
  const auto clamp = [](int v) { return static_cast<unsigned>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); };
  const unsigned c = clamp(terminal_.columns), r = clamp(terminal_.rows);
  const char size[4] = {char(c >> 8), char(c & 0xFF), char(r >> 8), char(r & 0xFF)};
  telnet_subnegotiation(telnet_, TELNET_TELOPT_NAWS, size, sizeof size);
}

void BoardLink::FromCaller(std::string_view bytes) { telnet_send(telnet_, bytes.data(), bytes.size()); }

void BoardLink::FromBoard(std::string_view bytes, std::string& toCaller) {
  toCaller_ = &toCaller;
  telnet_recv(telnet_, bytes.data(), bytes.size());
  // The string belongs to the caller of this method, so the pointer is dropped before it can
  // dangle.
  toCaller_ = nullptr;
}

void BoardLink::Resize(int columns, int rows) {
  terminal_.columns = columns;
  terminal_.rows = rows;
  // Before the board agrees, the size is only stored; the DO answer then sends the latest one.
  if (windowAgreed_) SendWindow();
}

int ConnectTo(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    // getaddrinfo reports failure by its own codes, so errno is set here for the caller.
    errno = EHOSTUNREACH;
    return -1;
  }
  platform::UniqueFd fd;
  // Addresses are tried in the order found until one connects; a failed socket is closed before
  // the next.
  for (addrinfo* a = found; a && !fd; a = a->ai_next) {
    fd.reset(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (fd && connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) fd.reset();
  }
  freeaddrinfo(found);
  if (fd) {
    const int on = 1;
    setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Set only after connect, which therefore waits for its result. ReadSome needs it: after a
    // full buffer it reads again, and would otherwise block.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  }
  return fd.release();
}

bool ReadSome(int fd, std::string& into) {
  char buf[16384];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, size_t(n));
      if (size_t(n) < sizeof buf) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // End or error; bytes read earlier in this call are already in `into` and still need handling.
    return false;
  }
}

bool WriteSome(int fd, std::string& queue) {
  while (!queue.empty()) {
    const ssize_t n = send(fd, queue.data(), queue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      queue.erase(0, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full socket is no error: the unsent rest stays queued in order for the next call.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
  return true;
}

}  // namespace gateway
