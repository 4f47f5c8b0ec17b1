// Downloads through the real transfer programs over a loopback telnet line, with
// Debian's receivers on the caller's side behind a small telnet client.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/platform/stdio_line.h"
#include "files/tests/files_fixture.h"
#include "files/transfer_log.h"

namespace files_test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251;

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

// One megabyte holding every byte value, with the sequences a telnet line treats
// specially (CR NUL, CR LF, IAC IAC) and the transfer programs' own (CAN, XON).
std::string EveryByte() {
  std::string s;
  const std::string special = std::string("\r\0\r\n\xff\xff\x18\x11\x13\r", 10);
  for (int i = 0; s.size() < 1048576; ++i) {
    for (int b = 0; b < 256; ++b) s += char(b);
    s += special;
  }
  s.resize(1048576);
  return s;
}

// The caller: answers the board's questions, then runs `receiver` on a terminal of
// its own with the line's bytes, telnet taken out and put back.
struct Caller {
  Caller(int f, std::vector<std::string> r, std::string d) : fd(f), receiver(std::move(r)), dir(std::move(d)) {}
  int fd;
  std::vector<std::string> receiver;
  std::string dir;
  // Stops the receiver after this many bytes from the board (0: never), closing
  // the connection (hangUp) or sending Ctrl-X.
  size_t stopAfter = 0;
  bool hangUp = false;
  bool batch = false;  // protocols 8 and 9 go through the batch list
  std::string text;   // what the board said outside the transfer
  std::string during;  // every byte during the transfer (the board's last words may be among them)
  std::string after;   // and what it said after it
  int receiverStatus = -1;

  void Reply(unsigned char verb, unsigned char opt) {
    unsigned char r = verb == DO ? (opt == 0 ? WILL : WONT) : verb == WILL ? (opt == 0 ? DO : DONT) : 0;
    if (!r) return;
    unsigned char out[3] = {IAC, r, opt};
    (void)!write(fd, out, 3);
  }
  // Decodes what came from the board into `data`; keeps an unfinished command.
  void Decode(std::string& wire, std::string& data) {
    size_t i = 0;
    while (i < wire.size()) {
      unsigned char c = wire[i];
      if (c != IAC) {
        data += char(c);
        ++i;
        continue;
      }
      if (i + 1 >= wire.size()) break;
      unsigned char v = wire[i + 1];
      if (v == IAC) {
        data += char(IAC);
        i += 2;
      } else if (v >= WILL) {
        if (i + 2 >= wire.size()) break;
        Reply(v, wire[i + 2]);
        i += 3;
      } else {
        i += 2;
      }
    }
    wire.erase(0, i);
  }
  void SendKeys(std::string_view keys) { (void)!write(fd, keys.data(), keys.size()); }
  // Reads board text until `marker` (bounded).
  bool Await(const std::string& marker, std::string& wire, double seconds = 20, size_t from = 0) {
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (text.find(marker, from) == std::string::npos && Clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[8192];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      wire.append(buf, size_t(n));
      Decode(wire, text);
    }
    return text.find(marker, from) != std::string::npos;
  }

  // Answers the board up to the transfer; on anything unexpected hangs up, so the
  // board is never left waiting.
  void Run() {
    std::string wire;
    bool ok = Await("CR to skip it", wire);
    if (ok) SendKeys("\r");
    if (ok && batch) ok = Await("Batch Download file(s) now", wire);
    if (ok && batch) SendKeys("Y");
    if (ok) ok = Await("Log off after Transfer?", wire);
    if (ok) SendKeys("N");
    if (ok) ok = Await("Control X to abort\n\r", wire);
    if (!ok) {
      close(fd);
      fd = -1;
      return;
    }
    std::string early = text.substr(text.find("Control X to abort\n\r") + 20);
    text.resize(text.size() - early.size());
    Transfer(early, wire);
    const size_t before = text.size();
    if (fd >= 0 && during.find(" files, Transfer complete!") == std::string::npos &&
        during.find("Transfer aborted") == std::string::npos)
      Await("Transfer", wire, 20, before);
    after = during + text.substr(before);
  }

  void Transfer(std::string toReceiver, std::string& wire) {
    // The receiver's terminal, held open here too so its last bytes are not lost
    // when it exits.
    int master = -1, slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    openpty(&master, &slave, nullptr, &raw, nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      close(master);
      if (chdir(dir.c_str()) != 0) _exit(126);
      int null = open(getenv("RECV_LOG") ? getenv("RECV_LOG") : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(null, 2);
      std::vector<char*> args;
      for (auto& a : receiver) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    int st = 0;
    bool exited = false;
    size_t fromBoard = 0;
    std::string toBoard;
    bool done = false;
    auto until = Clock::now() + std::chrono::seconds(120);
    while (!done && Clock::now() < until) {
      if (!toReceiver.empty()) {
        ssize_t w = write(master, toReceiver.data(), toReceiver.size());
        if (w > 0) toReceiver.erase(0, size_t(w));
      }
      if (!toBoard.empty()) {
        ssize_t w = write(fd, toBoard.data(), toBoard.size());
        if (w > 0) toBoard.erase(0, size_t(w));
      }
      pollfd p[2] = {{fd, POLLIN, 0}, {master, POLLIN, 0}};
      poll(p, 2, 20);
      if (!exited && waitpid(pid, &st, WNOHANG) == pid) exited = true;
      // Gone, and nothing more to read once it had gone (its last bytes are the
      // answer the sender waits for).
      pollfd last{master, POLLIN, 0};
      if (exited && toBoard.empty() && poll(&last, 1, 0) == 0) done = true;
      char buf[65536];
      if (p[0].revents & POLLIN) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        fromBoard += size_t(n);
        wire.append(buf, size_t(n));
        std::string data;
        Decode(wire, data);
        toReceiver += data;
        during += data;
        if (stopAfter && fromBoard > stopAfter) {
          kill(pid, SIGKILL);
          if (hangUp) {
            close(fd);
            fd = -1;
          } else {
            SendKeys(std::string(8, '\x18') + std::string(8, '\b'));
          }
          break;
        }
      }
      if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) {
          for (ssize_t i = 0; i < n; ++i) {
            toBoard += buf[i];
            if (static_cast<unsigned char>(buf[i]) == IAC) toBoard += buf[i];
          }
        } else {
          done = true;
        }
      }
    }
    if (!toBoard.empty() && fd >= 0) (void)!write(fd, toBoard.data(), toBoard.size());
    if (!exited) waitpid(pid, &st, 0);
    receiverStatus = st;
    close(master);
    close(slave);
  }
};

struct RealBoard : FilesBoard {
  std::unique_ptr<platform::StdioLine> telnetLine;
  int callerFd = -1;
  testing_support::TempDir callerDir;
  RealBoard() {
    m.programs = nullptr;  // the board's own programs: HOST.DEF's defaults
    auto [board, caller] = LoopbackPair();
    platform::PortBackend b;
    b.kind = platform::PortBackend::kStdio;
    b.telnet = true;
    telnetLine = std::make_unique<platform::StdioLine>(b, board, board);
    m.callerLine = telnetLine.get();
    callerFd = caller;
    dir.Write("FILES/TEXTS/BIG.BIN", EveryByte());
  }
  ~RealBoard() {
    if (callerFd >= 0) close(callerFd);
  }
  core::HandOverTarget Download(Caller& c) {
    std::thread side([&] { c.Run(); });
    auto to = Run([](core::Module& m) {
      files::FileVisit v;
      files::Download(m, v, "C:\\FILES\\TEXTS\\BIG.BIN", "BIG.BIN");
    });
    side.join();
    if (c.fd < 0) callerFd = -1;
    return to;
  }
};

struct Receiver {
  int protocol;
  std::vector<std::string> argv;
  std::string name;  // as the receiver saves it
};

void PrintTo(const Receiver& r, std::ostream* os) { *os << r.argv[0]; }

class RealDownload : public testing::TestWithParam<Receiver> {};

TEST_P(RealDownload, ArrivesByteForByteAndIsCountedOnce) {
  RealBoard b;
  b.state.defaultProtocol() = int16_t(GetParam().protocol);
  b.state.userRecordNumber() = 1;
  Caller c(b.callerFd, GetParam().argv, b.callerDir.path().string());
  c.batch = GetParam().protocol >= 8;
  b.Download(c);
  EXPECT_THAT(c.after, testing::HasSubstr("You have Downloaded 1 files, Transfer complete!"));
  EXPECT_EQ(b.callerDir.Read(GetParam().name), EveryByte());
  EXPECT_EQ(b.User(1).downloadCount(), 1);
  std::string log = b.ReadFile("DOWNLOAD.LOG");
  ASSERT_EQ(log.size(), 160u);
  EXPECT_EQ(files::TransferLogRecord::FromBytes(log.substr(80)).fileLength, 1024u * 1024u);
}

INSTANTIATE_TEST_SUITE_P(Receivers, RealDownload,
                         testing::Values(Receiver{9, {"rz", "-b"}, "BIG.BIN"},
                                         Receiver{7, {"rx", "-c", "BIG.BIN"}, "BIG.BIN"},
                                         Receiver{3, {"kermit", "-i", "-q", "-r"}, "BIG.BIN"}),
                         [](const auto& info) {
                           return std::string(info.param.argv[0]);
                         });

TEST(RealDownloadAbort, CtrlXOrAHangUpCountsAndLogsNothing) {
  for (bool hangUp : {false, true}) {
    RealBoard b;
    b.state.defaultProtocol() = 9;
    Caller c(b.callerFd, {"rz", "-b"}, b.callerDir.path().string());
    c.batch = true;
    c.stopAfter = 200000;
    c.hangUp = hangUp;
    auto to = b.Download(c);
    EXPECT_EQ(b.User(1).downloadCount(), 0) << hangUp;
    EXPECT_EQ(b.ReadFile("DOWNLOAD.LOG"), "") << hangUp;
    if (hangUp) {
      EXPECT_EQ(to.file, "WBYE.OVL");
    } else {
      EXPECT_THAT(c.after, testing::HasSubstr("Transfer aborted"));
    }
  }
}

}  // namespace
}  // namespace files_test
