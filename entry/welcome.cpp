/*
 * Runs the parts of a call on either side of the logon. Welcome shows the opening text and sets
 * the local cursor; AfterLogon shows bulletins and a greeting, writes the caller log and leaves
 * through one of several HandOver calls, none of which returns. Callers without a record come in
 * through ContinueUnregistered, which has to set their time limit first. The log comes before the
 * hand-over because its call total passes through EntryCall into the statistics line.
 */
#include "entry/welcome.h"

#include <algorithm>
#include <string>

#include "core/base/key_codes.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/supervision.h"
#include "entry/caller_log.h"
#include "entry/show_text_file.h"
#include "entry/system_def.h"

namespace entry {
namespace {

using core::kBell;
constexpr double kMacroAbortSeconds = 7;

// The match is exact, capitals included. AfterLogon uses it to leave out the bulletins and
// greeting and to choose the net mail module.
bool IsMailProgram(const std::string& mailCommand) {
  return mailCommand == "Amail" || mailCommand == "Rmail" || mailCommand == "Wmail";
}

// Waits up to `seconds` for a key from the caller (the local keyboard on a local
// call) and takes it.
bool CallerKeyWithin(core::Module& m, double seconds) {
  // Elapsed time is summed from one Timer reading to the next, and no slice is longer than the
  // time still left, so the wait ends close to `seconds`.
  double last = m.clock.Timer();
  double waited = 0;
  // Bounded in passes too, in case a clock stands still.
  for (int pass = 0; pass < 100000 && waited < seconds; ++pass) {
    double slice = std::min(seconds - waited, m.console.keyboardSlice());
    if (core::IsLocalCall(m)) {
      if (!m.console.KeyIn().empty()) return true;
      m.console.WaitKey(m.clock, slice);
    } else {
      if (core::CallerKeyWaiting(m)) {
        core::TakeCallerKey(m);
        return true;
      }
      core::CheckCarrier(m);
      if (m.callerLine) {
        m.callerLine->Wait(slice);
      } else {
        m.console.WaitKey(m.clock, slice);
      }
    }
    double now = m.clock.Timer();
    waited += core::SecondsBetween(last, now);
    last = now;
  }
  return false;
}

// Returns only when a key aborts the macro. Otherwise HandOver leaves with macroMode still 1; the
// abort clears it, and AfterLogon goes on to the notices.
void MacroStart(core::Module& m) {
  core::SessionState& s = m.s;
  core::Send(m, "");
  core::Send(m, s.attr(12) + "MACRO will start in 5 seconds - Hit ANY KEY to ABORT" + s.attrNormal());
  m.clock.Pause(2);
  if (!CallerKeyWithin(m, kMacroAbortSeconds)) {
    core::Send(m, s.attr(10) + "Executing Macro" + s.attrNormal());
    core::HandOver(m, core::kMainMenuModule);
  }
  core::Send(m, "");
  core::Send(m, s.attr(12) + "** ABORT **" + s.attrNormal());
  s.macroMode() = 0;
}

// Builds one line from both counts: 3 new messages and 2 private ones give "New Messages (3)
// waiting, and Private Mail (2) waiting, read Mail now?". The question comes only with private
// mail. "Y" leaves at once, without the statistics line; another answer falls through to it.
[[noreturn]] void Notices(core::Module& m, long callTotal) {
  core::SessionState& s = m.s;
  if (s.privateFileCount() != 0)
    core::Send(m, s.attr(8) + "You have" + s.attr(7) + core::Signed(s.privateFileCount()) + s.attr(8) +
                      " Private Files waiting for Transfer" + s.attrNormal());
  std::string line;
  if (s.newMessageCount() != 0)
    line = s.attr(8) + "New Messages (" + s.attr(7) + core::Bare(s.newMessageCount()) + s.attr(8) +
           ") waiting" + s.attrNormal();
  if (s.newMessageCount() != 0 && s.privateMailCount() != 0) line += ", and ";
  if (s.privateMailCount() != 0) {
    line += s.attr(8) + "Private Mail (" + s.attr(7) + core::Bare(s.privateMailCount()) + s.attr(8) +
            ") waiting, " + s.attrHighlight() + "read Mail now?" + s.attrNormal();
    core::Prompt(m, line);
    core::AskYesNo(m);
    if (m.key == "Y") {
      s.privateMailMode() = "T";
      core::Send(m, "");
      core::HandOver(m, kPrivateMailModule);
    }
  } else if (!line.empty()) {
    // Nothing is asked: the notice is a line of its own.
    core::Send(m, line);
  }
  if (s.viewCallerSwitch() > 0) m.console.SetStatusLine(std::string(79, ' '));
  core::Send(m, StatisticsLine(m, callTotal));
  core::HandOver(m, core::kMainMenuModule);
}

}  // namespace

void Welcome(core::Module& m, EntryCall& call) {
  m.lineCount = 0;
  ShowTextFile(m, "WELCOME.INF");
  m.clock.Pause(1);
  core::Send(m, "");
  m.lineCount = 0;
  m.console.SetCursorVisible(m.s.viewCallerSwitch() == 1);
  if (call.system) m.console.SetCursorShape(call.system->cursorStartLine, call.system->cursorStopLine);
}

void AfterLogon(core::Module& m, EntryCall& call) {
  core::SessionState& s = m.s;
  const bool mailProgram = IsMailProgram(s.mailCommand());
  if (!mailProgram) {
    core::Send(m, s.attr(11));
    // Level 5 gets BULLET-5.INF; a level outside 0 to 9 gets only the general bulletin.
    if (s.accessLevel() >= 0 && s.accessLevel() <= 9) ShowTextFile(m, "BULLET-" + core::Bare(s.accessLevel()) + ".INF");
    core::Send(m, s.attr(12));
    ShowTextFile(m, "BULLETIN.INF");
    core::Send(m, s.attr(8));
    core::SendCentered(m, Greeting(m));
  }
  // Done for mail programs too, and ahead of the first HandOver, so that no caller leaves from
  // here unlogged.
  CallerLogEntry entry = WriteCallerLog(m, call.newUser);
  call.logRecord = entry.record;
  call.callTotal = entry.callTotal;

  if (s.sysopAlert() == 1 && s.viewCallerSwitch() >= 1) {
    m.console.Cls();
    m.console.Locate(12, 5);
    m.console.Print("Sysop ALERT! " + std::string(1, kBell) + s.firstName() + " " + s.lastName() + "," +
                    core::Bare(s.userRecordNumber()) + " is logging into the system!!!" + std::string(1, kBell));
  }
  // Tested before the mail program check: a mailer with record number 0 goes to the main menu, not
  // to the net mail module.
  if (s.userRecordNumber() == 0 || call.lookAround == 1) {
    core::Send(m, "");
    core::HandOver(m, core::kMainMenuModule);
  }
  if (mailProgram) core::HandOver(m, kNetMailModule);
  m.centerFlag = 1;
  if (s.macroMode() == 1) MacroStart(m);
  Notices(m, call.callTotal);
}

void ContinueUnregistered(core::Module& m, EntryCall& call) {
  EndPreLogonLimit(m, call);
  // The limit set at start-up counted from then, not from this caller's arrival.
  m.s.sessionEndMinute() = core::RoundedMinute(m.clock.Timer(), m.s.callMinutes());
  AfterLogon(m, call);
}

std::string DayPart(int hour) {
  if (hour < 12) return "morning";
  if (hour >= 18) return "evening";
  return "afternoon";
}

std::string MonthAbbreviation(int month) {
  static constexpr std::string_view kMonths = "Jan.Feb.Mar.Apr.May JuneJulyAug.Sep.Oct.Nov.Dec.";
  // Each name fills four characters, so month 5 starts at 4 * 5 - 4 = 16 and gives "May " with its
  // blank. The clamp keeps substr inside the string: month 0 would turn into a huge offset and
  // throw.
  month = std::clamp(month, 1, 12);
  return std::string(kMonths.substr(size_t(4 * month - 4), 4));
}

std::string Greeting(core::Module& m) {
  platform::Date d = m.clock.Today();
  // Read once, so that the part of the day and the printed time agree; the first two characters
  // must be the hour.
  const std::string time = TimeText(m);
  return "Good " + DayPart(int(core::ValInt(time.substr(0, 2)))) + " " + m.s.firstName() + ". " + "It's " +
         MonthAbbreviation(d.month) + " " + core::Bare(d.day) + ", " + core::Bare(d.year) + " at " + time + "." +
         m.s.attrNormal();
}

std::string StatisticsLine(core::Module& m, long callTotal) {
  core::SessionState& s = m.s;
  std::string line = s.attrNormal() + "Caller #" + s.attr(7) + core::Signed(callTotal) + s.attrNormal() +
                     " You've logged" + s.attr(7);
  // 9999 minutes are still shown as minutes; from 10000 on the figure is divided by 60 and shown
  // as hours.
  if (s.totalMinutes() < 10000) {
    line += core::Signed(s.totalMinutes()) + s.attrNormal() + " Min. in";
  } else {
    line += core::Signed(s.totalMinutes() / 60) + s.attrNormal() + " hrs. in";
  }
  const std::string& last = s.lastCallDate();
  // The record keeps two year digits; the line shows all four.
  line += s.attr(7) + core::Signed(s.totalCalls()) + s.attrNormal() + " calls, last on " + s.attr(7) +
          core::LongDate(last) + s.attrNormal() + ".";
  return line;
}

}  // namespace entry
