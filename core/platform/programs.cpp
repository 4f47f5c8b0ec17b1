#include "core/platform/programs.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>

#include "core/platform/line.h"
#include "core/platform/telnet_codec.h"
#include "core/platform/unique_fd.h"

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;

// After the child has gone, a grandchild may still hold its port: what comes within
// this long is relayed, and then the run is over.
constexpr double kExitGrace = 2.0;
// A child that has closed its port is given this long to end before it is ended.
constexpr double kCloseGrace = 5.0;
// How long the board's own output may take to reach the caller before a program
// takes the line over.
constexpr double kFlushSeconds = 60;
// Bytes waiting for one side before the relay stops taking more from the other, and
// the most taken from the child in one read.
constexpr size_t kHighWater = size_t(1) << 20;
constexpr size_t kReadSize = size_t(1) << 18;

// Keys compared in upper case with single blanks between their words.
std::string MapKey(std::string_view key) {
  std::string out;
  std::istringstream in{std::string(key)};
  for (std::string w; in >> w;) {
    if (!out.empty()) out += ' ';
    for (char c : w) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

double SecondsSince(Steady::time_point t) {
  return std::chrono::duration<double>(Steady::now() - t).count();
}

// A descriptor switched to non-blocking for the relay and back afterwards.
class NonBlocking {
 public:
  explicit NonBlocking(int fd) : fd_(fd), flags_(fd >= 0 ? fcntl(fd, F_GETFL) : -1) {
    if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  ~NonBlocking() {
    if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int flags_;
};

// Bytes waiting to go out, taken from the front without moving the rest each time.
class ByteQueue {
 public:
  bool empty() const { return head_ == bytes_.size(); }
  size_t size() const { return bytes_.size() - head_; }
  const char* data() const { return bytes_.data() + head_; }
  // Where new bytes are appended.
  std::string& back() { return bytes_; }
  void Consume(size_t n) {
    head_ += n;
    if (head_ >= bytes_.size()) {
      clear();
    } else if (head_ >= kCompactAt && head_ >= bytes_.size() / 2) {
      bytes_.erase(0, head_);  // at most once per half the queue: linear overall
      head_ = 0;
    }
  }
  void clear() {
    bytes_.clear();
    head_ = 0;
  }

 private:
  static constexpr size_t kCompactAt = size_t(1) << 16;
  std::string bytes_;
  size_t head_ = 0;
};

// The child's side of the fork: a session of its own, its port as standard input
// and output (a terminal also as its controlling terminal), errors to nowhere,
// nothing else of the board's open. Reports a failed exec's errno on `report`.
[[noreturn]] void StartChild(const std::vector<std::string>& argv, int port, bool terminal, int report,
                             const std::filesystem::path& dir) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD}) signal(sig, SIG_DFL);
  int err = 0;
  if (port >= 0) {
    setsid();
    if (terminal) ioctl(port, TIOCSCTTY, 0);
    dup2(port, 0);
    dup2(port, 1);
  } else {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
  }
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 2);
  if (report != 3) {
    dup2(report, 3);
    report = 3;
  }
  fcntl(report, F_SETFD, FD_CLOEXEC);
  close_range(4, ~0U, 0);
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    err = errno;
  } else {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    err = errno;
  }
  ssize_t ignored = write(report, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// Forks `argv` on `port` (or on nothing); the child's pid, or -1 with errno.
pid_t Spawn(const std::vector<std::string>& argv, int port, bool terminal, const std::filesystem::path& dir) {
  if (argv.empty()) {
    errno = ENOENT;
    return -1;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  const UniqueFd reportIn(pipeFds[0]);
  UniqueFd reportOut(pipeFds[1]);
  pid_t pid = fork();
  if (pid < 0) return -1;  // errno is fork's: closing keeps it
  if (pid == 0) StartChild(argv, port, terminal, reportOut.get(), dir);
  reportOut.reset();  // the child holds the only writing end: its exec ends the read
  int err = 0;
  ssize_t n;
  do {
    n = read(reportIn.get(), &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  if (n == sizeof err) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = err;
    return -1;
  }
  return pid;
}

ProgramRun Ended(int status) {
  if (WIFEXITED(status)) return {ProgramRun::kExited, WEXITSTATUS(status)};
  return {ProgramRun::kSignalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

int WaitBlocking(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Ends a child whose caller has gone: hang-up to its session, then a kill when it
// does not go within two seconds.
void EndChild(pid_t pid) {
  kill(-pid, SIGHUP);
  kill(pid, SIGHUP);
  Steady::time_point since = Steady::now();
  int status = 0;
  while (SecondsSince(since) < 2.0) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(20000);
  }
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  WaitBlocking(pid);
}

// The relay between the child's port and the caller's line.
class Relay {
 public:
  Relay(Line& line, int port, bool terminal, const ProgramOptions& options)
      : in_(line.DataDescriptor()),
        out_(line.OutputDescriptor()),
        port_(port),
        terminal_(terminal),
        telnet_(line.Telnet()),
        options_(options),
        inFlags_(in_),
        outFlags_(out_ != in_ ? out_ : -1),
        portFlags_(port),
        buffer_(kReadSize) {}

  // Asks for binary both ways and waits (a little) for the caller's answer, so
  // the child's first bytes already go out under the new rules.
  void EnterBinary() {
    if (!telnet_) return;
    wasPeerBinary_ = telnet_->peerBinary();
    wasUsBinary_ = telnet_->usBinary();
    int answers = telnet_->binaryAnswers();
    telnet_->RequestBinary(true, toCaller_.back());
    int expected = (wasPeerBinary_ ? 0 : 1) + (wasUsBinary_ ? 0 : 1);
    Steady::time_point since = Steady::now();
    while (!lost_ && telnet_->binaryAnswers() - answers < expected &&
           SecondsSince(since) < options_.negotiateSeconds) {
      Step(50, false);
    }
  }

  // The former modes again; the answers are read by the line as usual.
  void LeaveBinary() {
    if (!telnet_ || lost_) return;
    if (!wasPeerBinary_ && !wasUsBinary_) telnet_->RequestBinary(false, toCaller_.back());
  }

  void QueueForChild(std::string_view bytes) { toChild_.back() += bytes; }

  // Relays until the child has ended and its port has reported its end (everything
  // it wrote read), or the caller goes; the child's status, or nothing when the
  // caller went or the run stalled.
  std::optional<int> Run(pid_t pid) {
    std::optional<int> status;
    Steady::time_point exitedAt, endedAt;
    for (;;) {
      Step(200, true);
      if (lost_) return std::nullopt;
      if (SecondsSince(lastTraffic_) > options_.silenceSeconds) {
        stalled_ = true;
        return std::nullopt;
      }
      if (!status) {
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid) {
          status = st;
          exitedAt = Steady::now();
        }
      }
      if (portEnded_ && endedAt == Steady::time_point{}) endedAt = Steady::now();
      if (status && (portEnded_ || SecondsSince(exitedAt) > kExitGrace)) break;
      if (!status && portEnded_ && SecondsSince(endedAt) > kCloseGrace) {
        stalled_ = true;  // closed its port and went on: it is ended
        return std::nullopt;
      }
    }
    return status;
  }

  // Sends what is still waiting for the caller.
  void Flush() {
    while (!lost_ && !toCaller_.empty()) Step(200, false);
  }

  // Takes out of the line what the caller sends until it has been quiet a while
  // (counted from now at the earliest), for no longer than the options allow.
  void Settle() {
    const Steady::time_point start = Steady::now();
    while (!lost_ && SecondsSince(start) < options_.settleMostSeconds) {
      const double left = options_.settleSeconds - SecondsSince(std::max(lastFromCaller_, start));
      if (left <= 0) break;
      Step(std::clamp(int(left * 1000) + 1, 1, 50), false);
      toChild_.clear();
    }
    toChild_.clear();
  }

  bool lost() const { return lost_; }
  bool stalled() const { return stalled_; }

 private:
  // One round of the relay: waits up to `ms` for something to do and does it.
  // `fromChild`: the child's port is read (otherwise left alone).
  void Step(int ms, bool fromChild) {
    pollfd fds[3];
    int n = 0;
    int callerIn = -1, callerOut = -1;
    short inEvents = toChild_.size() < kHighWater ? POLLIN : 0;
    short outEvents = toCaller_.empty() ? 0 : POLLOUT;
    if (in_ == out_) {
      fds[n] = {in_, short(inEvents | outEvents), 0};
      callerIn = callerOut = n++;
    } else {
      fds[n] = {in_, inEvents, 0};
      callerIn = n++;
      fds[n] = {out_, outEvents, 0};
      callerOut = n++;
    }
    const bool portOpen = fromChild && !portEnded_;
    short portEvents = 0;
    if (portOpen && toCaller_.size() < kHighWater) portEvents |= POLLIN;
    if (portOpen && !toChild_.empty() && !writesFailed_) portEvents |= POLLOUT;
    // A port no longer watched is left out, so that its hang-up does not wake us.
    fds[n] = {portOpen ? port_ : -1, portEvents, 0};
    const int child = n++;
    int ready = poll(fds, nfds_t(n), ms);
    if (ready < 0) return;

    if (fds[callerIn].revents & (POLLIN | POLLHUP | POLLERR)) FromCaller();
    if (callerOut != callerIn && (fds[callerOut].revents & (POLLHUP | POLLERR))) lost_ = true;
    if (!lost_ && !toCaller_.empty() && (fds[callerOut].revents & POLLOUT)) ToCaller();
    if (fds[child].revents & (POLLIN | POLLHUP | POLLERR)) FromChild();
    if (portOpen && !portEnded_ && !toChild_.empty() && (fds[child].revents & POLLOUT)) ToChild();
    if (!toCaller_.empty() && SecondsSince(lastToCaller_) > options_.writeStallSeconds) lost_ = true;
    if (toCaller_.empty()) lastToCaller_ = Steady::now();
  }

  void FromCaller() {
    ssize_t r = read(in_, buffer_.data(), buffer_.size());
    if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) {
      lost_ = true;
      return;
    }
    if (r < 0) return;
    lastFromCaller_ = lastTraffic_ = Steady::now();
    if (telnet_) {
      telnet_->Receive(std::string_view(buffer_.data(), size_t(r)), toChild_.back(), toCaller_.back());
    } else {
      toChild_.back().append(buffer_.data(), size_t(r));
    }
  }

  // Reads what the child has written, as long as there is some (a terminal hands
  // it over a few kilobytes at a time) and the caller's queue has room.
  void FromChild() {
    for (int round = 0; round < 64 && toCaller_.size() < kHighWater; ++round) {
      ssize_t r = read(port_, buffer_.data(), buffer_.size());
      if (r > 0) {
        lastTraffic_ = Steady::now();
        if (telnet_) {
          telnet_->Send(std::string_view(buffer_.data(), size_t(r)), toCaller_.back());
        } else {
          toCaller_.back().append(buffer_.data(), size_t(r));
        }
        continue;
      }
      // End of file (a socket), EIO (a terminal): every holder of the child's side
      // has gone, and everything it wrote has been read.
      if (r == 0 || (errno != EAGAIN && errno != EINTR)) portEnded_ = true;
      return;
    }
  }

  void ToCaller() {
    ssize_t w = write(out_, toCaller_.data(), toCaller_.size());
    if (w > 0) {
      toCaller_.Consume(size_t(w));
      lastToCaller_ = Steady::now();
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
      lost_ = true;
    }
  }

  void ToChild() {
    ssize_t w = terminal_ ? write(port_, toChild_.data(), toChild_.size())
                          : send(port_, toChild_.data(), toChild_.size(), MSG_NOSIGNAL);
    if (w > 0) {
      toChild_.Consume(size_t(w));
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
      writesFailed_ = true;  // the child no longer reads; what it wrote is still read
      toChild_.clear();
    }
  }

  int in_, out_, port_;
  bool terminal_;
  TelnetCodec* telnet_;
  const ProgramOptions& options_;
  NonBlocking inFlags_, outFlags_, portFlags_;
  std::vector<char> buffer_;
  ByteQueue toCaller_, toChild_;
  bool lost_ = false;
  bool stalled_ = false;
  bool portEnded_ = false;
  bool writesFailed_ = false;
  bool wasPeerBinary_ = false, wasUsBinary_ = false;
  Steady::time_point lastTraffic_ = Steady::now();
  Steady::time_point lastToCaller_ = Steady::now();
  Steady::time_point lastFromCaller_ = Steady::now();
};

// The child's port: a pseudo-terminal in raw mode, or a socket pair. `mine` is the
// board's side, `childs` the child's.
bool OpenPort(bool terminal, UniqueFd& mine, UniqueFd& childs) {
  int ends[2];
  if (!terminal) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    mine.reset(ends[0]);
    childs.reset(ends[1]);
    return true;
  }
  termios raw{};
  cfmakeraw(&raw);
  cfsetspeed(&raw, B115200);
  if (openpty(&ends[0], &ends[1], nullptr, &raw, nullptr) != 0) return false;
  mine.reset(ends[0]);
  childs.reset(ends[1]);
  fcntl(mine.get(), F_SETFD, FD_CLOEXEC);
  fcntl(childs.get(), F_SETFD, FD_CLOEXEC);
  return true;
}

}  // namespace

Programs::Programs(std::map<std::string, std::string> programMap) {
  for (auto& [key, value] : programMap) map_[MapKey(key)] = std::move(value);
}

std::optional<std::vector<std::string>> Programs::HostCommand(std::string_view dosProgram,
                                                              const ProgramFills& fills) const {
  auto it = map_.find(MapKey(dosProgram));
  if (it == map_.end()) return std::nullopt;
  std::vector<std::string> argv;
  std::istringstream in(it->second);
  for (std::string word; in >> word;) {
    if (auto fill = fills.find(word); fill != fills.end()) {
      argv.insert(argv.end(), fill->second.begin(), fill->second.end());
    } else {
      argv.push_back(word);
    }
  }
  if (argv.empty()) return std::nullopt;
  return argv;
}

ProgramRun Programs::Run(const std::vector<std::string>& argv, Line* line, const ProgramOptions& options) {
  int callerFd = line ? line->DataDescriptor() : -1;
  if (callerFd < 0) {
    pid_t pid = Spawn(argv, -1, false, options.workingDirectory);
    if (pid < 0) return {ProgramRun::kNotStarted, errno};
    return Ended(WaitBlocking(pid));
  }
  std::string typeAhead = options.typeAhead;
  line->Read(typeAhead);  // what the line had already taken in is the child's too
  // What the board wrote before comes before anything of the child's.
  line->Flush(kFlushSeconds);

  const bool terminal = options.terminal.value_or(NeedsTerminal(argv.empty() ? "" : argv.front()));
  UniqueFd mine, childs;
  if (!OpenPort(terminal, mine, childs)) return {ProgramRun::kNotStarted, errno};
  Relay relay(*line, mine.get(), terminal, options);
  relay.QueueForChild(typeAhead);
  relay.EnterBinary();
  if (relay.lost()) return {ProgramRun::kCarrierLost, 0};
  pid_t pid = Spawn(argv, childs.get(), terminal, options.workingDirectory);
  int err = errno;
  // The child holds its side alone, so that the port's end is the child's end: the
  // relay reads until then, and nothing the child wrote is left behind.
  childs.reset();
  if (pid < 0) {
    relay.LeaveBinary();
    relay.Flush();
    return {ProgramRun::kNotStarted, err};
  }
  std::optional<int> status = relay.Run(pid);
  if (!status) {
    EndChild(pid);
    if (relay.stalled()) return {ProgramRun::kStalled, 0};
    return {ProgramRun::kCarrierLost, 0};
  }
  // Everything the child wrote goes out under the binary rules it was written for,
  // then the line's own modes come back, then the caller's program is let finish.
  relay.Flush();
  relay.LeaveBinary();
  relay.Flush();
  relay.Settle();
  if (relay.lost()) return {ProgramRun::kCarrierLost, 0};
  return Ended(*status);
}

ProgramRun Programs::RunBatchFile(const std::filesystem::path& script) {
  // The batch job keeps the board's own terminal: the sysop watches it run. Nothing
  // else of the board's is open in it. A shell that cannot be started ends as 127,
  // as the shell itself reports a script it cannot run.
  pid_t pid = fork();
  if (pid < 0) return {ProgramRun::kNotStarted, errno};
  if (pid == 0) {
    close_range(3, ~0U, 0);
    execl("/bin/sh", "sh", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return Ended(WaitBlocking(pid));
}

bool NeedsTerminal(std::string_view program) {
  // lrzsz under its own names and under Debian's: plain reads and writes, no line
  // settings it cannot do without.
  static constexpr std::string_view kStreamPrograms[] = {"sz",  "sx",  "sb",  "rz",  "rx",  "rb",
                                                         "lsz", "lsx", "lsb", "lrz", "lrx", "lrb"};
  const std::string_view name = program.substr(program.find_last_of('/') + 1);
  for (std::string_view p : kStreamPrograms)
    if (name == p) return false;
  return true;
}

std::map<std::string, std::string> DefaultProgramMap() {
  return {
      // Xmodem and its relatives: lrzsz's sx and rx.
      {"QMXFER.COM -S -P I", "sx -k {FILE}"},
      // Receivers run in an empty folder of their own and are told to stay in it:
      // no paths, no folders, no hidden names, nothing existing touched.
      {"QMXFER.COM -R -P I", "rx -R -R -p -c {NAME}"},
      {"WXMODEM.COM -S", "sx {FILE}"},
      {"WXMODEM.COM -R", "rx -R -R -p -c {NAME}"},
      {"QMXFER.COM -S -P Y", "sx -k {FILE}"},
      {"QMXFER.COM -R -P Y", "rx -R -R -p -c {NAME}"},
      {"DSZ.COM SX", "sx {FILE}"},
      {"DSZ.COM SX -K", "sx -k {FILE}"},
      {"DSZ.COM RX", "rx -R -R -p {NAME}"},
      {"DSZ.COM RX -K", "rx -R -R -p -c {NAME}"},
      // Ymodem and Zmodem batches: sb/rb and sz/rz.
      {"DSZ.COM SB -K", "sb -k {FILE}"},
      {"DSZ.COM RB -K", "rb -R -R -p"},
      {"DSZ.COM SZ", "sz {FILE}"},
      {"DSZ.COM RZ", "rz -R -R -p"},
      // Kermit: C-Kermit in remote mode on its terminal.
      {"PCKERMIT.EXE -S", "kermit -i -q -s {FILE}"},
      {"PCKERMIT.EXE -R", "kermit -i -q -r -a {NAME}"},
      // Archivers.
      {"PKZIP", "zip -j -q {ARCHIVE} {FILE}"},
      // Unpackers: one member, asked for by name, written under its name alone into
      // the working directory (paths inside the archive are dropped).
      {"ZIP -X", "unzip -j -o -qq -C {ARCHIVE} {MEMBER} {MEMBER-IN-FOLDER}"},
      {"ARC -X", "arc xow {ARCHIVE} {MEMBER}"},
  };
}

}  // namespace platform
