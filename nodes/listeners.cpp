#include "nodes/listeners.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/platform/line_io.h"
#include "core/platform/switchboard.h"

namespace nodes {
namespace {

// Plain TCP whose callers speak telnet: the node's own modem does the telnet.
class TelnetListener : public Listener {
 public:
  explicit TelnetListener(const platform::ListenSpec& spec) : Listener(spec) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string portText = std::to_string(spec.port);
    const int rc = getaddrinfo(spec.host.c_str(), portText.c_str(), &hints, &found);
    if (rc != 0 || !found) throw std::runtime_error("LISTEN " + spec.host + ": " + gai_strerror(rc));
    int err = 0;
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
      const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) {
        err = errno;
        continue;
      }
      const int one = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, platform::kListenBacklog) == 0) {
        fd_ = fd;
      } else {
        err = errno;
        close(fd);
      }
    }
    freeaddrinfo(found);
    if (fd_ < 0)
      throw std::runtime_error("LISTEN telnet " + spec.host + ":" + portText + ": " + std::strerror(err));
  }
  ~TelnetListener() override {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const override { return fd_; }
  int Accept() override {
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return -1;
    // A caller's keys and their echo go a byte or two at a time.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
  }
  int port() const override { return platform::LocalPort(fd_); }

 private:
  int fd_ = -1;
};

}  // namespace

const std::vector<std::pair<std::string, ListenerMaker>>& ListenerKinds() {
  static const std::vector<std::pair<std::string, ListenerMaker>> kinds = {
      {"telnet", [](const platform::ListenSpec& s) { return std::make_unique<TelnetListener>(s); }},
  };
  return kinds;
}

std::unique_ptr<Listener> MakeListener(const platform::ListenSpec& spec) {
  for (const auto& [kind, make] : ListenerKinds())
    if (kind == spec.kind) return make(spec);
  std::string known;
  for (const auto& [kind, make] : ListenerKinds()) known += (known.empty() ? "" : ", ") + kind;
  throw std::runtime_error("LISTEN: no listener of kind '" + spec.kind + "' (known: " + known + ")");
}

}  // namespace nodes
