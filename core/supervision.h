// Session supervision: starting a module, the call's time limit, the sysop's
// interrupt menu, the second line's ring, handing the call on, and the error log.
//
// The console routines ask supervision at fixed points (before each line, in key
// waits); supervision never sends through SendLine itself. What it says to the
// caller goes through the direct door of core/caller_line.h (SendDirect), and what
// the sysop sees goes to the local screen.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "core/module.h"
#include "core/module_files.h"

namespace core {

inline constexpr std::string_view kErrorLog = "-ERRORS-.ERR";

// The first steps of every module: channels 1..9 closed (each routine closes its
// own files), lineSpeed 0, the caller port reprogrammed, the status line shown.
void ModuleStart(Module& m);
// Programs the caller's port for the caller's speed again: at the module's start, and
// after a program that had the line (a transfer, an archiver) ends.
void ReprogramPort(Module& m);
// Row 25 as the module shows it: its status line, or while the sysop has taken the
// call over, the key that gives it back. Nothing when viewCallerSwitch is 0.
void ShowStatusLine(Module& m);
// The module's status line for row 25: "FIRST LAST, 12  in MODULE at 2400  baud on
// port 1   hh:mm:ss".
std::string StatusLine(Module& m, std::string_view moduleName);

// Ends the call with "Time Expired for this Call" when the minute of the day has
// reached sessionEndMinute.
void TimeCheck(Module& m);
// The entry program's bound on the part of a call before the logon, where it runs.
void CheckPreLogonLimit(Module& m);
// The call's limits as the module's options have them: the time limit (where a
// call time runs) and the bound before the logon. May not return.
void CheckCallLimits(Module& m);
// The second line's ring test: an armed line that rings is answered (which does
// not come back when the second caller connects). The answer tells the first
// caller through SendLine; while it does, this test does nothing.
void CheckSecondLineRing(Module& m);
// What SendLine asks before each line: the call's limits, then the ring.
void SuperviseLine(Module& m);

// The sysop's menu, opened by escape on the local keyboard during a remote call.
void SysopInterrupt(Module& m);
// The sysop's Escape, once taken from the keyboard: the module's own answer to it
// (the entry program's), or the sysop's menu.
void AnswerSysopEscape(Module& m);
// The sysop gives a taken-over call back to the caller (escape at a local key
// wait): the port, its speed, the status line and the open question again.
void GiveCallBack(Module& m);
// The last prompt (and the line typed so far at it) shown again on the side that
// now has the call: after the sysop has taken the call over or given it back.
void RedrawPrompt(Module& m);
// That prompt and line as text ("" when no prompt was shown yet).
std::string PromptShownAgain(Module& m);

// The clock text "hh:mm:ss" and the date text "mm-dd-yyyy" of now.
std::string TimeText(Module& m);
std::string DateText(Module& m);
// Today as records keep dates, "YYMMDD".
std::string RecordDate(Module& m);

// The -ERRORS-.ERR line for error `code` at program line `line`.
std::string ErrorLogLine(Module& m, int code, int line);
// Shows what HOST.DEF said that could not be used on the sysop's local screen and
// appends it to the error log: the entry program does so at its start.
void ReportHostDefProblems(Module& m);
// Appends that line and returns where the caller goes (the module's error target).
HandOverTarget ModuleErrorHandler(Module& m, int code, int line);
// "Error 53 in line 410 check it out": the error on the sysop's bottom line, as the
// modules that show it there write it.
std::string ErrorStatusText(int code, int line);

}  // namespace core
