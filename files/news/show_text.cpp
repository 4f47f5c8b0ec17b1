#include <string>

#include "core/node_table.h"
#include "core/console.h"
#include "core/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/local_console.h"
#include "core/run_program.h"
#include "core/supervision.h"
#include "files/news/news.h"
#include "files/wfiles.h"

namespace files {

using core::Module;

namespace {

constexpr char kCtrlS = 19;

// The unpacker that stands for an archive's last three letters, as HOST.DEF names it.
const char* Unpacker(const std::string& name) {
  const std::string tail = core::Upper(name.size() >= 3 ? name.substr(name.size() - 3) : name);
  if (tail == "ICE") return "ICE X";
  if (tail == "ZIP") return "ZIP -X";
  if (tail == "ARC") return "ARC -X";
  if (tail == "ZOO") return "ZOO -X";
  return nullptr;
}

// Unpacks `requested`.TXT from the archive into the work directory; the copy's DOS
// name, or "" when the archive gave none.
std::string Unpack(Module& m, const std::string& archive, const char* unpacker,
                   const std::string& requested) {
  auto& s = m.s;
  core::Send(m, s.attr(11) + "Decompressing file" + s.attrNormal());
  const std::string work = core::NodeWorkDir(m);
  const std::string copy = work + requested + ".TXT";
  // A copy left from before must not pass for what this archive holds.
  if (m.files.Exists(copy)) m.files.Delete(copy);
  // The unpacker is asked for that one member, by its name alone: names inside the
  // archive never choose where anything is written.
  const std::string member = requested + ".TXT";
  if (auto argv = core::ProgramCommand(m, unpacker, {{"{ARCHIVE}", {archive}}},
                                      {{"{MEMBER}", {member}}, {"{MEMBER-IN-FOLDER}", {"*/" + member}}})) {
    core::RunAside(m, *argv, {}, work);
    ReprogramPort(m);
  }
  if (!m.files.Exists(copy)) return "";
  if (m.files.FileLength(copy) == 0) {
    m.files.Delete(copy);
    return "";
  }
  return copy;
}

void StatusLine(Module& m, const std::string& name) {
  auto& s = m.s;
  if (s.viewCallerSwitch() <= 0) return;
  m.console.SetStatusLine(s.firstName() + " " + s.lastName() + "," + core::Signed(s.userRecordNumber()) +
                          " Info & News reading " + name + " at " + core::TimeText(m));
}

}  // namespace

void ShowText(Module& m, NewsVisit& v, const std::string& directory, const std::string& name,
              const std::string& requested) {
  auto& s = m.s;
  std::string file = directory + name;
  if (const char* unpacker = Unpacker(name)) {
    file = Unpack(m, file, unpacker, requested);
    if (file.empty()) return MissingText(m, requested);
    v.temporaryCopy = file;
  }
  core::Send(m, "");
  core::Send(m, s.attrNormal() + "Contents of File: " + v.area.areaPath + s.attr(9) + name + s.attrNormal());
  core::Send(m, "");
  platform::TextReader text(m.files, file);
  StatusLine(m, name);
  m.centerFlag = 0;
  core::Send(m, "");
  m.key.clear();
  while (!text.Eof()) {
    // Ctrl-S holds the text until the next key.
    if (m.key == std::string(1, kCtrlS)) core::GetKey(m);
    m.abortCheck = 1;
    core::Send(m, text.LineInput());
    if (core::Upper(m.key) == "A") {
      core::Send(m, s.attr(11) + "** Abort **" + s.attrNormal());
      core::Send(m, "");
      m.lineCount = 0;
      return;
    }
  }
  core::Send(m, "");
  core::Send(m, s.attr(11) + "(file can be downloaded)" + s.attrNormal());
  core::Send(m, s.attr(11) + s.boardName());
  core::Send(m, s.attrNormal());
  if (s.expertMode() == 1) {
    core::Send(m, "");
  } else {
    m.lineCount = int16_t(s.screenLines() - 1);
  }
  core::Send(m, "");
}

}  // namespace files
