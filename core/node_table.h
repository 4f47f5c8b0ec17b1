// NODES.DAT, the table of a many-line board's nodes: one 80-byte text record a node
// (record N for node N), written by the node itself whenever its caller moves on,
// read by the node manager's console and by whoever asks who is on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DosFiles;
}  // namespace platform

namespace core {

struct Module;

inline constexpr std::string_view kNodeTableFile = "NODES.DAT";
inline constexpr size_t kNodeRecordLength = 80;

struct NodeEntry {
  int node = 0;
  bool onCall = false;   // false: waiting for a caller
  std::string caller;    // "FIRST LAST", or what the caller is doing before logon
  std::string module;    // the module file, as "WMSGS.OVL"
  std::string since;     // "hh:mm:ss", when the node's caller came to that module
};

// The record's 80 bytes (text, ending in CR LF so the file reads as lines) and back.
std::string NodeRecord(const NodeEntry& e);
NodeEntry ParseNodeRecord(std::string_view record, int node);

void WriteNodeEntry(const platform::DosFiles& files, const NodeEntry& e);
// The records of nodes 1..`nodes`; a node that has written none yet reads as waiting.
std::vector<NodeEntry> ReadNodeTable(const platform::DosFiles& files, int nodes);

// This node's record for its caller now in `module` (nothing on a board of one line).
void MarkNode(Module& m, std::string_view module);
// This node waits for its next caller.
void MarkNodeWaiting(Module& m);

// The work directory of this node: the board's own (systemText 14) on a board of
// one line, a folder of the node's own below it on a node ("NODE3\"), made when
// missing, so two callers' unpacked files and batch lists never meet.
std::string NodeWorkDir(Module& m);

}  // namespace core
