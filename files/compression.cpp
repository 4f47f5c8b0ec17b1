/*
 * Offers to pack a file and, on success, points `file` at the new archive in the node's work
 * directory. The other ways out leave `file` as it was, so the transfer can go on with it in
 * either case. The archiver runs as an outside program, picked by one key from a fixed table.
 */
#include "core/node_table.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/run_program.h"
#include "core/supervision.h"
#include "files/wfiles.h"

namespace files {
namespace {

using core::Module;

struct Archiver {
  char letter;
  const char* menuText;
  const char* command;  // the DOS command's first word(s), also its program-map key
  const char* extension;
};

const Archiver kArchivers[] = {
    {'P', "PKZIP compression..< ", "PKZIP", "ZIP"},
    {'I', "ICE compression....< ", "ICE A", "ICE"},
    {'L', "LHARC compression..< ", "LHARC A", "LZH"},
    {'Z', "ZOO compression....< ", "ZOO A", "ZOO"},
};

// Goes by the last three characters in either case, so GAME.zip counts; the length test keeps the
// subtraction from wrapping.
bool Packed(std::string_view name) {
  if (name.size() < 3) return false;
  std::string last = core::Upper(name.substr(name.size() - 3));
  return last == "ZIP" || last == "ICE" || last == "LZH" || last == "ZOO";
}

}  // namespace

void OfferCompression(Module& m, FileVisit& v, std::string& file) {
  auto& s = m.s;
  // The colon separates too: both "C:\UP\A.TXT" and "C:A.TXT" give "A.TXT".
  const size_t slash = file.find_last_of("\\:");
  const std::string found = slash == std::string::npos ? file : file.substr(slash + 1);
  if (Packed(found)) {
    core::Send(m, "Full Filename is: " + found);
    return;
  }
  core::Send(m, s.attr(11) + "We can compress this file for you for faster downloading" + s.attrNormal());
  for (const Archiver& a : kArchivers)
    core::Send(m, s.attr(9) + a.menuText + s.attrHighlight() + a.letter + s.attr(9) + " >");
  core::Send(m, "");
  core::Prompt(m, s.attrNormal() + "CR to skip it... " + s.attrHighlight());
  const std::string key = core::GetKey(m);
  core::Send(m, s.attrHighlight() + key);
  // Cleared ahead of the exits below; only a finished archive sets it again.
  v.temporary = false;
  if (key.empty() || key == "\r") return;
  const Archiver* chosen = nullptr;
  for (const Archiver& a : kArchivers)
    if (core::Upper(key) == std::string(1, a.letter)) chosen = &a;
  if (!chosen) return;

  // Cut at the first dot: README.TXT gives the base "README." and the archive README.ZIP. A name
  // without a dot gives an empty base, so the archive is called just "ZIP".
  const size_t dot = found.find('.');
  const std::string base = dot == std::string::npos ? "" : found.substr(0, dot + 1);
  const std::string archive = base + chosen->extension;
  const std::string work = core::NodeWorkDir(m);
  v.lastCommand = std::string(chosen->command) + " " + work + archive + " " + file;
  auto argv = core::ProgramCommand(m, chosen->command, {{"{ARCHIVE}", {work + archive}}, {"{FILE}", {file}}});
  if (!argv) {
    core::Send(m, s.attrNormal() + chosen->extension + " compression is not available on this board");
    return;
  }
  // An archive left under the same name would be added to, not made afresh.
  if (m.files.Exists(work + archive)) m.files.Delete(work + archive);
  platform::ProgramRun run = core::RunAside(m, *argv);
  // Comes right after the run, whatever its result, and before anything more is sent to the
  // caller.
  core::ReprogramPort(m);
  // An archiver adds its extension to a name without one ("ZIP" becomes ZIP.ZIP).
  const std::string added = work + archive + "." + chosen->extension;
  if (base.empty() && !m.files.Exists(work + archive) && m.files.Exists(added)) m.files.Rename(added, work + archive);
  // Both a good result and the archive itself are needed. After a failed run a leftover archive is
  // deleted, and `file` still names the unpacked file.
  if (!run.ok() || !m.files.Exists(work + archive)) {
    if (m.files.Exists(work + archive)) m.files.Delete(work + archive);
    core::Send(m, s.attrNormal() + "Compression failed - the file goes as it is");
    return;
  }
  v.temporary = true;
  v.packed.Add(m.files, work + archive);
  core::Send(m, s.attrNormal() + "Compression complete!");
  core::Send(m, s.attrNormal() + "File is named:  " + s.attr(9) + archive + s.attrNormal());
  file = work + archive;
}

}  // namespace files
