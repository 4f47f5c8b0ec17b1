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
#include "core/platform/tcp_listen.h"

namespace nodes {
namespace {

// Plain TCP whose callers speak telnet: the node's own modem does the telnet.
class TelnetListener : public Listener {
 public:
  explicit TelnetListener(const platform::ListenSpec& way) : Listener(way) {
    platform::Listening l = platform::ListenTcp(way.host, way.port, platform::kListenBacklog, true);
    if (l.unresolved) throw std::runtime_error("LISTEN " + way.host + ": " + l.reason);
    if (!l.fd)
      throw std::runtime_error("LISTEN telnet " + way.host + ":" + std::to_string(way.port) + ": " + l.reason);
    fd_ = std::move(l.fd);
  }
  int fd() const override { return fd_.get(); }
  int Accept() override {
    const int fd = accept4(fd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return -1;
    // A caller's keys and their echo go a byte or two at a time.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
  }
  int port() const override { return platform::LocalPort(fd_.get()); }

 private:
  platform::UniqueFd fd_;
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
    fd_.reset(pair[0]);
    platform::UniqueFd gatewaysEnd(pair[1]);
    const std::string address = way.host + ":" + std::to_string(way.port);
    const std::string hand = std::to_string(pair[1]);
    pid_ = fork();
    if (pid_ == 0) {
      fcntl(pair[1], F_SETFD, 0);
      execl("./GATEWAY", "GATEWAY", way.kind.c_str(), address.c_str(), "--hand", hand.c_str(), "--parent",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    gatewaysEnd.reset();
    if (pid_ < 0) throw std::runtime_error("LISTEN " + way.kind + ": " + std::strerror(errno));
    // Its first word, within a bound: a gateway that cannot listen says so.
    pollfd p{fd_.get(), POLLIN, 0};
    char word[256] = {};
    const ssize_t n = poll(&p, 1, 10000) > 0 ? recv(fd_.get(), word, sizeof word - 1, 0) : -1;
    if (n > 1 && word[0] == 'P') {
      port_ = std::atoi(word + 1);
      return;
    }
    Stop();
    throw std::runtime_error("LISTEN " + way.kind + " " + address + ": " +
                             (n > 1 && word[0] == 'E' ? std::string(word + 1) : std::string("GATEWAY did not start")));
  }
  ~GatewayListener() override { Stop(); }
  int fd() const override { return fd_.get(); }
  int Accept() override {
    int caller = -1;
    const int got = platform::ReceiveDescriptor(fd_.get(), caller);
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
    fd_.reset();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  platform::UniqueFd fd_;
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
