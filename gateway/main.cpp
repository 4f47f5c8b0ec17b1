// GATEWAY: a way in to the board for callers who do not speak telnet. It listens for
// one kind of caller (ssh HOST:PORT, or web HOST:PORT) and hands each one to the board
// as a telnet connection to the board's own telnet port, so the board's line sees a
// telnet caller like any other and a module never knows how its caller came.
//
//   GATEWAY ssh 127.0.0.1:2222 --board 127.0.0.1:2323 [--key SSHHOST.KEY]
//   GATEWAY web 127.0.0.1:8080 --board 127.0.0.1:2323 [--page DIR]
//
// Under the node manager it is given one end of a socket instead of --board (--hand
// FD): it tells the manager the port it listens on, and passes each caller to it as a
// connection of a socket pair, which the manager hands to a free node.
//
// With --parent it ends when the program that started it does.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform/line_io.h"
#include "gateway/board_link.h"
#include "gateway/listen.h"
#include "gateway/ssh_door.h"
#include "gateway/web_door.h"

namespace {

// Callers served at once; one more is closed at once.
constexpr int kMostCallers = 64;

int Usage() {
  std::fprintf(stderr,
               "usage: GATEWAY ssh|web HOST:PORT --board HOST:PORT [--key FILE] [--page DIR] [--parent]\n");
  return 2;
}

int ServeSsh(int listenFd, const std::string& key, const gateway::BoardOpener& openBoard) {
  int callers = 0;
  for (;;) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) --callers;
    platform::UniqueFd fd(accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) {
      if (errno != EINTR && errno != ECONNABORTED) sleep(1);
      continue;
    }
    if (callers >= kMostCallers) continue;  // and closed
    const pid_t pid = fork();
    if (pid == 0) {
      // The caller's process: the listener is not its own, the connection goes to
      // the SSH session, which closes it.
      close(listenFd);
      gateway::ServeSshCaller(fd.release(), key, openBoard);
      _exit(0);
    }
    if (pid > 0) ++callers;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return Usage();
  const std::string kind = args[0];
  std::string boardAddress, key = "SSHHOST.KEY", page = "WEB";
  int hand = -1;
  bool withParent = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--board" && i + 1 < args.size()) {
      boardAddress = args[++i];
    } else if (args[i] == "--hand" && i + 1 < args.size()) {
      hand = std::atoi(args[++i].c_str());
    } else if (args[i] == "--key" && i + 1 < args.size()) {
      key = args[++i];
    } else if (args[i] == "--page" && i + 1 < args.size()) {
      page = args[++i];
    } else if (args[i] == "--parent") {
      withParent = true;
    } else {
      return Usage();
    }
  }
  if ((boardAddress.empty() == (hand < 0)) || (kind != "ssh" && kind != "web")) return Usage();
  if (withParent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1) return 0;
  }
  // A caller who leaves while we write is seen at the write, not as a signal.
  signal(SIGPIPE, SIG_IGN);
  // Tells the node manager (when there is one) how the start went.
  const auto tell = [hand](const std::string& word) {
    if (hand >= 0) send(hand, word.data(), word.size(), MSG_NOSIGNAL);
  };
  try {
    gateway::BoardOpener openBoard;
    if (hand >= 0) {
      openBoard = [hand] {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
        platform::UniqueFd ours(pair[0]), theirs(pair[1]);
        fcntl(ours.get(), F_SETFL, O_NONBLOCK);
        if (!platform::SendDescriptor(hand, theirs.get())) return -1;
        return ours.release();
      };
    } else {
      const auto [boardHost, boardPort] = gateway::SplitAddress(boardAddress);
      openBoard = [boardHost, boardPort] { return gateway::ConnectTo(boardHost, boardPort); };
    }
    const auto [host, port] = gateway::SplitAddress(args[1]);
    if (kind == "ssh") {
      gateway::EnsureHostKey(key);
      const platform::UniqueFd listenFd = gateway::ListenOn(host, port);
      tell("P" + std::to_string(platform::LocalPort(listenFd.get())));
      return ServeSsh(listenFd.get(), key, openBoard);
    }
    return gateway::ServeWeb(host, port, page, openBoard, tell);
  } catch (const std::exception& e) {
    tell(std::string("E") + e.what());
    std::fprintf(stderr, "GATEWAY %s: %s\n", kind.c_str(), e.what());
    return 1;
  }
}
