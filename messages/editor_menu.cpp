// The edit menu: the caller lists, changes, deletes and inserts lines of the
// message until it is saved or abandoned.
#include <string>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/session_messages.h"
#include "core/supervision.h"
#include "messages/editor.h"
#include "messages/message_records.h"

namespace messages::editor {
namespace {

std::string MenuPrompt(const core::SessionState& s) {
  const std::string& h = s.attrHighlight();
  const std::string& a = s.attr(11);
  std::string p = a;
  // Each tail closes one item and opens the bracket of the next, so only the key letters are
  // highlighted: "(A)bort, (C)ontinue, ...".
  const char* items[][2] = {{"A", ")bort, ("}, {"C", ")ontinue, ("}, {"E", ")dit, ("},
                            {"B", ")ible, ("}, {"I", ")nsert, ("},   {"D", ")elete, ("},
                            {"L", ")ist, ("},  {"S", ")ave, ("},     {"R", ")eview, ("},
                            {"Q", ")uote: "}};
  p += "(";
  for (const auto& item : items) p += h + item[0] + a + item[1];
  return p + h;
}

// The line number a caller typed (BASIC's reading: no digits give 0).
long Number(const std::string& answer) { return long(core::ValInt(answer)); }

// The message the Review and Quote and scripture commands start from.
void DefaultMessage(core::SessionState& s) {
  // With no current message the last one of the base is taken; in an empty base this stays 0,
  // which ReviewMessage refuses as no such message.
  if (core::CurrentMessage(s) == 0) core::CurrentMessage(s) = core::MessageBaseCount(s);
}

}  // namespace

// Returns only after a successful save or an abort; a failed save or read comes back to the prompt
// with the draft kept.
void EditMenu(Editor& e) {
  core::Module& m = e.m;
  for (;;) {
    core::Send(m, "");
    m.lineCount = 0;
    core::Prompt(m, MenuPrompt(m.s));
    std::string k = core::Upper(core::GetKey(m));
    if (k.empty()) continue;  // the sysop's menu was used
    // A control key such as RETURN is echoed as an empty line, not as the raw byte.
    core::Send(m, static_cast<unsigned char>(k[0]) < 32 ? std::string() : k);
    // A board error during a quote leaves the range set, as KeepMessageThrough catches it past
    // ReviewMessage's own reset. Left so, the next review would show only that range and copy it
    // into the draft.
    if (k == "D" || k == "I" || k == "R" || k == "Q" || k == "B") e.quoteStart = e.quoteEnd = 0;
    if (k == "S") {
      bool saved = false;
      // `saved` stays false both when SaveMessage refuses the draft and when a board error cuts it
      // short.
      KeepMessageThrough(e, "The message could not be saved: the board's disk failed.",
                         [&] { saved = SaveMessage(e); });
      if (saved) return;
    } else if (k == "C") {
      core::Send(m, m.s.attr(12));
      TypedEntry(e, false);
    } else if (k == "A") {
      ShowAborted(e);
      return;
    } else if (k == "L") {
      ListMessage(e);
    } else if (k == "D") {
      DeleteLine(e);
    } else if (k == "I") {
      InsertLine(e);
    } else if (k == "R" || k == "Q") {
      DefaultMessage(m.s);
      KeepMessageThrough(e, "That message cannot be read just now.",
                         [&] { ReviewMessage(e, k == "Q"); });
    } else if (k == "B") {
      DefaultMessage(m.s);
      InsertScripture(e);
    } else {
      // Every key without a branch of its own lands here, not just E.
      DefaultMessage(m.s);
      EditLine(e);
    }
  }
}

void ListMessage(Editor& e) {
  core::Module& m = e.m;
  core::Send(m, "");
  core::Send(m, "Date: " + core::DateText(m) + " at " + core::TimeText(m));
  core::Send(m, "From: " + e.draft.from);
  core::Send(m, "To: " + e.draft.to);
  core::Send(m, "Re: " + e.draft.subject);
  core::Send(m, "");
  const auto& lines = e.draft.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    // An "A" left from an earlier key would stop the listing after its first line.
    m.key.clear();
    m.abortCheck = 1;
    core::Send(m, core::Bare(long(i + 1)) + ") " + ShownLine(lines[i]));
    if (m.key == "A") {
      core::Send(m, "** Abort **");
      return;
    }
  }
}

void EditLine(Editor& e) {
  core::Module& m = e.m;
  core::SessionState& s = m.s;
  auto& lines = e.draft.lines;
  core::Send(m, s.attr(12));
  long n = 0;
  for (;;) {
    core::Prompt(m, "Edit line # ");
    core::LineInput(m);
    n = Number(m.inputLine);
    // No digits read as 0, so a word leaves the edit just as an empty line does; only a number
    // past the end is asked again.
    if (m.inputLine.empty() || n <= 0) return;
    if (n <= long(lines.size())) break;
    core::Send(m, "No line # that high.");
  }
  std::string& line = lines[size_t(n - 1)];
  // The search runs on the shown form, where a soft line end is "^", so the caller can find, add
  // or replace line ends; StoredText turns them back.
  std::string text = ShownLine(line);
  for (;;) {
    core::Send(m, core::Signed(n) + ") " + text);
    core::Prompt(m, s.attr(11) + "Change what Text? " + s.attr(12));
    core::LineInput(m);
    if (m.inputLine.empty()) {
      line = StoredText(text);
      return;
    }
    // Copied because the next LineInput overwrites inputLine, and the old text's length is still
    // needed for the replacement.
    const std::string old = m.inputLine;
    size_t at = text.find(old);
    if (at == std::string::npos) {
      core::Send(m, s.attr(11) + "Can't find text." + s.attr(12));
      continue;
    }
    core::Prompt(m, s.attr(11) + "Change to: " + s.attr(12));
    core::LineInput(m);
    if (m.inputLine.empty()) continue;
    // Only the first match changes: "the" to "a" in "the cat the" gives "a cat the".
    text.replace(at, old.size(), m.inputLine);
    core::Send(m, core::Signed(n) + ") " + text);
    line = StoredText(text);
    return;
  }
}

void DeleteLine(Editor& e) {
  core::Module& m = e.m;
  auto& lines = e.draft.lines;
  core::Prompt(m, "Line # to Delete: ");
  core::LineInput(m);
  if (m.inputLine.empty()) return;
  long n = Number(m.inputLine);
  // Checked before erase, which needs an existing element; an empty draft refuses every number.
  // Later lines move up: after deleting 3, the old 4 is 3.
  if (n < 1 || n > long(lines.size())) {
    core::Send(m, "No such line");
    return;
  }
  lines.erase(lines.begin() + (n - 1));
  core::Send(m, "Line" + core::Signed(n) + " deleted");
}

void InsertLine(Editor& e) {
  core::Module& m = e.m;
  core::Prompt(m, "New line to be Inserted AFTER: ");
  core::LineInput(m);
  if (m.inputLine.empty()) return;
  long k = Number(m.inputLine);
  if (k < 1 || k > long(e.draft.lines.size())) {
    core::Send(m, "No such line");
    return;
  }
  core::Send(m, "");
  core::Prompt(m, core::Signed(k + 1) + ")");
  core::LineInput(m);
  if (m.inputLine.empty()) return;
  if (InsertLineAfter(e, size_t(k), StoredText(m.inputLine)))
    core::Send(m, "Line" + core::Signed(k + 1) + " inserted");
}

}  // namespace messages::editor
