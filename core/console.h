// The caller console routines: every line to the caller and every key from the
// caller (or, on a local call, the local keyboard) goes through these, working on
// the module variables of Module (outLine, carryLine, promptFlag, centerFlag,
// lineCount, key, inputLine, timeoutCount, abortCheck).
//
// SendLine and GetKey may not return: a lost carrier, an expired call, an idle
// caller or the ringing second line leave the module by a thrown HandOverSignal.
#pragma once

#include <string>
#include <string_view>

#include "core/module.h"

namespace core {

// Sends outLine (with promptFlag, centerFlag), wrapping, paging and pausing.
void SendLine(Module& m);
// Lets the caller's terminal breathe nullsDelay hundredths of a second.
void NullsPause(Module& m);
// Sets key to one key (two bytes for an extended local key), or "" when the sysop
// interrupt menu was used.
void GetKey(Module& m);
// Every 20 seconds of a remote key wait: the time limit, the warning, the time-out.
void IdleTick(Module& m);
// Sets inputLine from the keys typed, with editing and echo.
void LineInput(Module& m);
// Sets key to "Y" or "N" and shows the answer.
void AskYesNo(Module& m);
// One more refused key or answer in the entry program's dialogues: the warning at
// 20, the end of the call at 40.
void CountGarbage(Module& m);

// The keyboard check between lines: `key` = the local keyboard's waiting key, or the
// caller's when one has come, upper-cased ("" when none). SendLine runs it when
// abortCheck is set. On a remote call whose carrier has dropped it leaves the module
// as SendLine does: what the line holds then is the modem's, not a key.
void CheckKeyboard(Module& m);

// The last prompt (and the line typed so far at it) shown again on the side that
// now has the call: after the sysop has taken the call over or given it back.
void RedrawPrompt(Module& m);
// That prompt and line as text ("" when no prompt was shown yet).
std::string PromptShownAgain(Module& m);

// Helpers that set the module variables and call SendLine.
void Send(Module& m, std::string_view text);          // one line
void Prompt(Module& m, std::string_view text);        // text and a blank, no line end
void SendCentered(Module& m, std::string_view text);  // one centred line

// Below the routines.
inline constexpr std::string_view kLineEnd = "\n\r";  // to the caller: LF then CR
bool IsLocalCall(Module& m);
// Raw bytes to the caller's line (nothing on a local call or without a line). While
// more than kOutputQueueLimit bytes wait for the caller, it waits for room.
void WriteCaller(Module& m, std::string_view bytes);
inline constexpr size_t kOutputQueueLimit = 32 * 1024;
// Waits, serving the sysop's escape key and watching the carrier, until the caller
// has taken enough of what waits; a lost carrier leaves the module as ever.
void WaitForOutputRoom(Module& m);
// While more than kCallerWindow bytes of text have not reached the caller, SendLine
// waits (watching the carrier, the sysop's escape key and the caller's keys) so that
// a key the caller types to stop a text comes while the text is still going out.
inline constexpr size_t kCallerWindow = 768;
void WaitForCallerToRead(Module& m);
// Text on the local screen as a mirror of the call: always on a local call, on a
// remote call only with viewCallerSwitch 1.
void MirrorLocal(Module& m, std::string_view text);
// A line straight to the caller and the mirror, without the checks of SendLine.
void SendDirect(Module& m, std::string_view text);
// True when the caller has sent a key not yet taken; TakeCallerKey takes one byte.
// Line ends come as one carriage return: CR LF, CR NUL and a lone LF alike.
bool CallerKeyWaiting(Module& m);
std::string TakeCallerKey(Module& m);
// The same for any line with its own type-ahead (the CB chat serves two callers).
bool LineKeyWaiting(platform::Line* line, TypeAhead& ahead);
std::string TakeLineKey(platform::Line* line, TypeAhead& ahead);
// Sleeps until the caller or the local keyboard may have a key, or `seconds` pass.
void WaitForCallerOrSysop(Module& m, double seconds);
// The carrier test of a remote call; a lost carrier leaves the module.
void CheckCarrier(Module& m);
// The second line's ring test (answered through the line layer).
void CheckSecondLineRing(Module& m);

}  // namespace core
