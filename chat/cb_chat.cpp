#include "chat/cb_chat.h"

#include <string>
#include <vector>

#include "chat/chat_lines.h"
#include "core/base/board_error.h"
#include "core/base/key_codes.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "core/user_record.h"

namespace chat {

using core::Module;

namespace {

using core::kEscape;
using core::kReturn;
using core::kBackSpace;
using core::kDelete;
constexpr std::string_view kLeftArrow{"\0K", 2};
constexpr int kLogonAttempts = 3;
constexpr size_t kBreakColumn = 60;
// A line typed without a blank breaks here all the same, so that no transcript line
// (and no line on a caller's screen) grows without end.
constexpr size_t kLongestLine = 79;

// The second caller's logon failed for good, or the line went: the second caller is
// hung up and the main caller goes on in the main menu.
struct SecondCallerGone : core::ControlSignal {};

// The chat's sources of keys, in the order each pass looks at them.
enum class Who { kLine1, kLine2, kLocal };

struct Chat {
  explicit Chat(Module& mod) : m(mod), lines(mod) {}
  Module& m;
  ChatLines lines;
  std::string typedFirst, typedLast;
  std::string secondName;
  size_t column = 0;
  std::string chatLine;
  std::string transcript;  // the transcript's DOS name
};

// ---- the second caller's logon, on line 2 -------------------------------------

// The record the second caller named, or 0.
long FindCaller(Chat& c, const LogonAnswer& a, const std::string& password) {
  Module& m = c.m;
  core::UserFile users(m.files);
  const long count = users.RecordCount();
  long n = a.wantedRecord > 0 ? a.wantedRecord : 1;
  for (; n <= count; ++n) {
    if (n > 50 && (n - 50) % 50 == 0) core::Prompt(m, ".");
    const core::UserRecord r = users.Read(n);
    // Compared as the entry program's logon compares them: cut to the record's fields.
    const bool passwordRight = core::PasswordMatches(r.bytes(), password);
    const bool byName = !a.lastName.empty() && core::LastNameMatches(r.bytes(), a.lastName);
    if (passwordRight && (byName || n == a.wantedRecord)) {
      c.secondName = core::RightTrim(r.firstName());
      return n;
    }
    if (n == 50) core::Prompt(m, "Searching...");
    // A record number names that record; the next one is tried by name only.
    if (a.wantedRecord > 0 && n > a.wantedRecord) break;
  }
  return 0;
}

std::string ReadPassword(Module& m) {
  // The password is echoed as "*" and read as the entry program reads it.
  core::ConsoleOptions saved = m.options;
  m.options.entryInput = true;
  m.options.passwordMode = true;
  m.options.onGarbageLimit = [](Module&) { throw SecondCallerGone{}; };
  core::Prompt(m, "Password");
  core::LineInput(m);
  m.options = saved;
  return core::RightTrim(core::Upper(m.inputLine));
}

void SecondCallerLogon(Chat& c) {
  Module& m = c.m;
  for (int attempts = 1;; ++attempts) {
    core::Prompt(m, "First & Last names:");
    const std::string answer = core::Upper(core::LineInput(m));
    LogonAnswer a;
    bool found = false;
    if (!core::RightTrim(answer).empty()) {
      a = ReadLogonAnswer(answer);
      c.typedFirst = a.firstName;
      c.typedLast = a.lastName;
      const std::string password = ReadPassword(m);
      if (!password.empty()) found = FindCaller(c, a, password) > 0;
    }
    if (found) return;
    core::Send(m, "");
    if (attempts >= kLogonAttempts) {
      core::Send(m, "Too many incorrect entries.");
      m.clock.Pause(1);
      throw SecondCallerGone{};
    }
    core::Prompt(m, "Are you a new user? ");
    core::AskYesNo(m);
    if (m.key == "Y") {
      c.secondName = "J. Doe";
      return;
    }
  }
}

// ---- the chat ------------------------------------------------------------------

void ToAll(Chat& c, std::string_view bytes, std::string_view local) {
  c.lines.ToLine1(bytes);
  c.lines.ToLine2(bytes);
  c.m.console.Print(local);
}

void ToOne(Chat& c, Who who, std::string_view text) {
  const std::string line = std::string(text);
  if (who == Who::kLine1) c.lines.ToLine1(line + std::string(core::kLineEnd));
  if (who == Who::kLine2) c.lines.ToLine2(line + std::string(core::kLineEnd));
  if (who == Who::kLocal) c.m.console.Print(line + "\r\n");
}

void Help(Chat& c, Who who) {
  for (const char* text : {"Not all functions are operational!", "Enter commands alone on a line.",
                           "Bible Search-Reference --> B", "Page the SYSOP to CHAT --> S",
                           "Current Time ------------> T", "Who else is here? -------> W",
                           "Goodbye - Leave BBS -----> ESCAPE key", "For help ----------------> ?",
                           "(We are currently working on this module.)"})
    ToOne(c, who, text);
}

std::string NameOf(Chat& c, Who who) {
  switch (who) {
    case Who::kLine1: return c.m.s.firstName();
    case Who::kLine2: return c.secondName;
    case Who::kLocal: return core::SysopFirstName(c.m.s);
  }
  return {};
}

// T and W alone on a line: the time, and who is in the chat.
void Command(Chat& c, Who who, const std::string& typed) {
  const std::string k = core::Upper(core::Trim(typed));
  if (k == "T") ToOne(c, who, "The time is " + core::TimeText(c.m));
  if (k != "W") return;
  if (c.lines.mainRemote) ToOne(c, who, c.m.s.firstName() + " " + c.m.s.lastName() + " on line 1");
  else ToOne(c, who, c.m.s.firstName() + " " + c.m.s.lastName() + " at the sysop's keyboard");
  if (c.lines.line2Connected()) ToOne(c, who, c.secondName + " on line 2");
  ToOne(c, who, core::SysopName(c.m.s) + " (Sysop) at the board");
}

void StartChat(Chat& c) {
  Module& m = c.m;
  const std::string entering = "Entering CB Chat - enter ? for help";
  c.lines.ToLine1(entering + std::string(core::kLineEnd));
  c.lines.ToLine2(entering + std::string(core::kLineEnd));
  m.console.Print(entering + "\r\n");
  c.lines.Serve(1);
  if (c.lines.mainRemote) core::Send(m, "Entering CB Chat");
  platform::AppendLine(m.files, c.transcript,
                       "WCB " + core::TimeText(m) + " on " + core::DateText(m) + " with " + m.s.firstName() + " " +
                           m.s.lastName() + " & " + c.typedFirst + " " + c.typedLast);
  c.column = 0;
  c.chatLine.clear();
}

// One key from whoever typed one; false when nobody has.
bool NextKey(Chat& c, Who& who, std::string& key) {
  if (!(key = c.lines.KeyFromLine1()).empty()) {
    who = Who::kLine1;
  } else if (!(key = c.lines.KeyFromLine2()).empty()) {
    who = Who::kLine2;
  } else if (!(key = c.m.console.KeyIn()).empty()) {
    who = Who::kLocal;
  }
  return !key.empty();
}

// Takes back the last character typed on the current line, never the name in braces.
void RubOut(Chat& c, size_t prefix) {
  if (c.chatLine.size() <= prefix) return;
  c.chatLine.pop_back();
  c.m.console.Print(std::string{char(29), ' ', char(29)});
  c.lines.ToLine1("\b \b");
  c.lines.ToLine2("\b \b");
}

void Type(Chat& c, Who who, const std::string& key, size_t& prefix) {
  const bool rub = key == kLeftArrow || key[0] == kBackSpace || key[0] == kDelete;
  if (rub) {
    if (c.column > 0) RubOut(c, prefix);
    return;
  }
  if (key[0] == 0) return;  // other extended keys of the local keyboard
  if (c.column == 0 && key == "?") {
    Help(c, who);
    return;
  }
  std::string text = key;
  if (c.column == 0) {
    text = "{" + NameOf(c, who) + "} " + key;
    prefix = text.size() - 1;
  }
  ++c.column;
  c.chatLine += text;
  const bool full = c.column >= kLongestLine;
  if ((c.column > kBreakColumn && text == " ") || text == std::string(1, kReturn) || full) {
    if (full && text != " " && text != std::string(1, kReturn)) ToAll(c, text, text);
    std::string done = c.chatLine;
    if (!done.empty() && done.back() == kReturn) done.pop_back();
    platform::AppendLine(c.m.files, c.transcript, done);
    ToAll(c, "\r\n", "\r\n");
    const std::string typed = done.size() > prefix ? done.substr(prefix) : std::string();
    c.column = 0;
    c.chatLine.clear();
    Command(c, who, typed);
    return;
  }
  ToAll(c, text, text);
}

void EndChat(Chat& c) {
  const std::string bye = std::string("Exiting CB Chat!") + std::string(core::kLineEnd);
  c.lines.ToLine1(bye);
  c.lines.ToLine2(bye);
  c.m.console.Print("Exiting CB Chat!\r\n");
  if (c.lines.line2Connected()) {
    c.m.clock.Pause(2);
    c.lines.HangUpLine2();
  }
  c.lines.Serve(1);
  core::HandOver(c.m, core::kMainMenuModule);
}

void ChatLoop(Chat& c) {
  Module& m = c.m;
  size_t prefix = 0;
  for (;;) {
    if (c.lines.line2 && !c.lines.line2->Carrier()) {
      // The second caller has gone: the main caller carries on in the main menu.
      c.lines.HangUpLine2();
      core::HandOver(m, core::kMainMenuModule);
    }
    if (c.lines.mainRemote && !c.lines.line1->Carrier()) {
      // The main caller has gone. The second caller never logged on as that caller,
      // so the call ends for both and is booked as a dropped one.
      if (c.lines.line2) c.lines.HangUpLine2();
      m.s.carrierLost() = 1;
      core::HandOver(m, core::kGoodbyeModule);
    }
    try {
      core::TimeCheck(m);
    } catch (const core::HandOverSignal&) {
      // The call's time is up: the second caller is not left on the line.
      if (c.lines.line2) c.lines.HangUpLine2();
      throw;
    }
    Who who = Who::kLocal;
    std::string key;
    if (!NextKey(c, who, key)) {
      c.lines.WaitForAnyone(1.0);
      continue;
    }
    if (key[0] == kEscape) return EndChat(c);
    Type(c, who, key, prefix);
  }
}

}  // namespace

LogonAnswer ReadLogonAnswer(std::string_view answer) {
  LogonAnswer a;
  // Blanks after the answer are no name.
  const std::string text = core::RightTrim(answer);
  if (core::ValInt(text) > 0) a.wantedRecord = long(core::ValInt(text));
  const size_t comma = text.find(',');
  const size_t blank = text.find(' ');
  if (comma != std::string::npos) {
    a.wantedRecord = long(core::ValInt(text.substr(comma + 1)));
  } else if (blank != std::string::npos) {
    a.firstName = text.substr(0, blank);
    a.lastName = text.substr(blank + 1);
  } else {
    a.lastName = text;
  }
  return a;
}

core::ModuleInfo ChatInfo() {
  core::ModuleInfo info;
  info.name = "CB CHAT";
  info.errorTitle = "WCB Error";
  info.keepLineSpeed = true;
  return info;
}

void CbChat(Module& m) {
  // This module is the chat the second line leads to: nothing answers that line here.
  m.options.answerSecondLine = false;
  Chat c(m);
  c.transcript = core::WorkDirectory(m.s) + "-WCB.DAT";
  try {
    c.lines.FillUartTable();
    if (c.lines.mainRemote) c.lines.SetDivisor6(1);
    core::Send(m, "Please wait a moment while other user logs in...");
    c.lines.Serve(2);
    c.lines.SetDivisor6(2);
    // The second caller's logon: a lost line or an idle second caller ends only the
    // second caller's part; the main caller's macro keys are not theirs.
    // lineSpeed holds the second line's speed, and the console routines do not echo
    // while it is set: the logon is an ordinary dialogue, so it is put aside.
    const core::ConsoleOptions saved = m.options;
    const int16_t macroMode = m.s.macroMode();
    const int32_t lineSpeed = m.s.lineSpeed();
    m.s.macroMode() = 0;
    m.s.lineSpeed() = 0;
    m.options.onCarrierLost = [](Module&) { throw SecondCallerGone{}; };
    m.options.onIdleTimeout = [](Module&) { throw SecondCallerGone{}; };
    try {
      SecondCallerLogon(c);
    } catch (const SecondCallerGone&) {
      m.options = saved;
      m.s.macroMode() = macroMode;
      m.s.lineSpeed() = lineSpeed;
      c.lines.HangUpLine2();
      core::HandOver(m, core::kMainMenuModule);
    }
    m.options = saved;
    m.s.macroMode() = macroMode;
    m.s.lineSpeed() = lineSpeed;
    StartChat(c);
    ChatLoop(c);
  } catch (const core::BoardError& e) {
    if (m.s.viewCallerSwitch() > 0)
      m.console.SetStatusLine(core::ErrorStatusText(e.code(), e.line()));
    // The second caller is not left on a line nobody serves.
    try {
      if (c.lines.line2) c.lines.HangUpLine2();
    } catch (const core::BoardError&) {
    }
    c.lines.Serve(1);
    throw;
  }
}

}  // namespace chat
