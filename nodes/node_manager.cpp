#include "nodes/node_manager.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/node_table.h"
#include "core/platform/dos_names.h"
#include "core/platform/line_io.h"
#include "core/platform/modem_line.h"
#include "core/platform/node.h"
#include "core/platform/switchboard.h"

namespace nodes {
namespace {

volatile sig_atomic_t gStop = 0;
int gWakeFd = -1;

void OnStop(int) {
  gStop = 1;
  if (gWakeFd >= 0) {
    const char c = 1;
    (void)!write(gWakeFd, &c, 1);
  }
}

// The console's keys one at a time, without echo, while the manager runs.
class RawKeys {
 public:
  RawKeys() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawKeys() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

 private:
  termios saved_{};
  bool active_ = false;
};

std::string Clock() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

}  // namespace

NodeManager::NodeManager(std::filesystem::path boardDir, int nodes, const std::vector<platform::ListenSpec>& listens,
                         std::string program)
    : dir_(std::move(boardDir)), program_(std::move(program)) {
  for (const platform::ListenSpec& l : listens) listeners_.push_back(MakeListener(l));
  for (int i = 1; i <= nodes; ++i) {
    NodeSlot n;
    n.number = i;
    nodes_.push_back(std::move(n));
  }
  std::filesystem::create_directories(dir_ / "NODELOG");
  tty_ = isatty(STDOUT_FILENO);
}

NodeManager::~NodeManager() { Shutdown(); }

void NodeManager::StartNode(NodeSlot& n) {
  int pairFds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pairFds) != 0) {
    n.startAfter = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    return;
  }
  platform::UniqueFd mine(pairFds[0]), nodes(pairFds[1]);
  // The node's local screen and keyboard: a terminal of its own, which the sysop
  // can look at through the manager.
  platform::UniqueFd master, slave;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (int m = -1, s = -1; openpty(&m, &s, nullptr, nullptr, &size) == 0) {
    master.reset(m);
    slave.reset(s);
    platform::SetCloseOnExec(m, true);
    platform::SetCloseOnExec(s, true);
  }
  const std::string log = (dir_ / "NODELOG" / ("NODE" + std::to_string(n.number) + ".OUT")).string();
  const std::string nodeArg = std::string(platform::kNodeArg) + std::to_string(n.number);
  const pid_t pid = fork();
  if (pid == 0) {
    // The node: a process group of its own (the manager ends it whole), the hand-off
    // socket at its agreed place, and no terminal.
    setsid();
    // A manager that is killed outright must not leave its nodes answering.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (dup2(nodes.get(), platform::kNodeSocketFd) < 0) _exit(127);
    if (nodes.get() == platform::kNodeSocketFd) platform::SetCloseOnExec(nodes.get(), false);
    if (slave && ioctl(slave.get(), TIOCSCTTY, 0) == 0) {
      dup2(slave.get(), STDIN_FILENO);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      if (null > STDIN_FILENO && dup2(null, STDIN_FILENO) >= 0) close(null);
    }
    // Only the standard three and the hand-off socket go on into the node.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      if (out > STDERR_FILENO) close(out);
    }
    if (chdir(dir_.c_str()) != 0) _exit(127);
    if (slave) {
      execl(program_.c_str(), program_.c_str(), nodeArg.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(program_.c_str(), program_.c_str(), "--headless", nodeArg.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  // The node's ends are the node's alone; ours close with this when it did not start.
  nodes.reset();
  slave.reset();
  if (pid < 0) {
    n.startAfter = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    return;
  }
  if (master) platform::SetNonBlocking(master.get());
  n.screen = std::move(master);
  platform::SetNonBlocking(mine.get());
  n.pid = pid;
  n.socket = std::move(mine);
  n.free = false;  // until it says so
  n.pending = 0;
}

void NodeManager::NodeEnded(NodeSlot& n, const char* why) {
  n.socket.reset();
  n.screen.reset();
  if (watching_ == n.number) watching_ = 0;
  if (n.pid > 0) {
    kill(-n.pid, SIGTERM);
    kill(n.pid, SIGTERM);
  }
  n.pid = -1;
  if (n.caller) platform::Switchboard::Refuse(std::move(n.caller), kNodeFailedText);
  n.free = false;
  n.pending = 0;
  // Not at once: a node that dies as it starts must not take the machine with it.
  n.startAfter = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  std::fprintf(stderr, "%s node %d %s; starting it again\n", Clock().c_str(), n.number, why);
}

void NodeManager::ReadNode(NodeSlot& n) {
  char buf[64];
  for (int i = 0; i < 16; ++i) {
    const ssize_t r = recv(n.socket.get(), buf, sizeof buf, MSG_DONTWAIT);
    if (r == 0) {
      NodeEnded(n, "stopped");
      return;
    }
    if (r < 0) return;
    for (ssize_t k = 0; k < r; ++k) {
      if (buf[k] == platform::kNodeTaken) {
        if (n.pending > 0) --n.pending;
      } else if ((buf[k] == platform::kNodeFree || buf[k] == platform::kNodeBusy) && n.pending == 0) {
        // What a node says before it has taken every caller handed to it is old news.
        n.free = buf[k] == platform::kNodeFree;
        if (n.free) n.caller.reset();
      }
    }
  }
}

NodeSlot* NodeManager::FreeNode() {
  for (NodeSlot& n : nodes_)
    if (n.pid > 0 && n.socket && n.free && n.pending == 0) return &n;
  return nullptr;
}

void NodeManager::TakeCallers(Listener& l) {
  for (int i = 0; i < 64; ++i) {
    platform::UniqueFd fd(l.Accept());
    if (!fd) return;
    NodeSlot* n = FreeNode();
    if (!n || !platform::SendDescriptor(n->socket.get(), fd.get())) {
      platform::Switchboard::Refuse(std::move(fd), platform::kBusyText);
      continue;
    }
    n->free = false;
    ++n->pending;
    n->caller = std::move(fd);
  }
}

void NodeManager::ReapChildren() {
  for (int i = 0; i < 64; ++i) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid <= 0) return;
    for (const auto& l : listeners_) l->ChildReaped(pid);
    for (NodeSlot& n : nodes_)
      if (n.pid == pid) NodeEnded(n, WIFSIGNALED(status) ? "was killed" : "ended");
  }
}

void NodeManager::Draw(bool force) {
  const std::vector<core::NodeEntry> table = core::ReadNodeTable(platform::DosFiles(dir_), int(nodes_.size()));
  std::string text;
  std::string ways;
  for (const auto& l : listeners_)
    ways += " " + l->way().kind + " " + l->way().host + ":" + std::to_string(l->port());
  text += "Nodes: " + std::to_string(nodes_.size()) + "   ways in:" + ways + "\r\n";
  text += "Node  Caller                           Module        Since\r\n";
  for (size_t i = 0; i < table.size(); ++i) {
    const core::NodeEntry& e = table[i];
    const NodeSlot& n = nodes_[i];
    char line[160];
    const char* caller = n.pid <= 0 ? "(starting)" : e.onCall && !n.free ? e.caller.c_str() : "waiting";
    std::snprintf(line, sizeof line, "%4d  %-31s  %-12s  %s\r\n", e.node, caller,
                  e.onCall && !n.free ? e.module.c_str() : "", e.since.c_str());
    text += line;
  }
  text += "A node's number and Return watch its screen (Ctrl-] back here); X ends the board\r\n";
  if (watching_ > 0 || (!force && text == lastDrawn_)) return;
  lastDrawn_ = text;
  if (tty_) {
    std::fputs("\x1b[H\x1b[2J", stdout);
    std::fputs(text.c_str(), stdout);
  } else {
    std::fputs((Clock() + "\n").c_str(), stdout);
    for (char c : text)
      if (c != '\r') std::fputc(c, stdout);
  }
  std::fflush(stdout);
}

void NodeManager::ReadScreen(NodeSlot& n) {
  char buf[16384];
  for (int i = 0; i < 8; ++i) {
    const ssize_t r = read(n.screen.get(), buf, sizeof buf);
    if (r <= 0) return;
    // Only the screen being watched is shown; the others are read away, so that no
    // node ever waits on its own screen.
    if (watching_ == n.number) {
      (void)!write(STDOUT_FILENO, buf, size_t(r));
    }
  }
}

void NodeManager::Watch(int node) {
  if (node < 1 || node > int(nodes_.size()) || !nodes_[size_t(node - 1)].screen) return;
  watching_ = node;
  std::fputs("\x1b[H\x1b[2J", stdout);
  std::fflush(stdout);
  // A change of size makes the node draw its whole screen again.
  const int fd = nodes_[size_t(node - 1)].screen.get();
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  ioctl(fd, TIOCSWINSZ, &size);
  size.ws_row = 25;
  ioctl(fd, TIOCSWINSZ, &size);
}

bool NodeManager::ConsoleKey(char key) {
  if (watching_ > 0) {
    // Watching a node: every key is that node's local keyboard (Escape breaks in on
    // its caller), but Ctrl-] comes back to the table.
    if (key == kBackToTable) {
      watching_ = 0;
      Draw(true);
      return true;
    }
    const NodeSlot& n = nodes_[size_t(watching_ - 1)];
    if (n.screen) (void)!write(n.screen.get(), &key, 1);
    return true;
  }
  if (key == 'X' || key == 'x') return false;
  if (key >= '0' && key <= '9' && typed_.size() < 3) {
    typed_ += key;
  } else if ((key == '\r' || key == '\n') && !typed_.empty()) {
    Watch(std::stoi(typed_));
    typed_.clear();
  } else {
    typed_.clear();
  }
  return true;
}

void NodeManager::Shutdown() {
  bool any = false;
  for (NodeSlot& n : nodes_) {
    if (n.caller) platform::Switchboard::Refuse(std::move(n.caller), kClosingText);
    if (n.pid > 0) {
      kill(-n.pid, SIGTERM);
      any = true;
    }
  }
  // Bounded: what has not ended in three seconds is ended.
  for (int i = 0; any && i < 30; ++i) {
    any = false;
    for (NodeSlot& n : nodes_) {
      if (n.pid <= 0) continue;
      if (waitpid(n.pid, nullptr, WNOHANG) == n.pid) {
        n.pid = -1;
      } else {
        any = true;
      }
    }
    if (any) usleep(100'000);
  }
  for (NodeSlot& n : nodes_) {
    if (n.pid > 0) {
      kill(-n.pid, SIGKILL);
      waitpid(n.pid, nullptr, 0);
      n.pid = -1;
    }
    n.socket.reset();
    n.screen.reset();
  }
  listeners_.clear();
}

int NodeManager::Run() {
  int wakeFds[2];
  if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  const platform::UniqueFd wake[2] = {platform::UniqueFd(wakeFds[0]), platform::UniqueFd(wakeFds[1])};
  gWakeFd = wake[1].get();
  // The signal handler writes to it: it forgets it before it closes, however Run ends.
  struct Forget {
    ~Forget() { gWakeFd = -1; }
  } forget;
  struct sigaction sa{};
  sa.sa_handler = OnStop;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  RawKeys keys;
  bool consoleOpen = true;
  auto lastDraw = std::chrono::steady_clock::now() - std::chrono::seconds(10);
  while (!gStop) {
    const auto now = std::chrono::steady_clock::now();
    for (NodeSlot& n : nodes_)
      if (n.pid <= 0 && now >= n.startAfter) StartNode(n);
    std::vector<pollfd> fds;
    fds.push_back({wake[0].get(), POLLIN, 0});
    fds.push_back({consoleOpen ? STDIN_FILENO : -1, POLLIN, 0});
    for (const auto& l : listeners_) fds.push_back({l->fd(), POLLIN, 0});
    for (const NodeSlot& n : nodes_) fds.push_back({n.socket.get(), POLLIN, 0});
    for (const NodeSlot& n : nodes_) fds.push_back({n.screen.get(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), 250) < 0 && errno != EINTR) break;
    if (fds[1].revents) {
      char key = 0;
      const ssize_t r = read(STDIN_FILENO, &key, 1);
      if (r <= 0) {
        // No console any more (its input ended): the board runs on by itself
        // unless it was a terminal that went away.
        consoleOpen = false;
        if (tty_) break;
      } else if (!ConsoleKey(key)) {
        break;
      }
    }
    size_t at = 2;
    for (const auto& l : listeners_)
      if (fds[at++].revents & POLLIN) TakeCallers(*l);
    for (NodeSlot& n : nodes_)
      if (fds[at++].revents && n.socket) ReadNode(n);
    for (NodeSlot& n : nodes_)
      if (fds[at++].revents && n.screen) ReadScreen(n);
    ReapChildren();
    if (std::chrono::steady_clock::now() - lastDraw >= std::chrono::seconds(1)) {
      Draw(false);
      lastDraw = std::chrono::steady_clock::now();
    }
  }
  Shutdown();
  return 0;
}

}  // namespace nodes
