// The caller's end of the console: bytes to and from the caller's line (channel 10),
// the carrier, and the local screen's copy of what the caller is sent.
//
// These routines are the bottom of the way out: they call the line and the local
// screen and nothing above them. A wait here that the sysop's Escape should cut
// short says so in its result and leaves the key waiting; the routine that sends
// the text (core/console.cpp) decides what to do with it. Only a lost carrier
// leaves from here, as it does from everywhere (the module's own way out, or the
// goodbye module).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/module.h"

namespace core {

inline constexpr std::string_view kLineEnd = "\n\r";  // to the caller: LF then CR

inline bool IsLocalCall(Module& m) { return m.s.portNumber() == 0; }

// The carrier test of a remote call; a lost carrier leaves the module.
void CheckCarrier(Module& m);

// While more than kOutputQueueLimit bytes wait for the caller, a writer waits for
// room.
inline constexpr size_t kOutputQueueLimit = 32 * 1024;
// While more than kCallerWindow bytes of text have not reached the caller, SendLine
// waits so that a key the caller types to stop a text comes while the text is
// still going out.
inline constexpr size_t kCallerWindow = 768;

// How a wait on the caller ended: done (room, a key, patience run out), or the
// sysop's Escape is waiting on the local keyboard (left there).
enum class CallerWait { kDone, kSysopEscape };

// Raw bytes onto the caller's line, without any wait (nothing on a local call or
// without a line).
void PutCaller(Module& m, std::string_view bytes);
// Waits, watching the carrier, until no more than kOutputQueueLimit bytes wait;
// with `sysop`, an Escape on the local keyboard ends the wait early.
CallerWait WaitForOutputRoom(Module& m, bool sysop);
// Waits, watching the carrier, until no more than kCallerWindow bytes are unread,
// the caller or the sysop has typed a key, or the caller has taken nothing for a
// while (the line's own stall rule then decides whether the caller is gone).
CallerWait WaitForCallerToRead(Module& m);
// One piece of a line out, in order: the carrier looked at, the local screen's copy,
// the caller's line; then the wait for room of WaitForOutputRoom(m, true).
CallerWait PutText(Module& m, std::string_view toCaller, std::string_view toMirror);
// True when the sysop's Escape is the next key of the local keyboard.
bool SysopEscapeWaiting(Module& m);

// Text on the local screen as a mirror of the call: always on a local call, on a
// remote call only with viewCallerSwitch 1.
void MirrorLocal(Module& m, std::string_view text);
// A line straight to the caller and the mirror, without the checks of SendLine and
// without serving the sysop's keys while it waits for room: the door by which the
// supervision routines (the time limit, the sysop's menu) speak to the caller.
void SendDirect(Module& m, std::string_view text);
// Bytes to the caller and the mirror through the same door.
void SendDirectBytes(Module& m, std::string_view toCaller, std::string_view toMirror);

// True when the caller has sent a key not yet taken; TakeCallerKey takes one byte.
// Line ends come as one carriage return: CR LF, CR NUL and a lone LF alike.
bool CallerKeyWaiting(Module& m);
std::string TakeCallerKey(Module& m);
// A key of a remote caller when one has come, the carrier looked at as a key wait
// must: a lost carrier leaves the module.
std::optional<std::string> PollCallerKey(Module& m);
// The same for any line with its own type-ahead (the CB chat serves two callers).
bool LineKeyWaiting(platform::Line* line, TypeAhead& ahead);
std::string TakeLineKey(platform::Line* line, TypeAhead& ahead);
// Sleeps until the caller or the local keyboard may have a key, or `seconds` pass.
void WaitForCallerOrSysop(Module& m, double seconds);

}  // namespace core
