/*
 * Turns a NodeEntry into a fixed-width text record and back, one field table serving both
 * directions. MarkNode and MarkNodeWaiting build a fresh entry for the current node and hand it
 * through WriteNodeEntry to NodeRecord; ReadNodeTable slices the file and lets ParseNodeRecord
 * rebuild the entries. The node number, counted from 1, picks the record's place, and below 1
 * nothing is written. NodeWorkDir leaves the table alone and shares only that test of the node
 * number.
 */
#include "core/node_table.h"

#include "core/module.h"
#include "core/base/fixed_field.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/platform/node.h"
#include "core/session_board.h"
#include "core/supervision.h"

namespace core {
namespace {

// The record's fields; a blank stands between each two, and CR LF ends the record.
constexpr FixedField kNodeField{0, 3, "node"}, kStateField{4, 1, "state"}, kCallerField{6, 31, "caller"},
    kModuleField{38, 12, "module"}, kSinceField{51, 8, "since"},
    kLineEndField{kNodeRecordLength - 2, 2, "lineEnd"};
constexpr FixedField kFields[] = {kNodeField, kStateField, kCallerField, kModuleField, kSinceField, kLineEndField};
static_assert(FieldsInOrder(kFields, kNodeRecordLength));

}  // namespace

std::string NodeRecord(const NodeEntry& e) {
  std::string r(kNodeRecordLength, ' ');
  SetFieldText(r, kNodeField, Bare(e.node));
  SetFieldText(r, kStateField, e.onCall ? "C" : "W");
  SetFieldText(r, kCallerField, e.caller);
  SetFieldText(r, kModuleField, e.module);
  SetFieldText(r, kSinceField, e.since);
  SetFieldText(r, kLineEndField, "\r\n");
  return r;
}

NodeEntry ParseNodeRecord(std::string_view record, int node) {
  NodeEntry e;
  e.node = node;
  std::string r(record);
  // A short record is filled out with blanks, so its missing fields read as blank and a missing
  // state as waiting.
  r.resize(kNodeRecordLength, ' ');
  e.onCall = FieldText(r, kStateField) == "C";
  e.caller = RightTrim(FieldText(r, kCallerField));
  e.module = RightTrim(FieldText(r, kModuleField));
  e.since = RightTrim(FieldText(r, kSinceField));
  return e;
}

void WriteNodeEntry(const platform::DosFiles& files, const NodeEntry& e) {
  if (e.node < 1) return;
  // Each node writes only its own record, whole, in one write: readers see it as it
  // was or as it is.
  platform::RecordFile table(files, kNodeTableFile, kNodeRecordLength);
  table.Put(e.node, NodeRecord(e));
}

std::vector<NodeEntry> ReadNodeTable(const platform::DosFiles& files, int nodes) {
  std::vector<NodeEntry> out;
  std::string all;
  if (files.Exists(kNodeTableFile)) {
    platform::RecordFile table(files, kNodeTableFile, kNodeRecordLength, platform::RecordFile::kReadOnly);
    all = table.GetRecords(1, nodes);
  }
  for (int n = 1; n <= nodes; ++n) {
    const size_t at = size_t(n - 1) * kNodeRecordLength;
    // Node 3's record starts at byte 160, its state at 164. NodeRecord puts C or W there, so a NUL
    // means no record was written; a file that ends too soon counts the same.
    if (at + kNodeRecordLength <= all.size() && all[at + kStateField.offset] != '\0') {
      out.push_back(ParseNodeRecord(std::string_view(all).substr(at, kNodeRecordLength), n));
    } else {
      NodeEntry e;
      e.node = n;
      out.push_back(e);
    }
  }
  return out;
}

void MarkNode(Module& m, std::string_view module) {
  if (platform::NodeNumber() < 1) return;
  NodeEntry e;
  e.node = platform::NodeNumber();
  e.onCall = true;
  // Without a user record number there is no name to show: WICK then counts as logging on, any
  // other module as a guest.
  e.caller = m.s.userRecordNumber() > 0 ? m.s.firstName() + " " + m.s.lastName()
             : module == "WICK"          ? std::string("(logging on)")
                                         : std::string("(guest)");
  e.module = std::string(module);
  e.since = TimeText(m);
  // The table is for the sysop's eyes: a failure to write it must not end a call.
  try {
    WriteNodeEntry(m.files, e);
  } catch (const std::exception&) {
  }
}

void MarkNodeWaiting(Module& m) {
  if (platform::NodeNumber() < 1) return;
  NodeEntry e;
  e.node = platform::NodeNumber();
  // Caller and module stay empty, so the last caller's name is blanked out of the record.
  e.since = TimeText(m);
  try {
    WriteNodeEntry(m.files, e);
  } catch (const std::exception&) {
  }
}

std::string NodeWorkDir(Module& m) {
  const std::string& work = core::WorkDirectory(m.s);
  if (platform::NodeNumber() < 1) return work;
  std::string dir = work;
  // C:\WORK on node 3 gives C:\WORK\NODE3\. An empty path or a bare C: gets no backslash, which
  // would make it a root path.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != ':') dir += '\\';
  dir += "NODE" + Bare(platform::NodeNumber()) + "\\";
  try {
    if (!m.files.IsDirectory(dir.substr(0, dir.size() - 1))) m.files.MakeDirectory(dir.substr(0, dir.size() - 1));
  } catch (const std::exception&) {
    return work;  // the shared one still serves, as on a board of one line
  }
  return dir;
}

}  // namespace core
