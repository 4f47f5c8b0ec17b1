#include "core/caller_line.h"

#include <string>

#include "core/base/key_codes.h"
#include "core/module_files.h"
#include "core/platform/clock.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"

namespace core {
namespace {

// How long SendLine waits on a caller who takes nothing of the text before it goes
// on (the line's own stall rule then decides whether the caller is gone).
constexpr double kCallerReadPatience = 5.0;
constexpr double kCallerReadTick = 0.02;

// A line feed or NUL right after a carriage return is the rest of that line end
// (CR LF, CR NUL), whenever it arrives.
void DropRestOfLineEnd(TypeAhead& t) {
  if (!t.afterReturn || t.empty()) return;
  char c = t.view().front();
  if (c == '\n' || c == '\0') t.Take();
  t.afterReturn = false;
}

}  // namespace

void CheckCarrier(Module& m) {
  if (IsLocalCall(m)) return;
  if (m.callerLine && m.callerLine->Carrier()) return;
  if (m.options.onCarrierLost) {
    m.options.onCarrierLost(m);
    return;
  }
  m.s.carrierLost() = 1;
  HandOver(m, kGoodbyeModule);
}

void PutCaller(Module& m, std::string_view bytes) {
  if (IsLocalCall(m) || !m.callerLine) return;
  m.callerLine->Write(bytes);
}

bool SysopEscapeWaiting(Module& m) { return m.console.PeekKey() == std::string(1, kEscape); }

CallerWait WaitForOutputRoom(Module& m, bool sysop) {
  // A caller who does not read holds up only the caller: the carrier (and, for a
  // writer that serves them, the sysop's keys) are watched meanwhile, and a caller
  // who takes nothing for the line's stall time is gone.
  const int keyboard = sysop && m.console.hasTerminal() ? m.console.keyboardFd() : -1;
  for (int guard = 0; guard < 100000; ++guard) {
    if (IsLocalCall(m) || !m.callerLine || m.callerLine->Pending() <= kOutputQueueLimit) break;
    if (sysop && SysopEscapeWaiting(m)) return CallerWait::kSysopEscape;
    m.callerLine->WaitToSend(keyboard, 1.0);
    // A caller gone meanwhile (or stalled too long) leaves the module now.
    CheckCarrier(m);
  }
  return CallerWait::kDone;
}

CallerWait WaitForCallerToRead(Module& m) {
  if (IsLocalCall(m) || !m.callerLine) return CallerWait::kDone;
  size_t unread = m.callerLine->Unread();
  if (unread <= kCallerWindow) return CallerWait::kDone;
  double progress = platform::SteadySeconds();
  const int keyboard = m.console.hasTerminal() ? m.console.keyboardFd() : -1;
  for (int guard = 0; guard < 100000; ++guard) {
    // A key typed meanwhile goes back to the routine sending the text, which looks
    // for it between lines.
    if (CallerKeyWaiting(m)) break;
    if (SysopEscapeWaiting(m)) return CallerWait::kSysopEscape;
    if (m.console.KeyWaiting()) break;
    CheckCarrier(m);
    size_t now = m.callerLine->Unread();
    if (now <= kCallerWindow) break;
    if (now < unread) {
      unread = now;
      progress = platform::SteadySeconds();
    } else if (platform::SteadySeconds() - progress >= kCallerReadPatience) {
      break;
    }
    // What the system holds drains without a wake-up of its own: a short sleep that
    // still wakes for the caller's keys and the sysop's.
    if (keyboard >= 0) {
      m.callerLine->WaitAlso(keyboard, kCallerReadTick);
    } else {
      m.callerLine->Wait(kCallerReadTick);
    }
  }
  return CallerWait::kDone;
}

CallerWait PutText(Module& m, std::string_view toCaller, std::string_view toMirror) {
  CheckCarrier(m);
  MirrorLocal(m, toMirror);
  PutCaller(m, toCaller);
  return WaitForOutputRoom(m, true);
}

void MirrorLocal(Module& m, std::string_view text) {
  if (IsLocalCall(m) || m.s.viewCallerSwitch() == 1) m.console.Print(text);
}

void SendDirectBytes(Module& m, std::string_view toCaller, std::string_view toMirror) {
  PutCaller(m, toCaller);
  WaitForOutputRoom(m, false);
  MirrorLocal(m, toMirror);
}

void SendDirect(Module& m, std::string_view text) {
  m.openColumns = 0;
  SendDirectBytes(m, std::string(text) + std::string(kLineEnd), std::string(text) + "\r\n");
}

void WaitForCallerOrSysop(Module& m, double seconds) {
  if (IsLocalCall(m) || !m.callerLine) {
    m.console.WaitKey(m.clock, seconds);
  } else if (m.console.hasTerminal()) {
    m.callerLine->WaitAlso(m.console.keyboardFd(), seconds);
  } else {
    m.callerLine->Wait(seconds);
  }
}

bool CallerKeyWaiting(Module& m) { return LineKeyWaiting(m.callerLine, m.callerTypeAhead); }

std::string TakeCallerKey(Module& m) { return TakeLineKey(m.callerLine, m.callerTypeAhead); }

std::optional<std::string> PollCallerKey(Module& m) {
  // A caller who hung up at a prompt frees the line now, not at the next line sent;
  // and what the line holds after the drop (the modem's "NO CARRIER") is the
  // modem's word about it, never the caller's keys. So the carrier is looked at
  // before the line is read and after: keys read while it held are the caller's
  // and are taken without another look.
  const bool readsLine = !m.callerTypeAhead.HoldsKey();
  if (readsLine) CheckCarrier(m);
  if (!CallerKeyWaiting(m)) return std::nullopt;
  if (readsLine) CheckCarrier(m);
  return TakeCallerKey(m);
}

bool LineKeyWaiting(platform::Line* line, TypeAhead& t) {
  DropRestOfLineEnd(t);
  if (t.empty() && line && line->Available() > 0) {
    line->Read(t.Tail());
    DropRestOfLineEnd(t);
  }
  return !t.empty();
}

std::string TakeLineKey(platform::Line* line, TypeAhead& t) {
  if (!LineKeyWaiting(line, t)) return "";
  char c = t.Take();
  t.afterReturn = c == kReturn;
  // A client that ends its lines with a line feed alone ends them all the same.
  if (c == '\n') c = kReturn;
  return std::string(1, c);
}

}  // namespace core
