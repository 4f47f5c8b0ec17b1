#include <optional>
#include <string>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/local_console.h"
#include "core/run_program.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "files/news/news.h"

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

// A member name the unpacker takes literally: no wildcards (which would unpack every
// member they match) and nothing it could read as one of its options.
bool LiteralMember(const std::string& requested) {
  return !requested.empty() && requested.front() != '-' && requested.find_first_of("*?[]") == std::string::npos;
}

// Unpacks `requested`.TXT from the archive into a folder of its own below the work
// directory; the text, or none when the archive gave no plain file of that name (a
// link, a folder or nothing at all).
std::optional<std::string> Unpack(Module& m, NewsVisit& v, const std::string& archive, const char* unpacker,
                                  const std::string& requested) {
  auto& s = m.s;
  core::Send(m, s.attr(11) + "Decompressing file" + s.attrNormal());
  if (!LiteralMember(requested)) return std::nullopt;
  v.unpacked = std::make_unique<platform::ScratchFolder>(m.files, core::WorkDirectory(s), 'N');
  // The unpacker is asked for that one member, by its name alone: names inside the
  // archive never choose where anything is written.
  const std::string member = requested + ".TXT";
  if (auto argv = core::ProgramCommand(m, unpacker, {{"{ARCHIVE}", {archive}}},
                                      {{"{MEMBER}", {member}}, {"{MEMBER-IN-FOLDER}", {"*/" + member}}})) {
    core::RunAside(m, *argv, {}, v.unpacked->dosName());
    core::ReprogramPort(m);
  }
  for (const std::string& n : v.unpacked->List().plain) {
    if (core::Upper(n) != member) continue;
    std::optional<std::string> text = v.unpacked->ReadPlain(n);  // never through a link
    if (text && !text->empty()) return text;
  }
  v.unpacked.reset();
  return std::nullopt;
}

void StatusLine(Module& m, const std::string& name) {
  auto& s = m.s;
  if (s.viewCallerSwitch() <= 0) return;
  m.console.SetStatusLine(s.firstName() + " " + s.lastName() + "," + core::Signed(s.userRecordNumber()) +
                          " Info & News reading " + name + " at " + core::TimeText(m));
}

}  // namespace

AreaNext ShowText(Module& m, NewsVisit& v, const std::string& directory, const std::string& name,
                  const std::string& requested) {
  auto& s = m.s;
  std::optional<platform::TextReader> unpacked;
  if (const char* unpacker = Unpacker(name)) {
    std::optional<std::string> copy = Unpack(m, v, directory + name, unpacker, requested);
    if (!copy) return MissingText(m, requested);
    unpacked = platform::TextReader::FromText(std::move(*copy));
  }
  core::Send(m, "");
  core::Send(m, s.attrNormal() + "Contents of File: " + v.area.areaPath + s.attr(9) + name + s.attrNormal());
  core::Send(m, "");
  platform::TextReader text = unpacked ? std::move(*unpacked) : platform::TextReader(m.files, directory + name);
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
      return AreaNext::kMenu;
    }
  }
  core::Send(m, "");
  core::Send(m, s.attr(11) + "(file can be downloaded)" + s.attrNormal());
  core::Send(m, s.attr(11) + core::BoardName(s));
  core::Send(m, s.attrNormal());
  if (s.expertMode() == 1) {
    core::Send(m, "");
  } else {
    m.lineCount = int16_t(s.screenLines() - 1);
  }
  core::Send(m, "");
  return AreaNext::kMenu;
}

}  // namespace files
