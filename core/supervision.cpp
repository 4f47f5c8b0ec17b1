/*
 * Keeps watch over a call while a module runs: start-up steps, time and ring checks, the sysop's
 * interrupt menu, the status line and the error log. Much of this turns on the port number.
 * SysopInterrupt swaps portNumber with savedPortNumber, and a zero portNumber with a positive
 * baudRate then marks a call the sysop has taken over; GiveCallBack swaps them again.
 * ShowStatusLine and ModuleStart read the same pair to decide what the status line says.
 */
#include "core/node_table.h"
#include "core/platform/node.h"
#include "core/supervision.h"

#include <utility>

#include "core/base/board_error.h"
#include "core/board_lines.h"
#include "core/caller_line.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/user_record.h"

namespace core {
namespace {

constexpr int kMinutesPerDay = 1440;
constexpr std::string_view kGiveBackLine = " Give Back FULL control=ESC";

void ShowMenu(Module& m) {
  SessionState& s = m.s;
  platform::LocalConsole& c = m.console;
  c.PrintLine("---- Sysop Interrupt ----");
  c.PrintLine("OPPS mistake! exit   { O or CR }");
  c.PrintLine("Twit this caller NOW { T }");
  c.PrintLine("WIPE OUT user NOW    { W }");
  c.PrintLine("Goodbye nicely...    { G }");
  c.PrintLine("UP Access   +1   " + Printed(s.accessLevel()) + "  { U }");
  c.PrintLine("DOWN Access -1   " + Printed(s.accessLevel()) + "  { D }");
  c.PrintLine("Sys Time +10  " + Printed(s.sessionEndMinute()) + "  { M }");
  c.PrintLine("Sys Time -10  " + Printed(s.sessionEndMinute()) + "  { L }");
  c.PrintLine("CB CHATTime +10 " + Printed(s.chatMinutes()) + "  { C }");
  c.PrintLine("Sysop CHAT FORCED    { S }");
  c.PrintLine("FileXfer unlimited" + Signed(s.fileXferGrant()) + "  { F }");
  c.PrintLine("View caller switch" + Signed(s.viewCallerSwitch()) + " { V }");
  c.PrintLine("");
  c.Print("Do something QUICK -> ");
}

std::string WaitLocalKey(Module& m) {
  for (;;) {
    // An empty result leads to another wait, so the key returned has at least one character and
    // SysopInterrupt may look at k[0].
    std::string k = m.console.KeyIn();
    if (!k.empty()) return k;
    m.console.WaitKey(m.clock, 1.0);
  }
}

// The end of the call moved by the sysop stays a minute of the day, so that it is
// still reached (a call moved past midnight ends on the next day's minute).
void MoveSessionEnd(Module& m, int minutes) {
  int32_t& end = m.s.sessionEndMinute();
  // A C++ remainder keeps the sign, hence the second step: 1435 + 10 gives 1445 and then 5, while
  // 5 - 10 gives -5 and then 1435.
  end = ((end + minutes) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
}

}  // namespace

std::string StatusLine(Module& m, std::string_view moduleName) {
  SessionState& s = m.s;
  return s.firstName() + " " + s.lastName() + "," + Printed(s.userRecordNumber()) + " in " +
         std::string(moduleName) + " at" + Printed(s.baudRate()) + " baud on port" +
         Printed(s.portNumber()) + (platform::NodeNumber() > 0 ? "node" + Printed(platform::NodeNumber()) : "") +
         "  " + TimeText(m);
}

void ShowStatusLine(Module& m) {
  // The swap in SysopInterrupt leaves baudRate alone, so the speed still tells of a caller. This
  // case comes first, so the escape hint shows even when viewCallerSwitch is 0.
  if (m.s.portNumber() == 0 && m.s.baudRate() > 0) {
    m.console.SetStatusLine(kGiveBackLine);
  } else if (m.s.viewCallerSwitch() != 0) {
    m.console.SetStatusLine(m.info.statusLine ? m.info.statusLine(m) : StatusLine(m, m.info.name));
  } else {
    m.console.SetStatusLine("");
  }
}

void ReprogramPort(Module& m) {
  if (m.s.portNumber() != 0) SetCallerSpeed(m, m.s.baudRate());
}

void ModuleStart(Module& m) {
  if (!m.info.keepLineSpeed) m.s.lineSpeed() = 0;
  ReprogramPort(m);
  const bool fullControl = m.s.portNumber() == 0 && m.s.baudRate() > 0;
  // With the switch at 0 and no take-over the call is skipped, because ShowStatusLine would then
  // blank the line instead of leaving it as it was.
  if (m.s.viewCallerSwitch() != 0 || fullControl) ShowStatusLine(m);
  MarkNode(m, m.info.name);
}

void TimeCheck(Module& m) {
  if (MinuteOfDay(m.clock.Timer()) != m.s.sessionEndMinute()) return;
  SendDirect(m, "");
  SendDirect(m, "Time Expired for this Call");
  SendDirect(m, "");
  HandOver(m, kGoodbyeModule);
}

void CheckPreLogonLimit(Module& m) {
  if (m.options.preLogonLimit) m.options.preLogonLimit(m);
}

void CheckCallLimits(Module& m) {
  if (m.options.timeCheck) TimeCheck(m);
  CheckPreLogonLimit(m);
}

void CheckSecondLineRing(Module& m) {
  if (m.s.secondLineState != 2 || m.answeringSecondLine || !m.options.answerSecondLine) return;
  if (!SecondLineRinging(m)) return;
  // The destructor clears the flag on every way out, including an exception from AnswerSecondLine;
  // otherwise later rings would be ignored.
  struct Answering {
    bool& flag;
    ~Answering() { flag = false; }
  } answering{m.answeringSecondLine = true};
  AnswerSecondLine(m);
}

void SuperviseLine(Module& m) {
  CheckCallLimits(m);
  CheckSecondLineRing(m);
}

void AnswerSysopEscape(Module& m) {
  if (m.options.onSysopEscape) {
    m.options.onSysopEscape(m);
  } else {
    SysopInterrupt(m);
  }
}

void GiveCallBack(Module& m) {
  // Undoes the swap SysopInterrupt left in place on escape. It comes first because ShowStatusLine
  // reads portNumber and would show the give-back line again if 0 were still there.
  std::swap(m.s.portNumber(), m.s.savedPortNumber());
  SetCallerSpeed(m, m.s.baudRate());
  m.console.Cls();
  ShowStatusLine(m);
  RedrawPrompt(m);
}

std::string PromptShownAgain(Module& m) {
  if (m.lastPrompt.empty()) return "";
  std::string text = m.lastPrompt + " ";
  if (m.takingLine) text += m.options.passwordMode ? std::string(m.inputLine.size(), '*') : m.inputLine;
  return text;
}

void RedrawPrompt(Module& m) {
  const std::string text = PromptShownAgain(m);
  if (text.empty()) return;
  if (IsLocalCall(m)) {
    m.console.Print(text);
  } else {
    SendDirectBytes(m, std::string(kLineEnd) + text, text);
  }
}

void SysopInterrupt(Module& m) {
  SessionState& s = m.s;
  platform::LocalConsole& c = m.console;
  // Row 25 is the status line throughout: the menu's own lines scroll above it, and
  // what it said before comes back when the sysop is done.
  const std::string statusBefore = c.Row(25);
  // Puts the caller's port number aside while the menu is up: with port 2 and 0 saved, the menu
  // runs with portNumber 0 and 2 saved. O and G swap back before they leave, while escape keeps
  // the swap for GiveCallBack to undo.
  std::swap(s.portNumber(), s.savedPortNumber());
  c.Cls();
  c.SetCursorVisible(true);
  c.SetStatusLine("Take FULL Control = ESC");
  c.Locate(1, 1);
  c.PrintLine("\aNow you did it!!!\a");
  c.PrintLine("");
  c.PrintLine("");
  for (;;) {
    ShowMenu(m);
    std::string k = WaitLocalKey(m);
    c.PrintLine(k[0] == '\0' ? std::string_view{} : std::string_view(k));
    k = Upper(k);
    if (k == "\x1b") {
      // The sysop keeps the call; escape in a later key wait gives it back. The
      // sysop now answers the question the caller was asked.
      c.Cls();
      if (s.portNumber() == 0) {
        c.SetStatusLine(kGiveBackLine);
        RedrawPrompt(m);
      } else {
        c.SetStatusLine(statusBefore);
      }
      return;
    }
    if (k == "O" || k == "\r") {
      c.Cls();
      std::swap(s.portNumber(), s.savedPortNumber());
      m.key.clear();
      c.SetCursorVisible(s.viewCallerSwitch() == 1);
      // V may have changed the switch since the menu opened, so its present value decides: at 0,
      // or with nothing saved from row 25, the line is worked out afresh instead of restored.
      if (s.viewCallerSwitch() == 0 || statusBefore.empty()) {
        ShowStatusLine(m);
      } else {
        c.SetStatusLine(statusBefore);
      }
      // The caller's screen is as it was; the sysop's mirror shows the question again.
      if (s.viewCallerSwitch() == 1) c.Print(PromptShownAgain(m));
      return;
    }
    if (k == "T") RestartEntry(m);
    if (k == "W") {
      // Only a record that is there: wiping must not grow USER.DAT.
      UserFile users(m.files);
      if (s.userRecordNumber() > 0 && s.userRecordNumber() <= users.RecordCount())
        users.Update(s.userRecordNumber(), [](UserRecord& r) { r.Free(); });
      c.PrintLine("User's record is now WIPED OUT");
      c.PrintLine("");
      continue;
    }
    if (k == "G") {
      // The caller's number has to be back in portNumber before the hand-over, since the session
      // block crosses as it stands.
      std::swap(s.portNumber(), s.savedPortNumber());
      HandOver(m, kGoodbyeModule);
    }
    if (k == "S") {
      c.Locate(25, 1);
      HandOver(m, kSysopChatModule);
    }
    if (k == "U") s.accessLevel() += 1;
    if (k == "D") s.accessLevel() -= 1;
    if (k == "M") MoveSessionEnd(m, 10);
    if (k == "L") MoveSessionEnd(m, -10);
    if (k == "C") s.chatMinutes() += 10;
    if (k == "F") {
      s.uploadCount() = 0;
      s.downloadCount() = 0;
      if (++s.fileXferGrant() > 9) s.fileXferGrant() = 0;
    }
    if (k == "V") {
      if (++s.viewCallerSwitch() > 2) s.viewCallerSwitch() = 0;
    }
    // Wipes the old menu so that the next pass prints it with the new figures; an unknown key also
    // ends here. W skips this to keep its message on the screen.
    c.Cls();
  }
}

std::string TimeText(Module& m) { return ClockText(long(m.clock.Timer())); }

std::string DateText(Module& m) {
  const platform::Date d = m.clock.Today();
  return DateText(d.year, d.month, d.day);
}

std::string RecordDate(Module& m) {
  const platform::Date d = m.clock.Today();
  return DateYYMMDD(d.year, d.month, d.day);
}

std::string ErrorStatusText(int code, int line) {
  return "Error " + Bare(code) + " in line " + Bare(line) + " check it out";
}

std::string ErrorLogLine(Module& m, int code, int line) {
  if (m.info.errorLine) return m.info.errorLine(m, code, line);
  return m.info.errorTitle + Printed(code) + " in line" + Printed(line) + " by " +
         m.s.firstName() + " " + m.s.lastName() + " at " + TimeText(m) + " on " + DateText(m) +
         m.errorText;
}

void ReportHostDefProblems(Module& m) {
  for (const std::string& problem : HostDefProblems()) {
    m.console.PrintLine(problem);
    const std::string entry = m.info.errorTitle + " " + problem + " at " + TimeText(m) + " on " + DateText(m);
    // Each entry has its own try, so a log that cannot be written does not keep the remaining
    // problems off the sysop's screen.
    try {
      platform::AppendLine(m.files, kErrorLog, entry);
    } catch (const BoardError& e) {
      m.console.PrintLine(std::string(kErrorLog) + ": " + e.what());
    }
  }
}

HandOverTarget ModuleErrorHandler(Module& m, int code, int line) {
  // Runs before the entry is built, so what it changes in the module, errorText for example, shows
  // in the log.
  if (m.info.beforeErrorLog) m.info.beforeErrorLog(m, code, line);
  std::string entry = ErrorLogLine(m, code, line);
  try {
    platform::AppendLine(m.files, kErrorLog, entry);
  } catch (const BoardError& e) {
    // The log itself could not be written (a full disk): the sysop sees both.
    m.console.PrintLine(entry);
    m.console.PrintLine(std::string(kErrorLog) + ": " + e.what());
  }
  const std::string& target = m.info.errorTarget;
  // The hand-over is returned and not made here; its second field is false only when the target is
  // the entry program.
  return HandOverTarget{target, target != kEntryProgram, line};
}

}  // namespace core
