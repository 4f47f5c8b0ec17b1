// The entry program's variables for one caller's logon, and the entry program's
// variant of the console routines: what follows a lost carrier, an idle caller, the
// sysop's escape and too many garbage keys during the logon dialogues.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/module.h"
#include "core/base/numbers.h"
#include "core/user_record.h"

namespace entry {

struct SystemDef;

struct EntryCall {
  // Given by the program before the logon.
  const SystemDef* system = nullptr;
  core::UserDef userDef;
  core::UserRecord userTemplate;  // the new user's record being built
  std::string commandLogon;       // the command line's answer to the name prompt
  int eventMinute = 0;            // the command line's next event, 0 = none
  // Hangs up the caller's line. Empty: DTR off for 2 seconds, then on again.
  std::function<void(core::Module&)> hangUp;
  // When the caller was answered (time of day): from then on a caller who has not
  // logged on (or gone on to look around) has the new user's minutes per call.
  std::optional<double> answeredAt;

  // The logon's own variables.
  std::string logonAnswer;
  std::string typedFirstName;
  std::string typedLastName;
  std::string typedPassword;
  long wantedRecord = 0;
  int nameTries = 0;
  int lookAround = 0;        // 1: the caller chose to look around or register
  bool newUser = false;      // registered in this call
  std::string todayDate;     // "YYMMDD"
  std::string logonTime;     // "hh:mm:ss"
  core::UserRecord recordText;
  core::UserRecord recordAsRead;  // recordText as logon read it: what logon changed is written back
  long callTotal = 0;        // total calls, as counted by this call's log entry
  long logRecord = 0;
};

// Switches `m` to the entry program's console variant for the dialogues of `call`
// (which must outlive them).
void UseEntryConsole(core::Module& m, EntryCall& call);

// The bound on the call before the logon: a remote caller still in the dialogues
// when the new user's minutes per call (USER.DEF's default) have passed since the
// answer is told the time has expired and hung up.
void PreLogonLimit(core::Module& m, EntryCall& call);
// The caller is in (logged on or looking around): the bound no longer runs.
void EndPreLogonLimit(core::Module& m, EntryCall& call);

// Hangs up and restarts the entry program for the next caller. Does not return.
[[noreturn]] void DropLineAndRestart(core::Module& m, EntryCall& call);

// Appends the TRASHCAN.USR line for the caller now in the session.
void WriteTrashCanLine(core::Module& m, std::string_view reason);

// Text to the caller with neither a line end nor the prompt's blank.
void SendRaw(core::Module& m, std::string_view text);

// The time of day "hh:mm:ss", the date "mm-dd-yyyy" and the record date "YYMMDD".
std::string TodayYYMMDD(core::Module& m);

// The century rule of record dates (core/base/numbers.h).
using core::DateBefore;
using core::FourDigitYear;
// Today plus four months, as the expiry date is kept: "YYMMDD" with today's day.
std::string ExpiryFromToday(core::Module& m);

}  // namespace entry
