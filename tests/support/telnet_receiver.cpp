#include "tests/support/telnet_receiver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, BINARY = 0;

}  // namespace

std::pair<int, int> LoopbackPair() {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int board = accept(listener, nullptr, nullptr);
  close(listener);
  return {board, caller};
}

void TelnetReceiver::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void TelnetReceiver::Reply(unsigned char verb, unsigned char opt) {
  unsigned char r = verb == DO ? (opt == BINARY ? WILL : WONT) : verb == WILL ? (opt == BINARY ? DO : DONT) : 0;
  if (!r) return;
  unsigned char out[3] = {IAC, r, opt};
  (void)!write(fd_, out, 3);
}

void TelnetReceiver::Decode(std::string& data) {
  size_t i = 0;
  while (i < wire_.size()) {
    unsigned char c = wire_[i];
    if (c != IAC) {
      data += char(c);
      ++i;
      continue;
    }
    if (i + 1 >= wire_.size()) break;
    unsigned char v = wire_[i + 1];
    if (v == IAC) {
      data += char(IAC);
      i += 2;
    } else if (v >= WILL) {
      if (i + 2 >= wire_.size()) break;
      Reply(v, wire_[i + 2]);
      i += 3;
    } else {
      i += 2;
    }
  }
  wire_.erase(0, i);
}

void TelnetReceiver::SendKeys(std::string_view keys) { (void)!write(fd_, keys.data(), keys.size()); }

bool TelnetReceiver::Await(const std::string& marker, double seconds, size_t from) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (fd_ >= 0 && text.find(marker, from) == std::string::npos && Clock::now() < until) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[8192];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    wire_.append(buf, size_t(n));
    Decode(text);
  }
  return text.find(marker, from) != std::string::npos;
}

int TelnetReceiver::Receive(const std::vector<std::string>& argv, const std::string& dir, std::string early,
                            size_t stopAfter, bool hangUp) {
  // The receiver's terminal, held open here too so that its last bytes (the
  // answer the sender waits for) are read even as it exits.
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    int err = open(getenv("RECEIVER_LOG") ? getenv("RECEIVER_LOG") : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(err, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  during.clear();
  std::string toReceiver = std::move(early), toBoard;
  size_t fromBoard = 0;
  int status = 0;
  bool exited = false, done = false;
  Clock::time_point exitedAt{}, lastFromReceiver = Clock::now();
  auto until = Clock::now() + std::chrono::seconds(120);
  while (!done && Clock::now() < until) {
    if (!toReceiver.empty()) {
      ssize_t w = write(master, toReceiver.data(), toReceiver.size());
      if (w > 0) toReceiver.erase(0, size_t(w));
    }
    if (!toBoard.empty()) {
      ssize_t w = write(fd_, toBoard.data(), toBoard.size());
      if (w > 0) toBoard.erase(0, size_t(w));
    }
    pollfd p[2] = {{fd_, short(toReceiver.size() < (1u << 20) ? POLLIN : 0), 0}, {master, POLLIN, 0}};
    if (!toBoard.empty()) p[0].events |= POLLOUT;
    if (!toReceiver.empty()) p[1].events |= POLLOUT;
    poll(p, 2, 20);
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      exitedAt = Clock::now();
    }
    // Gone, and quiet a moment since (a terminal hands the last bytes on late).
    pollfd last{master, POLLIN, 0};
    if (exited && toBoard.empty() && Clock::now() - lastFromReceiver > std::chrono::milliseconds(150) &&
        Clock::now() - exitedAt > std::chrono::milliseconds(150) && poll(&last, 1, 0) == 0)
      done = true;
    char buf[65536];
    if (p[0].revents & POLLIN) {
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      fromBoard += size_t(n);
      wire_.append(buf, size_t(n));
      std::string data;
      Decode(data);
      toReceiver += data;
      during += data;
      if (stopAfter && fromBoard > stopAfter) {
        kill(pid, SIGKILL);
        if (hangUp) {
          HangUp();
        } else {
          SendKeys(std::string(8, '\x18') + std::string(8, '\b'));
        }
        break;
      }
    }
    if (p[1].revents & POLLIN) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) lastFromReceiver = Clock::now();
      for (ssize_t i = 0; i < n; ++i) {
        toBoard += buf[i];
        if (static_cast<unsigned char>(buf[i]) == IAC) toBoard += buf[i];
      }
    }
  }
  if (!toBoard.empty() && fd_ >= 0) (void)!write(fd_, toBoard.data(), toBoard.size());
  if (!exited) waitpid(pid, &status, 0);
  close(master);
  close(slave);
  // The board's first words after the transfer may have come in before the
  // receiver was seen to end: they count as its text too.
  text += during;
  return status;
}

}  // namespace testing_support
