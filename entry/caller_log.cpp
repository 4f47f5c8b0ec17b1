/*
 * Keeps the rotating log of calls in CALLER.LOG. WriteCallerLog takes the last used record and the
 * call total from the header in record 1, advances both, and writes the header back before the
 * entry itself. CallerLogText takes the caller from the session, so name, record number and mail
 * command must be set before the call is logged.
 */
#include "entry/caller_log.h"

#include "core/platform/node.h"
#include "core/supervision.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/platform/record_lock.h"
#include "entry/entry_call.h"

namespace entry {
namespace {
constexpr std::string_view kCallerLog = "CALLER.LOG";
constexpr long kFirstEntry = 2;
constexpr long kLastEntry = 501;

std::string Record(std::string_view text) { return core::PadRight(text, kCallerLogRecordLength); }
}  // namespace

std::string CallerLogText(core::Module& m, long callTotal, bool newUser) {
  core::SessionState& s = m.s;
  // On a board of many lines the log says which node took the call.
  const std::string node = platform::NodeNumber() > 0 ? " node" + core::Signed(platform::NodeNumber()) : "";
  const std::string when = node + " called at " + TimeText(m) + " on " + DateText(m);
  if (s.userRecordNumber() == 0) return core::Signed(callTotal) + " (unregistered caller)" + when;
  std::string suffix = newUser ? " (New User)" : "";
  const std::string& mail = s.mailCommand();
  // A mail word set at the connect replaces the new-user suffix; it must match ConnectHandling's
  // table letter for letter.
  if (mail == "Rmail") suffix = "(RBBS mail)";
  if (mail == "Amail") suffix = "(ASCII mail)";
  if (mail == "Wmail") suffix = "(WICK mail)";
  return core::Left(core::Signed(callTotal) + " " + s.firstName() + " " + s.lastName() + "," +
                        core::Bare(s.userRecordNumber()) + when + " " + suffix,
                    kCallerLogRecordLength);
}

// The lock is held from the first look at the header until both records are written; two nodes
// reading the same header would otherwise take the same record and lose a count.
CallerLogEntry WriteCallerLog(core::Module& m, bool newUser) {
  // Callers on other nodes count their calls in the same header.
  platform::RecordLock lock = platform::RecordLock::Whole(m.files, kCallerLog);
  platform::RecordFile log(m.files, kCallerLog, kCallerLogRecordLength);
  CallerLogEntry e;
  long callTotal = 0;
  if (log.RecordCount() == 0) {
    log.Put(1, Record("1 1 TOTAL CALLS"));
    e.record = kFirstEntry;
  } else {
    const std::string header = log.Get(1);
    // Searching from the second character keeps a blank in first place from ending the record
    // number. With "57 1203 ..." the blank is at 3, giving last 57 and total 1203, so this call is
    // number 1203 + 1 in record 58.
    size_t blank = core::InStr(2, header, " ");
    long last = long(core::ValInt(blank ? core::Left(header, blank - 1) : header));
    callTotal = blank ? std::max(0L, long(core::ValInt(core::Mid(header, blank + 1)))) : 0;
    // A header that names no entry record (or the header itself) starts the rotation over.
    e.record = last >= kLastEntry || last < 1 ? kFirstEntry : last + 1;
  }
  e.callTotal = callTotal + 1;
  log.Put(1, Record(core::Bare(e.record) + core::Signed(e.callTotal) + " (total records + total CALLS)"));
  log.Put(e.record, Record(CallerLogText(m, e.callTotal, newUser)));
  return e;
}

}  // namespace entry
