// Logon: the name prompt, the search of USER.DAT, the new-user question, and the
// loading of a found caller with the day's bookkeeping (dropped-call penalty,
// expiry, promotion, the new day, the time allowance), up to the welcome sequence.
//
// The whole logon path is one call: WICK's RunCallerLogon(w, start) sets up the
// entry program's variables from the start-up (SYSTEM.DEF, USER.DEF, the new-user
// template, the command line's answer and event minute, the port's DTR drop) and
// runs RunLogon. From WELCOME.INF (kWelcome, kLocal) or the name prompt (kNamePrompt,
// a detected mailer) it goes through registration or the search to the hand-over,
// and never returns: it leaves by a HandOverSignal for WMENU.OVL, WPRIV.OVL,
// NETMAIL.OVL, BBS.OVL or WBYE.OVL, or for the entry program's restart (a dropped,
// refused or idle caller, hung up first). Record and USER.DEF failures leave as
// core::UserFileError and file failures as core::BoardError for the program's
// error handler.
#pragma once

#include "core/module.h"
#include "entry/entry_call.h"
#include "entry/wick.h"

namespace entry {

// The logon with the entry program's variables set up by the caller of the
// routine: the entry console, the welcome unless a mailer was detected, the name
// prompt.
[[noreturn]] void RunLogon(core::Module& m, EntryCall& call, LogonStart start);

// The name prompt, over and over, until the caller is logged on, registers, looks
// around or has had three tries.
[[noreturn]] void NamePrompt(core::Module& m, EntryCall& call);

// Splits call.logonAnswer into wantedRecord, typedFirstName, typedLastName and (after
// a semicolon) typedPassword. Returns true when the answer held a semicolon.
bool SplitLogonAnswer(EntryCall& call);

// The search of USER.DAT for the typed last name and password, or the wanted record
// and password; returns the record found, 0 when none. Shows the progress dots.
long SearchUsers(core::Module& m, EntryCall& call);

// An empty answer or a failed search: the third try hangs up, otherwise the caller
// is asked whether new; yes leads to registration, no returns.
void NewUserQuestion(core::Module& m, EntryCall& call);

// The caller's terminal width for the rest of the call from the window the line was
// told (a telnet client's or an SSH terminal's); the user record's width stays.
// Without a window told, the record's width loaded into the session stays.
void TakeLineWidth(core::Module& m);

// Logs on record `record`: load, the day's bookkeeping, the record written back,
// then the welcome sequence.
[[noreturn]] void LogonProper(core::Module& m, EntryCall& call, long record);
// A new user just stored: the allowance choice and the rest of the logon.
[[noreturn]] void FirstLogon(core::Module& m, EntryCall& call);

// The time allowance of an access level, in minutes.
struct Allowance {
  int dailyMinutes;
  int callMinutes;
  int chatMinutes;
};
Allowance AllowanceFor(int accessLevel);

// The minute of the day the call ends, from the logon minute, the call's and the
// day's minutes left, and the next event (0 = none).
int SessionEndMinute(int logonMinute, int callMinutes, int remainingMinutes, int eventMinute);

}  // namespace entry
