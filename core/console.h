// The caller console routines: every line to the caller and every key from the
// caller (or, on a local call, the local keyboard) goes through these, working on
// the module variables of Module (outLine, carryLine, promptFlag, centerFlag,
// lineCount, key, inputLine, timeoutCount, abortCheck).
//
// SendLine and GetKey may not return: a lost carrier, an expired call, an idle
// caller or the ringing second line leave the module by a thrown HandOverSignal.
//
// One line of output goes one way: SendLine asks supervision first (the time
// limits, the second line's ring: core/supervision.h), then formats the line,
// copies it to the local screen and puts it on the caller's line
// (core/caller_line.h). Supervision speaks to the caller only through the direct
// door there (SendDirect), never through SendLine, with one exception: the second
// line's answer tells the first caller through SendLine while the ring check is
// suspended (answeringSecondLine), so it cannot come round again.
#pragma once

#include <string>
#include <string_view>

#include "core/caller_line.h"
#include "core/module.h"

namespace core {

// Sends outLine (with promptFlag, centerFlag), wrapping, paging and pausing.
void SendLine(Module& m);
// Lets the caller's terminal breathe nullsDelay hundredths of a second.
void NullsPause(Module& m);
// One key (two bytes for an extended local key), or "" when the sysop interrupt
// menu was used; also left in key, where most modules read it.
std::string GetKey(Module& m);
// Every 20 seconds of a remote key wait: the time limit, the warning, the time-out.
void IdleTick(Module& m);
// The line typed, with editing and echo; also left in inputLine.
std::string LineInput(Module& m);
// "Y" or "N", shown to the caller; also left in key.
std::string AskYesNo(Module& m);
// One more refused key or answer in the entry program's dialogues: the warning at
// 20, the end of the call at 40.
void CountGarbage(Module& m);

// The keyboard check between lines: `key` = the local keyboard's waiting key, or the
// caller's when one has come, upper-cased ("" when none). SendLine runs it when
// abortCheck is set. On a remote call whose carrier has dropped it leaves the module
// as SendLine does: what the line holds then is the modem's, not a key.
void CheckKeyboard(Module& m);

// Helpers that set the module variables and call SendLine.
void Send(Module& m, std::string_view text);          // one line
void Prompt(Module& m, std::string_view text);        // text and a blank, no line end
void SendCentered(Module& m, std::string_view text);  // one centred line

// Below the routines.
// Raw bytes to the caller's line (nothing on a local call or without a line). While
// more than kOutputQueueLimit bytes wait for the caller, it waits for room, serving
// the sysop's Escape meanwhile.
void WriteCaller(Module& m, std::string_view bytes);

}  // namespace core
