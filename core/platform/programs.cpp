#include "core/platform/programs.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>

#include "core/platform/line.h"
#include "core/platform/telnet_codec.h"

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;

// After the child has gone: its output is read until it has been quiet this long,
// and never longer than the grace (a grandchild may keep the terminal).
constexpr double kExitQuiet = 0.15;
constexpr double kExitGrace = 2.0;
// How long the board's own output may take to reach the caller before a program
// takes the line over.
constexpr double kFlushSeconds = 60;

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

// The child's side of the fork: its own session with the pseudo-terminal as the
// controlling terminal and standard input and output, errors to nowhere, nothing
// else of the board's open. Reports a failed exec's errno on `report`.
[[noreturn]] void StartChild(const std::vector<std::string>& argv, int slave, int report,
                             const std::filesystem::path& dir) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD}) signal(sig, SIG_DFL);
  int err = 0;
  if (slave >= 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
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

// Forks `argv` on `slave` (or on nothing); the child's pid, or -1 with errno.
pid_t Spawn(const std::vector<std::string>& argv, int slave, const std::filesystem::path& dir) {
  if (argv.empty()) {
    errno = ENOENT;
    return -1;
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    errno = err;
    return -1;
  }
  if (pid == 0) StartChild(argv, slave, report[1], dir);
  close(report[1]);
  int err = 0;
  ssize_t n;
  do {
    n = read(report[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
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

// The relay between the child's pseudo-terminal and the caller's line.
class Relay {
 public:
  Relay(Line& line, int master, const ProgramOptions& options)
      : in_(line.DataDescriptor()),
        out_(line.OutputDescriptor()),
        master_(master),
        telnet_(line.Telnet()),
        options_(options),
        inFlags_(in_),
        outFlags_(out_ != in_ ? out_ : -1),
        masterFlags_(master) {}

  // Asks for binary both ways and waits (a little) for the caller's answer, so
  // the child's first bytes already go out under the new rules.
  void EnterBinary() {
    if (!telnet_) return;
    wasPeerBinary_ = telnet_->peerBinary();
    wasUsBinary_ = telnet_->usBinary();
    int answers = telnet_->binaryAnswers();
    std::string wire;
    telnet_->RequestBinary(true, wire);
    int expected = (wasPeerBinary_ ? 0 : 1) + (wasUsBinary_ ? 0 : 1);
    toCaller_ += wire;
    Steady::time_point since = Steady::now();
    while (!lost_ && telnet_->binaryAnswers() - answers < expected &&
           SecondsSince(since) < options_.negotiateSeconds) {
      Step(50, false);
    }
  }

  // The former modes again; the answers are read by the line as usual.
  void LeaveBinary() {
    if (!telnet_ || lost_) return;
    std::string wire;
    if (!wasPeerBinary_ && !wasUsBinary_) telnet_->RequestBinary(false, wire);
    toCaller_ += wire;
  }

  void QueueForChild(std::string_view bytes) { toChild_ += bytes; }

  // Relays until the child ends or the caller goes; the child's status, or
  // nothing when the caller went.
  std::optional<int> Run(pid_t pid) {
    std::optional<int> status;
    Steady::time_point exitedAt;
    for (;;) {
      Step(200, !childDone_);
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
      // The child has ended once it has gone and its last output has been read. A
      // terminal hands written bytes on a moment later, so "nothing to read" counts
      // only after a short quiet.
      if (status && (childDone_ || SecondsSince(exitedAt) > kExitGrace ||
                     (SecondsSince(lastFromChild_) > kExitQuiet && SecondsSince(exitedAt) > kExitQuiet &&
                      !Readable(master_))))
        break;
    }
    return status;
  }

  // Sends what is still waiting for the caller.
  void Flush() {
    while (!lost_ && !toCaller_.empty()) Step(200, false);
  }

  // Takes out of the line what the caller sends until it has been quiet a while.
  void Settle() {
    Steady::time_point start = Steady::now();
    while (!lost_ && SecondsSince(start) < options_.settleSeconds * 4) {
      Steady::time_point quietSince = lastFromCaller_;
      if (SecondsSince(quietSince) >= options_.settleSeconds) break;
      Step(50, false);
      toChild_.clear();
    }
  }

  bool lost() const { return lost_; }
  bool stalled() const { return stalled_; }

 private:
  static bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
  }

  // One round of the relay: waits up to `ms` for something to do and does it.
  void Step(int ms, bool fromChild) {
    constexpr size_t kHigh = 1 << 16;
    pollfd fds[3];
    int n = 0;
    int callerIn = -1, callerOut = -1, child = -1;
    short inEvents = toChild_.size() < kHigh ? POLLIN : 0;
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
    short childEvents = 0;
    if (fromChild && !childDone_ && toCaller_.size() < kHigh) childEvents |= POLLIN;
    if (!toChild_.empty() && !childDone_) childEvents |= POLLOUT;
    fds[n] = {master_, childEvents, 0};
    child = n++;
    int ready = poll(fds, nfds_t(n), ms);
    if (ready < 0) return;

    if (fds[callerIn].revents & (POLLIN | POLLHUP | POLLERR)) FromCaller();
    if (callerOut != callerIn && (fds[callerOut].revents & (POLLHUP | POLLERR))) lost_ = true;
    if (!lost_ && !toCaller_.empty() && (fds[callerOut].revents & POLLOUT)) ToCaller();
    if (fds[child].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (fromChild) {
        FromChild();
      } else if (!(fds[child].revents & POLLIN)) {
        childDone_ = true;
      }
    }
    if (!childDone_ && !toChild_.empty() && (fds[child].revents & POLLOUT)) ToChild();
    if (!toCaller_.empty() && SecondsSince(lastToCaller_) > options_.writeStallSeconds) lost_ = true;
    if (toCaller_.empty()) lastToCaller_ = Steady::now();
  }

  void FromCaller() {
    char buf[1 << 16];
    ssize_t r = read(in_, buf, sizeof buf);
    if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) {
      lost_ = true;
      return;
    }
    if (r < 0) return;
    lastFromCaller_ = lastTraffic_ = Steady::now();
    if (telnet_) {
      telnet_->Receive(std::string_view(buf, size_t(r)), toChild_, toCaller_);
    } else {
      toChild_.append(buf, size_t(r));
    }
  }

  void FromChild() {
    char buf[1 << 16];
    ssize_t r = read(master_, buf, sizeof buf);
    if (r > 0) {
      lastTraffic_ = lastFromChild_ = Steady::now();
      if (telnet_) {
        telnet_->Send(std::string_view(buf, size_t(r)), toCaller_);
      } else {
        toCaller_.append(buf, size_t(r));
      }
    } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
      childDone_ = true;  // EIO: every holder of the terminal's other side has gone
    }
  }

  void ToCaller() {
    ssize_t w = write(out_, toCaller_.data(), toCaller_.size());
    if (w > 0) {
      toCaller_.erase(0, size_t(w));
      lastToCaller_ = Steady::now();
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
      lost_ = true;
    }
  }

  void ToChild() {
    ssize_t w = write(master_, toChild_.data(), toChild_.size());
    if (w > 0) {
      toChild_.erase(0, size_t(w));
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
      childDone_ = true;
    }
  }

  int in_, out_, master_;
  TelnetCodec* telnet_;
  const ProgramOptions& options_;
  NonBlocking inFlags_, outFlags_, masterFlags_;
  std::string toCaller_, toChild_;
  bool lost_ = false;
  bool stalled_ = false;
  bool childDone_ = false;
  Steady::time_point lastTraffic_ = Steady::now();
  Steady::time_point lastFromChild_ = Steady::now();
  bool wasPeerBinary_ = false, wasUsBinary_ = false;
  Steady::time_point lastToCaller_ = Steady::now();
  Steady::time_point lastFromCaller_ = Steady::now();
};

// A pseudo-terminal in raw mode: the child's serial port.
bool OpenTerminal(int& master, int& slave) {
  termios raw{};
  cfmakeraw(&raw);
  cfsetspeed(&raw, B115200);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return false;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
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
    pid_t pid = Spawn(argv, -1, options.workingDirectory);
    if (pid < 0) return {ProgramRun::kNotStarted, errno};
    return Ended(WaitBlocking(pid));
  }
  std::string typeAhead = options.typeAhead;
  line->Read(typeAhead);  // what the line had already taken in is the child's too
  // What the board wrote before comes before anything of the child's.
  line->Flush(kFlushSeconds);

  int master = -1, slave = -1;
  if (!OpenTerminal(master, slave)) return {ProgramRun::kNotStarted, errno};
  Relay relay(*line, master, options);
  relay.QueueForChild(typeAhead);
  relay.EnterBinary();
  if (relay.lost()) {
    close(master);
    close(slave);
    return {ProgramRun::kCarrierLost, 0};
  }
  pid_t pid = Spawn(argv, slave, options.workingDirectory);
  int err = errno;
  // The board keeps its own hold on the terminal while the child runs: the child's
  // last bytes (a final acknowledgement) are then read before the terminal hangs up
  // rather than lost with it.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } holdSlave{slave};
  if (pid < 0) {
    relay.LeaveBinary();
    relay.Flush();
    close(master);
    return {ProgramRun::kNotStarted, err};
  }
  std::optional<int> status = relay.Run(pid);
  if (!status) {
    close(master);
    EndChild(pid);
    if (relay.stalled()) return {ProgramRun::kStalled, 0};
    return {ProgramRun::kCarrierLost, 0};
  }
  relay.Flush();
  relay.LeaveBinary();
  relay.Flush();
  relay.Settle();
  close(master);
  if (relay.lost()) return {ProgramRun::kCarrierLost, 0};
  return Ended(*status);
}

ProgramRun Programs::RunBatchFile(const std::filesystem::path& script) {
  // The batch job keeps the board's own terminal: the sysop watches it run.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {ProgramRun::kNotStarted, errno};
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    return {ProgramRun::kNotStarted, err};
  }
  if (pid == 0) {
    close_range(3, ~0U, 0);
    execl("/bin/sh", "sh", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(report[0]);
  close(report[1]);
  return Ended(WaitBlocking(pid));
}

bool IsRunnable(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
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
