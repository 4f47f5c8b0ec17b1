// Session supervision: starting a module, the call's time limit, the sysop's
// interrupt menu, handing the call on, and the error log.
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

// The sysop's menu, opened by escape on the local keyboard during a remote call.
void SysopInterrupt(Module& m);

// Leaves the module for `file` in the board directory, keeping SessionState and
// the lines. Does not return.
[[noreturn]] void HandOver(Module& m, std::string_view file,
                           std::source_location where = std::source_location::current());
// Restarts the entry program without SessionState. Does not return.
[[noreturn]] void RestartEntry(Module& m,
                               std::source_location where = std::source_location::current());

// The clock text "hh:mm:ss" and the date text "mm-dd-yyyy" of now.
std::string TimeText(Module& m);
std::string DateText(Module& m);
// Today as records keep dates, "YYMMDD".
std::string RecordDate(Module& m);

// The -ERRORS-.ERR line for error `code` at program line `line`.
std::string ErrorLogLine(Module& m, int code, int line);
// Appends that line and returns where the caller goes (the module's error target).
HandOverTarget ModuleErrorHandler(Module& m, int code, int line);
// "Error 53 in line 410 check it out": the error on the sysop's bottom line, as the
// modules that show it there write it.
std::string ErrorStatusText(int code, int line);

}  // namespace core
