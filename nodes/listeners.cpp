#include "nodes/listeners.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/platform/line_io.h"
#include "core/platform/switchboard.h"

namespace nodes {
namespace {

// Plain TCP whose callers speak telnet: the node's own modem does the telnet.
class TelnetListener : public Listener {
 public:
  explicit TelnetListener(const platform::ListenSpec& way) : Listener(way) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string portText = std::to_string(way.port);
    const int rc = getaddrinfo(way.host.c_str(), portText.c_str(), &hints, &found);
    if (rc != 0 || !found) throw std::runtime_error("LISTEN " + way.host + ": " + gai_strerror(rc));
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
      throw std::runtime_error("LISTEN telnet " + way.host + ":" + portText + ": " + std::strerror(err));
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

// Callers who do not speak telnet (SSH, a web page): the board's GATEWAY program
// answers them, and passes each caller on as a connection that speaks telnet over
// the socket it shares with us. It first tells the port it listens on ('P' and the
// port as text), or why it cannot ('E' and the reason).
class GatewayListener : public Listener {
 public:
  explicit GatewayListener(const platform::ListenSpec& way) : Listener(way) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
      throw std::runtime_error("LISTEN " + way.kind + ": " + std::strerror(errno));
    fd_ = pair[0];
    const std::string address = way.host + ":" + std::to_string(way.port);
    const std::string hand = std::to_string(pair[1]);
    pid_ = fork();
    if (pid_ == 0) {
      fcntl(pair[1], F_SETFD, 0);
      execl("./GATEWAY", "GATEWAY", way.kind.c_str(), address.c_str(), "--hand", hand.c_str(), "--parent",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pair[1]);
    if (pid_ < 0) throw std::runtime_error("LISTEN " + way.kind + ": " + std::strerror(errno));
    // Its first word, within a bound: a gateway that cannot listen says so.
    pollfd p{fd_, POLLIN, 0};
    char word[256] = {};
    const ssize_t n = poll(&p, 1, 10000) > 0 ? recv(fd_, word, sizeof word - 1, 0) : -1;
    if (n > 1 && word[0] == 'P') {
      port_ = std::atoi(word + 1);
      return;
    }
    Stop();
    throw std::runtime_error("LISTEN " + way.kind + " " + address + ": " +
                             (n > 1 && word[0] == 'E' ? std::string(word + 1) : std::string("GATEWAY did not start")));
  }
  ~GatewayListener() override { Stop(); }
  int fd() const override { return fd_; }
  int Accept() override {
    int caller = -1;
    const int got = platform::ReceiveDescriptor(fd_, caller);
    if (got == 0) {
      // The gateway has ended: this way in is closed (and not waited on again).
      std::fprintf(stderr, "LISTEN %s: GATEWAY ended\n", way().kind.c_str());
      Stop();
    }
    return got == 1 ? caller : -1;
  }
  int port() const override { return port_; }
  void ChildReaped(pid_t pid) override {
    if (pid == pid_) pid_ = -1;
  }

 private:
  void Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  int fd_ = -1;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace

const std::vector<std::pair<std::string, ListenerMaker>>& ListenerKinds() {
  static const std::vector<std::pair<std::string, ListenerMaker>> kinds = {
      {"telnet", [](const platform::ListenSpec& s) { return std::make_unique<TelnetListener>(s); }},
      {"ssh", [](const platform::ListenSpec& s) { return std::make_unique<GatewayListener>(s); }},
      {"web", [](const platform::ListenSpec& s) { return std::make_unique<GatewayListener>(s); }},
  };
  return kinds;
}

std::unique_ptr<Listener> MakeListener(const platform::ListenSpec& way) {
  for (const auto& [kind, make] : ListenerKinds())
    if (kind == way.kind) return make(way);
  std::string known;
  for (const auto& [kind, make] : ListenerKinds()) known += (known.empty() ? "" : ", ") + kind;
  throw std::runtime_error("LISTEN: no listener of kind '" + way.kind + "' (known: " + known + ")");
}

}  // namespace nodes
