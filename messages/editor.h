// The message editor WENTRY: a caller writes one message (addressing, subject,
// text), edits it in the edit menu, and saves it into the base or abandons it.
// Everything lives in module memory until the save; nothing of a message that is
// not saved reaches a file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/module.h"
#include "core/session_messages.h"

namespace messages::editor {

// The line table: lines 1 .. 2000. Typed entry stops at 1500.
inline constexpr size_t kLineTableLimit = 2000;
inline constexpr size_t kTypedLineLimit = 1500;

// What the caller is writing.
struct DraftMessage {
  std::string to;            // "FIRST LAST,N", "FIRST LAST,0 (?)" or "*ALL*"
  std::string from;          // "FIRST LAST,N"
  std::string subject;       // as typed, at most 70 characters
  std::string stamp;         // "yymmdd at hh:mm:ss", when addressing began
  long addresseeNumber = 0;  // 0 for *ALL* or an addressee not found
  std::string addresseeLastName;
  std::vector<std::string> lines;  // lines[0] is line 1, in the stored encoding
};

// The editor's mode letter (userInfo(1)).
enum class Mode { kPublic, kPrivateMail, kWitness };

// The module's memory for one visit.
struct Editor {
  explicit Editor(core::Module& module) : m(module) {}
  core::Module& m;
  Mode mode = Mode::kPublic;
  DraftMessage draft;
  bool precise = false;  // precise formatting of an upload or a file read
  long lastShown = 0;    // the message of the last Review or Quote; 0 = userCount(4)
  long quoteStart = 0, quoteEnd = 0;
  bool replyFlag() const { return core::MessageReplyFlag(m.s) != 0; }
};

// The module facts of WENTRY.OVL.
core::ModuleInfo EditorInfo();
// The module's body: posting checks, the message, the edit menu, the hand-over.
void EnterMessage(core::Module& m);

// Posting restrictions. True when the caller may go on writing; a refusal has been
// shown (and paused over).
bool PostingAllowed(Editor& e);

// Addressing and subject; false when the message was aborted.
bool Addressing(Editor& e);
bool AskSubject(Editor& e);

// The text: the entry method by level, then typed entry, upload or file read.
// False when no line was stored (the message is aborted).
bool EnterText(Editor& e);
// Typed entry from line N + 1 on (the edit menu's C as well).
void TypedEntry(Editor& e, bool showHeading);
void AsciiUpload(Editor& e);
void ReadFileIntoMessage(Editor& e);
// The end of the text: false (and "Message aborted.") when no line was stored.
bool EndOfEntry(Editor& e);
void ShowAborted(Editor& e);

// The edit menu, until Save or Abort.
void EditMenu(Editor& e);
void ListMessage(Editor& e);
void EditLine(Editor& e);
void DeleteLine(Editor& e);
void InsertLine(Editor& e);
// Review (quote false) or Quote (quote true) a message of the base.
void ReviewMessage(Editor& e, bool quote);
// The scripture command: verses by reference shown and inserted, or a word search.
void InsertScripture(Editor& e);
// Save into the base; false when the base refused it (the caller stays in the menu).
bool SaveMessage(Editor& e);

// Line encoding.
// Typed text as stored: every "^" a soft line end.
std::string StoredText(std::string_view shown);
// A typed line as stored: "^" becomes the soft line end, then a blank, then the
// soft line end when the caller ended the line with Return.
std::string TypedLine(std::string_view text, bool endedWithReturn);
// A stored line as listings show it: the soft line end as "^".
std::string ShownLine(std::string_view stored);
// Adds a line at the end, or after line `after`; false (and "(message full!)"
// shown) when the table is full.
bool AppendLine(Editor& e, std::string line);
bool InsertLineAfter(Editor& e, size_t after, std::string line);
void ShowMessageFull(Editor& e);

// Runs a step that reads or writes the board's files. A file error is logged as the
// module's error handler logs it, `notice` tells the caller, and the caller stays in
// the editor with the message: the error costs the step, not the message. False
// after an error.
bool KeepMessageThrough(Editor& e, std::string_view notice, const std::function<void()>& step);

// The base the message goes to, and the text the error log carries for it.
std::string& BaseName(Editor& e);

}  // namespace messages::editor
