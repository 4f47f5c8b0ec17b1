// Zmodem to a caller on loopback, two ways in one run: through the board (sz run by
// the board's program runner on a telnet line, as a download runs it) and bare (sz
// on a pseudo-terminal behind a plain TCP relay that only doubles 0xFF). The caller
// is the same telnet client with Debian's rz behind it. Reported: the seconds and
// MB/s of each, and the board's time over the bare time (the relay's cost; 1.0 is a
// relay that costs nothing). A transfer's time runs from the start until the last
// byte the sender wrote has reached the caller's rz; how long rz then waited before
// it ended is reported beside it (sz on a terminal throws its own closing "OO" away
// as it ends, and rz waits for it in vain: that wait is cut at two seconds here).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/platform/programs.h"
#include "core/platform/stdio_line.h"
#include "tests/support/temp_dir.h"
#include "tests/support/telnet_receiver.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned char IAC = 255;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The bare way: `argv` on a pseudo-terminal of its own, relayed to `line` (a TCP
// socket) with 0xFF doubled towards the caller and IAC IAC taken as one 0xFF back,
// until the program has ended and what it wrote has gone out. True when it exited 0.
bool RunBehindPlainRelay(const std::vector<std::string>& argv, int line) {
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close_range(3, ~0U, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(slave);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const int lineFlags = fcntl(line, F_GETFL);
  fcntl(line, F_SETFL, lineFlags | O_NONBLOCK);
  std::string toLine, toProgram, buf(1 << 18, '\0');
  size_t lineSent = 0, programSent = 0;
  bool iac = false, ended = false;
  const Clock::time_point start = Clock::now();
  while (!(ended && lineSent == toLine.size()) && Since(start) < 300) {
    pollfd p[2] = {{line, short(POLLIN | (lineSent < toLine.size() ? POLLOUT : 0)), 0},
                   {ended ? -1 : master, short(POLLIN | (programSent < toProgram.size() ? POLLOUT : 0)), 0}};
    poll(p, 2, 100);
    // A terminal hands over a few kilobytes a read: read on while there is more.
    for (int round = 0; round < 64 && (p[1].revents & (POLLIN | POLLHUP | POLLERR)) && !ended; ++round) {
      ssize_t n = read(master, buf.data(), buf.size());
      if (n < 0 && errno == EAGAIN) break;
      if (n > 0) {
        for (const char* b = buf.data(); n > 0;) {
          const void* at = std::memchr(b, IAC, size_t(n));
          const size_t run = at ? size_t(static_cast<const char*>(at) - b) : size_t(n);
          toLine.append(b, run);
          if (!at) break;
          toLine.append("\xff\xff", 2);
          b += run + 1;
          n -= ssize_t(run + 1);
        }
      } else if (n == 0 || errno != EAGAIN) {
        ended = true;  // every holder of the terminal has gone
      }
    }
    if (p[0].revents & POLLIN) {
      ssize_t n = read(line, buf.data(), buf.size());
      for (ssize_t i = 0; i < n; ++i) {
        const bool isIac = static_cast<unsigned char>(buf[size_t(i)]) == IAC;
        if (isIac && !iac) {
          iac = true;
          continue;
        }
        iac = false;
        toProgram += buf[size_t(i)];
      }
    }
    if (lineSent < toLine.size()) {
      ssize_t w = write(line, toLine.data() + lineSent, toLine.size() - lineSent);
      if (w > 0) lineSent += size_t(w);
      if (lineSent == toLine.size()) toLine.clear(), lineSent = 0;
    }
    if (!ended && programSent < toProgram.size()) {
      ssize_t w = write(master, toProgram.data() + programSent, toProgram.size() - programSent);
      if (w > 0) programSent += size_t(w);
      if (programSent == toProgram.size()) toProgram.clear(), programSent = 0;
    }
  }
  close(master);
  fcntl(line, F_SETFL, lineFlags);
  int status = 0;
  if (!ended) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Transfer {
  double seconds = 0;
  double receiverLingered = 0;  // the receiver's wait after the sender's last byte
  bool ok = false;
};

// One Zmodem transfer of `file` into `into`, the sending side run by `send` on the
// board's end of a fresh loopback connection.
template <class Send>
Transfer Zmodem(const std::filesystem::path& file, const std::filesystem::path& into, Send send) {
  std::filesystem::remove(into / file.filename());
  auto [board, caller] = testing_support::LoopbackPair();
  testing_support::TelnetReceiver receiver(caller);
  Transfer t;
  const Clock::time_point start = Clock::now();
  bool sent = false;
  std::thread sender([&] { sent = send(board); });
  // rz's vain wait for a lost "OO" is cut short at two seconds (it has the whole
  // file by then); it would otherwise wait thirty.
  receiver.quietLimit = 2;
  int status = receiver.Receive({"rz", "-b"}, into.string());
  t.seconds = std::chrono::duration<double>(receiver.lastByte - start).count();
  t.receiverLingered = receiver.exitAfterLastByte;
  sender.join();  // the board lets the caller's line settle before it is done
  receiver.HangUp();
  close(board);
  std::error_code ec;
  t.ok = sent && (t.receiverLingered > receiver.quietLimit || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) &&
         std::filesystem::file_size(into / file.filename(), ec) == std::filesystem::file_size(file);
  return t;
}

void BM_ZmodemBoardAgainstBareSz(benchmark::State& state) {
  const size_t size = size_t(state.range(0)) << 20;
  testing_support::TempDir dir;
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  const auto file = dir.Write("SEND/BIG.BIN", bytes);
  const auto into = dir.path() / "RECV";
  std::filesystem::create_directories(into);
  platform::Programs programs({});
  platform::PortBackend telnet;
  telnet.kind = platform::PortBackend::kStdio;
  telnet.telnet = true;
  const std::vector<std::string> sz = {"sz", "-b", file.string()};
  double board = 0, bare = 0, boardLinger = 0, bareLinger = 0;
  for (auto _ : state) {
    Transfer viaBoard = Zmodem(file, into, [&](int fd) {
      platform::StdioLine line(telnet, fd, fd);
      return programs.Run(sz, &line, {}).ok();
    });
    Transfer viaRelay = Zmodem(file, into, [&](int fd) { return RunBehindPlainRelay(sz, fd); });
    if (!viaBoard.ok || !viaRelay.ok) {
      state.SkipWithError(viaBoard.ok ? "the bare transfer did not complete" : "the board's transfer did not complete");
      break;
    }
    state.SetIterationTime(viaBoard.seconds);
    board += viaBoard.seconds;
    bare += viaRelay.seconds;
    boardLinger = std::max(boardLinger, viaBoard.receiverLingered);
    bareLinger = std::max(bareLinger, viaRelay.receiverLingered);
  }
  const double n = double(state.iterations());
  if (n == 0 || board == 0 || bare == 0) return;
  const double mb = double(size) / 1e6;
  state.counters["board_s"] = board / n;
  state.counters["bare_s"] = bare / n;
  state.counters["board_MBps"] = mb * n / board;
  state.counters["bare_MBps"] = mb * n / bare;
  state.counters["ratio"] = board / bare;
  state.counters["rz_wait_board_s"] = boardLinger;
  state.counters["rz_wait_bare_s"] = bareLinger;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_ZmodemBoardAgainstBareSz)->Arg(16)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ZmodemBoardAgainstBareSz)->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
