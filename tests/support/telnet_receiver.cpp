/*
 * Plays the calling end of a telnet connection. Bytes from the board pass through Decode, which
 * takes out the commands and answers them through Reply; Await gathers the rest in text, while
 * Receive relays it to a child program and sends that program's output back with 0xFF doubled.
 * Await and Receive share wire_, so a command split between two reads is completed by whichever
 * reads next. HangUp sets fd_ to -1, which ends Await's loop.
 */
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

#include <cstdlib>
#include <cstring>

#include "core/platform/programs.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;
// The four verbs that carry an option byte are the highest values below IAC, so once IAC is ruled
// out, v >= WILL picks them out.
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, BINARY = 0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Appends `bytes` to `out` with every 0xFF doubled.
void Escape(const char* bytes, size_t n, std::string& out) {
  while (n > 0) {
    const void* iac = std::memchr(bytes, IAC, n);
    const size_t run = iac ? size_t(static_cast<const char*>(iac) - bytes) : n;
    out.append(bytes, run);
    if (!iac) return;
    // The run stops before the 0xFF, and run + 1 steps over it: 41 FF 42 becomes 41 FF FF 42.
    out.append("\xff\xff", 2);
    bytes += run + 1;
    n -= run + 1;
  }
}

}  // namespace

std::pair<int, int> LoopbackPair() {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 1);
  // The bind left the port at 0, so the system chose one; it is read back here for the connect.
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // One thread can do both ends: the connect completes against the listen queue before accept is
  // called.
  int board = accept(listener, nullptr, nullptr);
  close(listener);
  return {board, caller};
}

void TelnetReceiver::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void TelnetReceiver::Reply(unsigned char verb, unsigned char opt) {
  // Binary is agreed to in both directions and other options are refused. WONT and DONT give 0 and
  // get no reply, so the two ends cannot answer each other for ever.
  unsigned char r = verb == DO ? (opt == BINARY ? WILL : WONT) : verb == WILL ? (opt == BINARY ? DO : DONT) : 0;
  if (!r) return;
  unsigned char out[3] = {IAC, r, opt};
  (void)!write(fd_, out, 3);
}

void TelnetReceiver::Decode(std::string_view bytes, std::string& data) {
  // The short way is open only while no command is pending: after a read that ended in IAC, the
  // verb at the start of this one would pass for data.
  if (wire_.empty() && std::memchr(bytes.data(), IAC, bytes.size()) == nullptr) {
    data.append(bytes);
    return;
  }
  wire_.append(bytes);
  TakeTelnetData(wire_, data, [this](unsigned char verb, unsigned char opt) { Reply(verb, opt); });
}

void TakeTelnetData(std::string& wire, std::string& data,
                    const std::function<void(unsigned char verb, unsigned char option)>& answer) {
  size_t i = 0;
  while (i < wire.size()) {
    const void* iac = std::memchr(wire.data() + i, IAC, wire.size() - i);
    const size_t run = iac ? size_t(static_cast<const char*>(iac) - (wire.data() + i)) : wire.size() - i;
    data.append(wire, i, run);
    i += run;
    if (!iac) break;
    if (i + 1 >= wire.size()) break;
    unsigned char v = wire[i + 1];
    if (v == IAC) {
      data += char(IAC);
      i += 2;
    } else if (v >= WILL) {
      // The option byte has not come yet. i still points at the IAC, so the erase below keeps IAC
      // and verb for the next call.
      if (i + 2 >= wire.size()) break;
      answer(v, wire[i + 2]);
      i += 3;
    } else {
      i += 2;
    }
  }
  wire.erase(0, i);
}

void TelnetReceiver::SendKeys(std::string_view keys) { (void)!write(fd_, keys.data(), keys.size()); }

bool TelnetReceiver::Await(const std::string& marker, double seconds, size_t from) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (fd_ >= 0 && text.find(marker, from) == std::string::npos && Clock::now() < until) {
    pollfd p{fd_, POLLIN, 0};
    // Waits in steps of 50 ms, so the time limit is looked at even when the board is silent.
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[8192];
    ssize_t n = read(fd_, buf, sizeof buf);
    // The loop condition has just searched all of text, so at the end of the connection the marker
    // cannot be there.
    if (n <= 0) return false;
    Decode(std::string_view(buf, size_t(n)), text);
  }
  return text.find(marker, from) != std::string::npos;
}

int TelnetReceiver::Receive(const std::vector<std::string>& argv, const std::string& dir, std::string early,
                            size_t stopAfter, bool hangUp) {
  // The program's port, as the board gives its own programs: a socket pair for
  // lrzsz, a terminal for the others. Only the program holds its side, so the end
  // of the port is the end of what it wrote.
  const bool terminal = platform::NeedsTerminal(argv.front());
  int mine = -1, childs = -1;
  if (terminal) {
    // Raw mode keeps the terminal from echoing, translating line ends or acting on control
    // characters, any of which would spoil a binary transfer.
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&mine, &childs, nullptr, &raw, nullptr) != 0) return -1;
  } else {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return -1;
    mine = pair[0];
    childs = pair[1];
  }
  pid_t pid = fork();
  if (pid == 0) {
    // Only a session leader can take a controlling terminal, so this comes before TIOCSCTTY.
    setsid();
    if (terminal) ioctl(childs, TIOCSCTTY, 0);
    dup2(childs, 0);
    dup2(childs, 1);
    // Messages on standard error stay off the port, where they would mix with the transfer.
    int err = open(getenv("RECEIVER_LOG") ? getenv("RECEIVER_LOG") : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(err, 2);
    close(mine);
    // _exit leaves without running the exit handlers and buffer flushes copied from the parent.
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // While the parent held this end open, the port would never report its end.
  close(childs);
  // Neither side may block: a full queue one way would stop the relay the other way, and board and
  // program could wait on each other for ever.
  fcntl(mine, F_SETFL, fcntl(mine, F_GETFL) | O_NONBLOCK);
  const int lineFlags = fcntl(fd_, F_GETFL);
  fcntl(fd_, F_SETFL, lineFlags | O_NONBLOCK);

  during.clear();
  std::string toReceiver = std::move(early), toBoard;
  size_t sentToReceiver = 0, sentToBoard = 0;  // bytes of the queues already written
  size_t fromBoard = 0;
  int status = 0;
  bool exited = false, portEnded = false, lineGone = false;
  Clock::time_point exitedAt{}, lastFromBoard = Clock::now();
  const auto until = Clock::now() + std::chrono::seconds(120);
  std::string buf(1 << 18, '\0');
  while (Clock::now() < until) {
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      exitedAt = Clock::now();
      exitAfterLastByte = Seconds(exitedAt - lastFromBoard);
      lastByte = lastFromBoard;
    }
    // Before the first byte, the silence is counted from the start of the relay.
    if (!exited && quietLimit > 0 && Seconds(Clock::now() - lastFromBoard) > quietLimit) kill(pid, SIGTERM);
    // After the exit the port is still read to its end, for two seconds at most in case another
    // process holds it open, and what was read must have gone out to the board.
    if (exited && (portEnded || Clock::now() - exitedAt > std::chrono::seconds(2)) && sentToBoard == toBoard.size())
      break;
    // With 1 MiB waiting for the program the line is no longer read, so the board is slowed to the
    // program's pace.
    const bool wantBoard = toReceiver.size() - sentToReceiver < (1u << 20) && !lineGone;
    // poll skips a descriptor of -1; a closed one left in would report its hang-up at once and
    // make the loop spin.
    pollfd p[2] = {{lineGone ? -1 : fd_, short(wantBoard ? POLLIN : 0), 0}, {portEnded ? -1 : mine, POLLIN, 0}};
    if (sentToBoard < toBoard.size()) p[0].events |= POLLOUT;
    if (sentToReceiver < toReceiver.size()) p[1].events |= POLLOUT;
    poll(p, 2, 20);
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(fd_, buf.data(), buf.size());
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        lineGone = true;
        if (!exited) kill(pid, SIGHUP);
      } else if (n > 0) {
        fromBoard += size_t(n);
        // Bytes after the exit are the board's next text and must not shorten exitAfterLastByte.
        if (!exited) lastFromBoard = Clock::now();
        std::string data;
        Decode(std::string_view(buf.data(), size_t(n)), data);
        toReceiver += data;
        during += data;
        // Counts bytes as they came off the line, telnet commands included, and stops at the first
        // read that passes the limit, so somewhat more may have arrived.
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
    }
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(mine, buf.data(), buf.size());
      if (n > 0) {
        Escape(buf.data(), size_t(n), toBoard);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // A terminal whose other side is closed can report an error instead of a read of 0, so
        // both count as the end.
        portEnded = true;
      }
    }
    if (sentToReceiver < toReceiver.size() && !portEnded) {
      ssize_t w = write(mine, toReceiver.data() + sentToReceiver, toReceiver.size() - sentToReceiver);
      if (w > 0) sentToReceiver += size_t(w);
      if (sentToReceiver == toReceiver.size()) toReceiver.clear(), sentToReceiver = 0;
    }
    if (sentToBoard < toBoard.size() && !lineGone) {
      ssize_t w = write(fd_, toBoard.data() + sentToBoard, toBoard.size() - sentToBoard);
      if (w > 0) sentToBoard += size_t(w);
      if (w < 0 && errno != EAGAIN && errno != EINTR) lineGone = true;
    }
    // Emptying the queue when the line is gone also lets the exit test above succeed, as nothing
    // more can be sent.
    if (sentToBoard == toBoard.size() || lineGone) toBoard.clear(), sentToBoard = 0;
  }
  // Reached when the time ran out or stopAfter was passed; the wait reaps the child.
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    exitAfterLastByte = Seconds(Clock::now() - lastFromBoard);
    lastByte = lastFromBoard;
  }
  close(mine);
  // The caller gets its line back with the flags it had, unless HangUp has closed it.
  if (fd_ >= 0) fcntl(fd_, F_SETFL, lineFlags);
  // The board's first words after the transfer may have come in before the
  // receiver was seen to end: they count as its text too.
  text += during;
  return status;
}

}  // namespace testing_support
