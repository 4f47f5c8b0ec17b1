/*
 * Turns SYSTEM.DEF and the command line into the values the entry program starts from.
 * ReadSystemDef walks the file strictly in order and shares its items out between the session
 * state and SystemDef, whose modem lines stay text until a getter asks for a number. NameTheSysop
 * treats the same file as plain lines and swaps in a rewritten copy. ParseCommandLine does not
 * touch the file; its result is what ParameterDisplay prints.
 */
#include "entry/system_def.h"

#include <stdexcept>
#include <vector>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/platform/file_replace.h"
#include "core/session_board.h"

namespace entry {

double SystemDef::pauseSeconds1() const { return core::Val(modemLine[7]); }
double SystemDef::pauseSeconds3() const { return core::Val(modemLine[16]); }
double SystemDef::pauseSeconds2() const { return core::Val(modemLine[17]); }

SystemDefRead ReadSystemDef(const platform::DosFiles& files, core::SessionState& s, SystemDef& def) {
  std::optional<platform::TextReader> in;
  try {
    in.emplace(files, "SYSTEM.DEF");
  } catch (const core::BoardError& e) {
    // Only a file that is not there counts as missing; other open errors go on to the caller.
    if (e.code() == core::kFileNotFound || e.code() == core::kPathNotFound) return SystemDefRead::kMissing;
    throw;
  }
  try {
    // The file has no keys, so the order of these reads is its format. Each item is stored as soon
    // as it is read, which is why kCutShort leaves everything before the break in place.
    s.portNumber() = core::Whole<int32_t>(in->InputNumber());
    for (int line = core::kFirstSystemTextLine; line <= core::kLastSystemTextLine; ++line)
      core::SystemDefText(s, line) = in->LineInput();
    for (int command = core::kFirstCommandLevel; command <= core::kLastCommandLevel; ++command)
      core::CommandLevel(s, command) = core::Whole<int16_t>(in->InputNumber());
    s.keptTime(1) = core::Whole<int32_t>(in->InputNumber());
    s.keptTime(2) = core::Whole<int32_t>(in->InputNumber());
    s.mailEvent1() = core::Whole<int32_t>(in->InputNumber());
    s.mailEvent2() = core::Whole<int32_t>(in->InputNumber());
    s.sleepEndMinute() = core::Whole<int32_t>(in->InputNumber());
    def.cursorVisible = core::Whole<int>(in->InputNumber());
    def.cursorStartLine = core::Whole<int>(in->InputNumber());
    def.cursorStopLine = core::Whole<int>(in->InputNumber());
    s.sleepStartMinute() = core::Whole<int32_t>(in->InputNumber());
    s.jobEventMinute() = core::Whole<int32_t>(in->InputNumber());
    s.chatLineMinute = core::Whole<int32_t>(in->InputNumber());
    s.systemLong15 = core::Whole<int32_t>(in->InputNumber());
    for (int i = 1; i <= 18; ++i) def.modemLine[size_t(i)] = in->LineInput();
  } catch (const core::BoardError& e) {
    if (e.code() == core::kInputPastEnd) return SystemDefRead::kCutShort;
    throw;
  }
  return SystemDefRead::kComplete;
}

bool NameTheSysop(const platform::DosFiles& files, core::SessionState& s, std::string_view first,
                  std::string_view last) {
  constexpr size_t kFirstNameLine = 3, kLastNameLine = 4;  // from 0
  if (!files.Exists("SYSTEM.DEF")) return false;
  std::vector<std::string> lines = platform::ReadTextLines(files, "SYSTEM.DEF");
  if (lines.size() <= kLastNameLine) return false;  // a file cut short names no sysop to change
  // Trailing blanks in the file do not count as a difference, so they alone cause no rewrite.
  if (core::RightTrim(lines[kFirstNameLine]) == first && core::RightTrim(lines[kLastNameLine]) == last)
    return false;
  lines[kFirstNameLine] = std::string(first);
  lines[kLastNameLine] = std::string(last);
  {
    // The inner block ends the writer's life before ReplaceFile needs the finished file.
    platform::TextWriter out(files, "SYSTEM.$$$", platform::TextWriter::kOutput);
    for (const std::string& line : lines) out.PrintLine(line);
    out.Close();
  }
  platform::ReplaceFile(files, "SYSTEM.$$$", "SYSTEM.DEF");
  // The session changes last: if writing or replacing throws, it still holds the old names.
  core::SysopFirstName(s) = std::string(first);
  core::SysopLastName(s) = std::string(last);
  return true;
}

std::optional<CommandLine> ParseCommandLine(std::string_view line) {
  if (core::Trim(line).empty()) return std::nullopt;
  std::vector<std::string> fields;
  size_t start = 0;
  // Each blank ends a field, so two in a row yield an empty one. "2 2400 1380 JOHN DOE" gives
  // three fields and leaves start at the J; without a name, start ends at the line's length and
  // logon stays empty.
  for (int i = 0; i < 3; ++i) {
    const size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) {
      fields.emplace_back(line.substr(start));
      start = line.size();
      break;
    }
    fields.emplace_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  if (fields.size() < 3) throw std::invalid_argument(std::string(kCommandLineUsage));
  CommandLine c;
  c.port = int(core::ValInt(fields[0]));
  c.baud = int(core::ValInt(fields[1]));
  c.eventText = fields[2];
  c.eventMinute = int(core::ValInt(fields[2]));
  const std::string logon = start < line.size() ? core::RightTrim(core::Upper(line.substr(start))) : "";
  // Only "FIRST LAST" (a blank after the first character) is an answer to the name prompt.
  if (logon.size() > 1 && logon.find(' ', 1) != std::string::npos) c.logon = logon;
  return c;
}

std::string ParameterDisplay(const CommandLine& c) {
  // Signed brings its own blank before a positive number, so the text before it ends without one.
  return "Parameters (4.1.2.3) - User " + c.logon + ", Port" + core::Signed(c.port) + " at" +
         core::Signed(c.baud) + " baud, " + c.eventText + " next event";
}

}  // namespace entry
