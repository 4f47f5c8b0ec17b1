// The node manager: the one process of a board of many lines that owns the ways in
// (the listeners) and the nodes. Each node is an entry program of its own with its
// own node number; an arriving caller is handed to the lowest free node (the
// connection's descriptor passed over the node's Unix socket), after which the
// manager is out of the caller's way. A caller who finds every node busy hears so at
// once. A node that dies is started again, and its caller told.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/host_def.h"
#include "core/platform/unique_fd.h"
#include "nodes/listeners.h"

namespace nodes {

inline constexpr const char* kNodeFailedText =
    "\r\nThe board's line for your call has stopped. Please call again.\r\n";
inline constexpr char kBackToTable = 0x1d;  // Ctrl-]
inline constexpr const char* kClosingText =
    "\r\n\r\nThe sysop is closing the board now. Please call again later.\r\n";

struct NodeSlot {
  int number = 0;
  pid_t pid = -1;
  platform::UniqueFd socket;  // the manager's end of the node's hand-off socket
  bool free = false;
  int pending = 0;  // callers handed over, not yet taken by the node
  platform::UniqueFd caller;  // the manager's copy of the node caller's connection
  platform::UniqueFd screen;  // the master side of the node's local screen and keyboard (a pty)
  std::chrono::steady_clock::time_point startAfter{};  // a restart waits until then
};

class NodeManager {
 public:
  // `boardDir` holds the board and its programs; `program` is the entry program run
  // on each node ("./WICK").
  NodeManager(std::filesystem::path boardDir, int nodes, const std::vector<platform::ListenSpec>& listens,
              std::string program = "./WICK");
  ~NodeManager();
  NodeManager(const NodeManager&) = delete;
  NodeManager& operator=(const NodeManager&) = delete;

  // Serves until the sysop ends the board (X at the console, end of the console's
  // input, or SIGTERM/SIGINT). Returns the exit status.
  int Run();

  const std::vector<std::unique_ptr<Listener>>& listeners() const { return listeners_; }

 private:
  void StartNode(NodeSlot& n);
  void NodeEnded(NodeSlot& n, const char* why);
  void ReadNode(NodeSlot& n);
  void TakeCallers(Listener& l);
  NodeSlot* FreeNode();
  void ReapChildren();
  void Draw(bool force);
  // Returns false when the key ends the board.
  bool ConsoleKey(char key);
  void ReadScreen(NodeSlot& n);
  void Watch(int node);
  void Shutdown();

  std::filesystem::path dir_;
  std::string program_;
  std::vector<NodeSlot> nodes_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  bool tty_ = false;
  std::string lastDrawn_;
  int watching_ = 0;   // the node whose screen the sysop watches (0: the table)
  std::string typed_;  // a node number being typed at the table
};

}  // namespace nodes
