// Around the logon: WELCOME.INF before the name prompt; after it the bulletins, the
// greeting, the caller log, the sysop's alert, the macro start, the notices of
// waiting mail and files, the caller's statistics, and the hand-over.
#pragma once

#include <string>

#include "core/module.h"
#include "entry/entry_call.h"

namespace entry {

using core::kNetMailModule;
using core::kPrivateMailModule;

// WELCOME.INF and the local cursor.
void Welcome(core::Module& m, EntryCall& call);

// Everything after the logon, up to the hand-over to WMENU.OVL, WPRIV.OVL or
// NETMAIL.OVL.
[[noreturn]] void AfterLogon(core::Module& m, EntryCall& call);
// A caller without a record (looking around, or rejected): the call's time limit
// from now, then the greeting and the caller log.
[[noreturn]] void ContinueUnregistered(core::Module& m, EntryCall& call);

// "Good morning JOHN. It's Jan. 30, 1991 at 12:00:00."
std::string Greeting(core::Module& m);
// "morning" before 12:00, "evening" from 18:00, "afternoon" between.
std::string DayPart(int hour);
// The four-character month abbreviation ("Jan.", "May ", "June").
std::string MonthAbbreviation(int month);
// The closing statistics line: caller number, minutes or hours, calls, last call.
std::string StatisticsLine(core::Module& m, long callTotal);

}  // namespace entry
