/*
 * Sets up the console for the logon dialogues and ends calls that fail there. UseEntryConsole
 * hangs callbacks on the module's options; lost carrier, idle time, the sysop's escape, garbage
 * and the time limit all finish in DropLineAndRestart, which does not return. The helpers below
 * write the log line for dumped callers and work out record dates.
 */
#include "entry/entry_call.h"

#include "entry/logon.h"

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/serial_port.h"
#include "core/supervision.h"

namespace entry {
namespace {
constexpr std::string_view kTrashCanLog = "TRASHCAN.USR";
}  // namespace

// The callbacks keep a pointer to `call` and read it when they fire, so a later change to its
// hang-up function or template counts. The time limit is different: it is installed only if
// answeredAt is already set.
void UseEntryConsole(core::Module& m, EntryCall& call) {
  core::ConsoleOptions& o = m.options;
  // The call's time limit starts at logon; the next module enforces it.
  o.timeCheck = false;
  o.entryPaging = true;
  o.entryInput = true;
  o.passwordMode = false;
  o.refusedCount = 0;
  EntryCall* c = &call;
  o.onCarrierLost = [c](core::Module& mm) { DropLineAndRestart(mm, *c); };
  o.onIdleTimeout = [c](core::Module& mm) { DropLineAndRestart(mm, *c); };
  // The log line is written first, because nothing after DropLineAndRestart would run.
  o.onSysopEscape = [c](core::Module& mm) {
    WriteTrashCanLine(mm, "sysop's ESC");
    DropLineAndRestart(mm, *c);
  };
  o.onGarbageLimit = [c](core::Module& mm) {
    WriteTrashCanLine(mm, "too many garbage characters");
    DropLineAndRestart(mm, *c);
  };
  o.preLogonLimit = nullptr;
  if (call.answeredAt) o.preLogonLimit = [c](core::Module& mm) { PreLogonLimit(mm, *c); };
}

void PreLogonLimit(core::Module& m, EntryCall& call) {
  if (!call.answeredAt || core::IsLocalCall(m)) return;
  long minutes = call.userTemplate.callMinutes();
  // A default of no minutes would hang up every caller at the answer.
  if (minutes <= 0) minutes = AllowanceFor(0).callMinutes;
  // With 20 minutes per call the caller may stay while fewer than 1200 seconds have passed; at
  // 1200 the call ends.
  if (core::SecondsBetween(*call.answeredAt, m.clock.Timer()) < double(minutes) * 60) return;
  // Switched off before the farewell lines go out, so that a check made while sending them finds
  // no limit to enforce.
  EndPreLogonLimit(m, call);
  core::SendDirect(m, "");
  core::SendDirect(m, "Time Expired for this Call");
  core::SendDirect(m, "");
  DropLineAndRestart(m, call);
}

void EndPreLogonLimit(core::Module& m, EntryCall& call) {
  call.answeredAt.reset();
  m.options.preLogonLimit = nullptr;
}

// The call's own hang-up function takes precedence; a local call without one has no line to drop
// and goes straight to the restart.
void DropLineAndRestart(core::Module& m, EntryCall& call) {
  if (call.hangUp) {
    call.hangUp(m);
  } else if (m.callerLine && !core::IsLocalCall(m)) {
    core::DropLine(*m.callerLine, m.clock);
  }
  core::RestartEntry(m);
}

void WriteTrashCanLine(core::Module& m, std::string_view reason) {
  platform::AppendLine(m.files, kTrashCanLog,
                       m.s.firstName() + " " + m.s.lastName() + " at " + TimeText(m) + " on " +
                           DateText(m) + core::Printed(m.s.baudRate()) + "baud, dumped for " +
                           std::string(reason));
}

void SendRaw(core::Module& m, std::string_view text) {
  core::WriteCaller(m, text);
  core::MirrorLocal(m, text);
}


std::string TodayYYMMDD(core::Module& m) { return core::RecordDate(m); }


// One subtraction is enough, since the month is at most 12 + 4. On 15 November 1990, 11 + 4 = 15
// becomes month 3 of 1991: "910315".
std::string ExpiryFromToday(core::Module& m) {
  platform::Date d = m.clock.Today();
  int month = d.month + 4;
  int year = d.year;
  if (month > 12) {
    month -= 12;
    ++year;
  }
  return core::DateYYMMDD(year, month, d.day);
}

}  // namespace entry
