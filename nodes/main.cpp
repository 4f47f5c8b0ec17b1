// NODES: a board of many lines. Reads NODES and the LISTEN lines of HOST.DEF in the
// board directory (the current one), starts the nodes and serves until the sysop
// ends it with X.
#include <cstdio>
#include <filesystem>

#include "core/platform/host_def.h"
#include "nodes/node_manager.h"

int main() {
  const std::filesystem::path dir = std::filesystem::current_path();
  platform::HostDef def = platform::LoadHostDef(dir / "HOST.DEF");
  for (const std::string& p : def.problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (def.nodes < 1) def.nodes = 4;
  if (def.listeners.empty()) def.listeners.push_back({"telnet", "127.0.0.1", 2323});
  try {
    nodes::NodeManager manager(dir, def.nodes, def.listeners);
    return manager.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "NODES: %s\n", e.what());
    return 1;
  }
}
