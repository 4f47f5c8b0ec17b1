// The text of a message: typed line by line, sent by the caller's terminal as an
// ASCII upload, or read from a file of the board's private file area.
#include <string>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "messages/editor.h"
#include "messages/message_records.h"

namespace messages::editor {
namespace {

const std::string kEnd(1, kSoftLineEnd);
constexpr int kUploadWidth = 250;
constexpr int kEmptyLinesEndingUpload = 12;

void AskPrecise(Editor& e) {
  core::Prompt(e.m, e.m.s.attr(11) + "Precise formatting?  " + e.m.s.attrHighlight());
  core::AskYesNo(e.m);
  e.precise = e.m.key == "Y";
}

void WarnMinutesLeft(core::Module& m) {
  // An end past midnight counts on from today.
  const double seconds = core::SecondsBetween(m.clock.Timer(), m.s.sessionEndMinute() * 60.0);
  const long left = long(core::RoundHalfEven(seconds / 60));
  if (left == 5 || left == 2 || left == 1)
    core::Send(m, m.s.attr(8) + "Warning!  " + m.s.attr(7) + core::Signed(left) + m.s.attr(8) +
                      " minutes left!" + m.s.attr(12));
}

// While an upload runs the terminal width stands in lineSpeed (so nothing is echoed)
// and the width is wide; both come back however the upload ends, so the caller's
// width never leaves the module as the upload's.
struct UploadWidth {
  explicit UploadWidth(core::SessionState& state) : s(state) {
    s.lineSpeed() = s.terminalWidth();
    s.terminalWidth() = kUploadWidth;
  }
  ~UploadWidth() {
    s.terminalWidth() = int16_t(s.lineSpeed());
    s.lineSpeed() = 0;
  }
  core::SessionState& s;
};

// A DOS file name of the private file area: no drive, no directory.
bool PlainFileName(std::string_view name) {
  return platform::IsDosName(name) && name.find("..") == std::string_view::npos;
}

// A line from a file or an upload as a message may hold it: a NUL would read back
// as a damaged record and other control bytes work on the reader's terminal; a tab
// is a blank. The line ends are the reader's own.
std::string PrintableText(std::string_view text) {
  std::string line;
  for (char c : text) {
    if (c == '\t') {
      line += ' ';
    } else if (static_cast<unsigned char>(c) >= 32 && c != 127) {
      line += c;
    }
  }
  return line;
}

// The file's lines into the message, each shown as it is read.
void ReadLines(Editor& e, const std::string& path) {
  core::Module& m = e.m;
  platform::TextReader in(m.files, path);
  while (!in.Eof()) {
    std::string line = PrintableText(in.LineInput());
    core::Send(m, line);
    m.lineCount = 0;
    std::string stored = line + " ";
    if (e.precise) {
      stored += kEnd;
    } else if (stored.size() < 5) {
      stored += kEnd + " " + kEnd;
    }
    if (!AppendLine(e, stored)) return;
  }
}

}  // namespace

std::string StoredText(std::string_view shown) {
  std::string line(shown);
  for (char& c : line)
    if (c == '^') c = kSoftLineEnd;
  return line;
}

std::string TypedLine(std::string_view text, bool endedWithReturn) {
  std::string line = StoredText(text) + " ";
  if (endedWithReturn) line += kSoftLineEnd;
  return line;
}

std::string ShownLine(std::string_view stored) {
  std::string line(stored);
  for (char& c : line)
    if (c == kSoftLineEnd) c = '^';
  return line;
}

void ShowMessageFull(Editor& e) {
  core::Send(e.m, e.m.s.attr(8) + "(message full!)" + e.m.s.attrNormal());
  core::Send(e.m, "");
}

bool AppendLine(Editor& e, std::string line) {
  return InsertLineAfter(e, e.draft.lines.size(), std::move(line));
}

bool InsertLineAfter(Editor& e, size_t after, std::string line) {
  auto& lines = e.draft.lines;
  if (lines.size() >= kLineTableLimit) {
    ShowMessageFull(e);
    return false;
  }
  lines.insert(lines.begin() + long(after), std::move(line));
  return true;
}

void ShowAborted(Editor& e) {
  core::Send(e.m, e.m.s.attr(8) + "Message aborted." + e.m.s.attrNormal());
  core::Send(e.m, "");
}

bool EnterText(Editor& e) {
  core::Module& m = e.m;
  core::SessionState& s = m.s;
  if (s.accessLevel() >= 5) {
    core::Prompt(m, s.attr(11) + "ASCII upload? " + s.attrHighlight() +
                        (s.accessLevel() >= 6 ? "(D/" : "(") + "Y/N" + s.attr(11) + ") " +
                        s.attrHighlight());
    std::string k = core::Upper(core::GetKey(m));
    core::Send(m, "");
    if (k == "D" && s.accessLevel() >= 6) {
      AskPrecise(e);
      ReadFileIntoMessage(e);
      return EndOfEntry(e);
    }
    if (k == "Y") {
      AskPrecise(e);
      AsciiUpload(e);
      return EndOfEntry(e);
    }
  }
  TypedEntry(e, true);
  return EndOfEntry(e);
}

void TypedEntry(Editor& e, bool showHeading) {
  core::Module& m = e.m;
  core::SessionState& s = m.s;
  if (showHeading) {
    core::Send(m, "");
    core::Send(m, s.attr(11) + "Enter up to 1000 lines of text.");
    core::Send(m, s.attr(11) + "When finished, enter a RETURN on a blank line." + s.attr(12));
    core::Send(m, "");
  }
  auto& lines = e.draft.lines;
  for (;;) {
    size_t n = lines.size() + 1;
    if (n > kTypedLineLimit) {
      ShowMessageFull(e);
      return;
    }
    core::Prompt(m, core::Bare(long(n)) + ")");
    core::LineInput(m);
    if (m.inputLine.empty()) return;
    if (!AppendLine(e, TypedLine(m.inputLine, m.key == "\r"))) return;
    if (n == 1490) core::Send(m, s.attr(11) + "(10 lines left)" + s.attr(12));
    if (n == 1498) core::Send(m, s.attr(11) + "(2 lines left)" + s.attr(12));
    WarnMinutesLeft(m);
    m.lineCount = 0;
  }
}

void AsciiUpload(Editor& e) {
  core::Module& m = e.m;
  core::Send(m, "");
  core::Send(m, m.s.attr(12) + "Enter END or QUIT when done");
  UploadWidth width(m.s);
  const std::string emptyLine = e.precise ? kEnd : kEnd + kEnd;
  int emptyRun = 0;
  size_t runStored = 0;  // empty lines of the run that are in the table
  bool full = false;
  for (;;) {
    core::LineInput(m);
    const std::string line = PrintableText(m.inputLine);
    std::string word = core::Upper(line);
    if (word == "END" || word == "QUIT") return;
    // A full table takes nothing more; the rest of the upload is read and dropped
    // up to its end, so it cannot reach the edit menu as keys.
    if (line.empty()) {
      if (++emptyRun == kEmptyLinesEndingUpload) {
        e.draft.lines.resize(e.draft.lines.size() - runStored);
        return;
      }
      if (!full && !AppendLine(e, emptyLine)) full = true;
      if (!full) ++runStored;
      continue;
    }
    emptyRun = 0;
    runStored = 0;
    m.lineCount = 0;
    if (full) continue;
    std::string stored = line + " ";
    if (e.precise) {
      stored += kEnd;
    } else if (stored.size() < 5) {
      stored += kEnd + kEnd;
    }
    if (!AppendLine(e, stored)) full = true;
  }
}

void ReadFileIntoMessage(Editor& e) {
  core::Module& m = e.m;
  core::Prompt(m, m.s.attr(12) + "Enter Filename to Read into message");
  const std::string name = core::Upper(core::LineInput(m));
  const std::string path = core::PrivateFileArea(m.s) + name;
  if (!PlainFileName(name) || !m.files.Exists(path) || m.files.IsDirectory(path) ||
      m.files.FileLength(path) == 0) {
    core::Send(m, name + " Not found");
    AsciiUpload(e);
    return;
  }
  KeepMessageThrough(e, "The rest of " + name + " could not be read.",
                     [&] { ReadLines(e, path); });
}

bool EndOfEntry(Editor& e) {
  core::Send(e.m, "");
  if (!e.draft.lines.empty()) return true;
  ShowAborted(e);
  return false;
}

}  // namespace messages::editor
