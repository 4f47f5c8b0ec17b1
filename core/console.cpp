#include "core/console.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/base/key_codes.h"
#include "core/base/screen_text.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/supervision.h"

namespace core {
namespace {

constexpr std::string_view kLeftArrow{"\0K", 2};
constexpr std::string_view kLocalRubOut = "\x1d \x1d";  // cursor-left, blank, cursor-left
constexpr double kIdleTickSeconds = 20;
// How often a key wait looks at an armed second line, whose ring does not wake the
// caller's line: a second caller is answered while the phone still rings.
constexpr double kSecondLineLook = 0.2;
// The longest line a caller can type; what comes after it is dropped unseen.
constexpr size_t kLongestInput = 255;

// A width of 0 (no caller loaded yet) would wrap every line into nothing.
int Width(Module& m) { return m.s.terminalWidth() > 0 ? m.s.terminalWidth() : 80; }

void ShowLocalLine(Module& m, std::string_view text) { m.console.PrintLine(text); }

// "[more]", a key, and the count restarted.
void PagePause(Module& m, bool local) {
  if (local) {
    m.console.Print("[more]");
  } else {
    WriteCaller(m, "[more]");
    MirrorLocal(m, "[more]");
  }
  GetKey(m);
  if (local) {
    ShowLocalLine(m, "");
  } else {
    WriteCaller(m, kLineEnd);
    MirrorLocal(m, "\r\n");
  }
  m.lineCount = m.options.entryPaging ? 0 : 1;
  m.openColumns = 0;
  m.outLine.clear();
  if (!local) NullsPause(m);
}

// Splits outLine at the last blank within the width; a line with no blank there
// is broken hard at the width. Columns are what the caller sees: the attribute
// sequences take none, and a break never falls inside one.
void Wrap(Module& m) {
  // A prompt keeps a column for its blank, where the caller's answer begins.
  size_t width = size_t(std::max(1, Width(m) - (m.promptFlag == 1 ? 1 : 0)));
  if (VisibleLength(m.outLine) <= width) return;  // most lines: no positions needed
  const std::vector<size_t> at = VisiblePositions(m.outLine);
  size_t p = width;  // 1-based column
  while (p > 1 && m.outLine[at[p - 1]] != ' ') --p;
  if (m.outLine[at[p - 1]] == ' ') {
    m.carryLine = m.outLine.substr(at[p - 1] + 1);
    m.outLine.resize(at[p - 1]);
  } else {
    m.carryLine = m.outLine.substr(at[width]);
    m.outLine.resize(at[width]);
  }
}

// Ends the line an open prompt left, as the caller's answer would have.
void EndOpenLine(Module& m, bool local) {
  if (local) {
    ShowLocalLine(m, "");
  } else {
    WriteCaller(m, kLineEnd);
    MirrorLocal(m, "\r\n");
  }
  m.openColumns = 0;
}

void Center(Module& m) {
  if (m.centerFlag != 1) return;
  long pad = RoundHalfEven((Width(m) - long(VisibleLength(m.outLine))) / 2.0);
  if (pad > 0) m.outLine.insert(0, size_t(pad), ' ');
}

// The echo of an accepted key (or of a bell) by the rules of the call.
void Echo(Module& m, std::string_view text) {
  if (IsLocalCall(m)) {
    m.console.Print(text);
  } else if (m.s.lineSpeed() == 0) {
    WriteCaller(m, text);
    if (m.s.viewCallerSwitch() == 1) m.console.Print(text);
  } else {
    m.console.Print(text);
  }
}

void RubOut(Module& m) {
  if (IsLocalCall(m)) {
    m.console.Print(kLocalRubOut);
  } else {
    WriteCaller(m, "\b \b");
    if (m.s.viewCallerSwitch() == 1) m.console.Print(kLocalRubOut);
  }
}

// The entry program's dialogues take blank, punctuation, digits and letters only.
bool EntryAccepts(unsigned char c) {
  return (c >= 32 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
}

void RefuseEntryKey(Module& m) {
  Send(m, std::string(1, kBell));
  CountGarbage(m);
}

}  // namespace

void CountGarbage(Module& m) {
  ConsoleOptions& o = m.options;
  ++o.refusedCount;
  if (o.refusedCount == 20) {
    o.refusedCount = 21;
    Send(m, "Warning, high garbage count!");
  }
  if (o.refusedCount >= 40) {
    Send(m, "Too many Garbage characters - bye!");
    if (o.onGarbageLimit) o.onGarbageLimit(m);
  }
}

namespace {

void TakeAbortKey(Module& m) {
  const std::string k = IsLocalCall(m) ? m.console.KeyIn() : TakeCallerKey(m);
  if (k == "A" || k == "a") m.key = "Abort";
}

// Seconds passed since `last` on the time-of-day clock, across midnight.
double Elapsed(double& last, double now) {
  const double d = SecondsBetween(last, now);
  last = now;
  return d;
}

void GetKeyRemote(Module& m) {
  // The bound before the logon is looked at whenever the keys read so far are used
  // up; a key already waiting is taken without a look at the clock, so that a
  // caller who pastes a megabyte costs next to nothing per key.
  if (m.callerTypeAhead.empty()) CheckPreLogonLimit(m);
  std::optional<double> last;
  double sinceTick = 0;
  for (;;) {
    CheckSecondLineRing(m);
    if (std::optional<std::string> k = PollCallerKey(m)) {
      m.key = std::move(*k);
      break;
    }
    std::string local = m.console.KeyIn();
    if (local == std::string(1, kEscape)) {
      AnswerSysopEscape(m);
      m.key.clear();
      break;
    }
    if (last) {
      sinceTick += Elapsed(*last, m.clock.Timer());
    } else {
      last = m.clock.Timer();
    }
    if (sinceTick >= kIdleTickSeconds) {
      sinceTick -= kIdleTickSeconds;
      IdleTick(m);
      continue;
    }
    const double wait = kIdleTickSeconds - sinceTick;
    WaitForCallerOrSysop(m, m.s.secondLineState == 2 ? std::min(wait, kSecondLineLook) : wait);
  }
  m.timeoutCount = 0;
}

}  // namespace

namespace {

// A caller who does not read holds up only the caller: the sysop's Escape is served
// while the board waits for room.
void ServeEscapeUntilRoom(Module& m, CallerWait waited) {
  while (waited == CallerWait::kSysopEscape) {
    m.console.KeyIn();
    AnswerSysopEscape(m);
    waited = WaitForOutputRoom(m, true);
  }
}

}  // namespace

void WriteCaller(Module& m, std::string_view bytes) {
  PutCaller(m, bytes);
  ServeEscapeUntilRoom(m, WaitForOutputRoom(m, true));
}

namespace {

// After a line: waits while the caller is more than a window behind, serving the
// sysop's Escape meanwhile; any other local key stays for the routine that reads
// keys next (the text's own check takes a sysop's A or S too).
void KeepNearTheCaller(Module& m) {
  while (WaitForCallerToRead(m) == CallerWait::kSysopEscape) {
    m.console.KeyIn();
    AnswerSysopEscape(m);
  }
}

}  // namespace

void SendLine(Module& m) {
  for (;;) {
    if (m.s.macroMode() > 0) m.lineCount = 0;
    SuperviseLine(m);
    if (m.abortCheck) {
      CheckKeyboard(m);
      m.abortCheck = 0;
    }
    bool local = IsLocalCall(m);
    if (m.outLine.empty()) {
      m.openColumns = 0;
      if (local) {
        ShowLocalLine(m, "");
        if (!m.options.entryPaging) ++m.lineCount;
      } else if (m.options.entryPaging) {
        WriteCaller(m, kLineEnd);
        MirrorLocal(m, "\r\n");
      } else {
        ++m.lineCount;
        WriteCaller(m, kLineEnd);
        MirrorLocal(m, "\r\n");
      }
    } else {
      m.outLine = VisibleRightTrim(m.outLine);
      // Text after an open prompt goes on the prompt's line only when it fits
      // there; otherwise the prompt's line ends first.
      if (m.openColumns > 0 &&
          (m.centerFlag == 1 ||
           long(VisibleLength(m.outLine)) + (m.promptFlag == 1 ? 1 : 0) > Width(m) - m.openColumns))
        EndOpenLine(m, local);
      Wrap(m);
      Center(m);
      // A prompt too long for one line stays open on its last piece: the pieces
      // before it are lines of their own.
      const bool prompt = m.promptFlag == 1 && m.carryLine.empty();
      if (prompt) m.lastPrompt = m.outLine;
      m.openColumns = prompt ? int16_t(m.openColumns + VisibleLength(m.outLine) + 1) : int16_t(0);
      if (local) {
        if (prompt) {
          m.lineCount = 0;
          m.console.Print(m.outLine + " ");
          m.promptFlag = 0;
        } else {
          ShowLocalLine(m, m.outLine);
          ++m.lineCount;
        }
      } else {
        ServeEscapeUntilRoom(m, PutText(m, prompt ? m.outLine + " " : m.outLine + std::string(kLineEnd),
                                        prompt ? m.outLine + " " : m.outLine + "\r\n"));
        if (prompt) m.lineCount = 0;
        ++m.lineCount;
        if (prompt) {
          m.promptFlag = 0;
        } else {
          NullsPause(m);
          KeepNearTheCaller(m);
        }
      }
      m.outLine.clear();
    }
    if (m.options.abortKey) TakeAbortKey(m);
    if (m.lineCount == m.s.screenLines()) PagePause(m, local);
    if (m.carryLine.empty()) return;
    m.outLine = std::move(m.carryLine);
    m.carryLine.clear();
  }
}

void CheckKeyboard(Module& m) {
  std::string k = Upper(m.console.KeyIn());
  // After a dropped carrier the line holds the modem's words, not a key.
  if (!IsLocalCall(m)) CheckCarrier(m);
  if (CallerKeyWaiting(m)) k = Upper(TakeCallerKey(m));
  m.key = k;
}

void NullsPause(Module& m) {
  // Sleeps rather than spinning on the clock; a pause across midnight ends too.
  if (m.s.nullsDelay() > 0) m.clock.Pause(m.s.nullsDelay() / 100.0);
}

std::string GetKey(Module& m) {
  m.key.clear();
  std::string& macro = m.s.macroText();
  if (m.s.macroMode() == 1 && !macro.empty()) {
    m.key = macro.substr(0, 1);
    macro.erase(0, 1);
    return m.key;
  }
  bool remote = !IsLocalCall(m);
  if (!remote) {
    std::string k;
    for (;;) {
      CheckSecondLineRing(m);
      k = m.console.KeyIn();
      if (!k.empty()) break;
      m.console.WaitKey(m.clock, m.s.secondLineState == 2 ? kSecondLineLook : 1.0);
    }
    if (k == std::string(1, kEscape) && m.s.baudRate() > 0) {
      GiveCallBack(m);
      remote = true;
    } else {
      m.key = k;
    }
  }
  if (remote) GetKeyRemote(m);
  if (m.s.macroMode() == 2) macro += m.key;
  return m.key;
}

void IdleTick(Module& m) {
  CheckCallLimits(m);
  ++m.timeoutCount;
  if (m.timeoutCount == 9) {
    m.lineCount -= 3;
    m.outLine.clear();
    m.promptFlag = 1;
    SendLine(m);
    m.outLine = std::string(1, kBell) + "log out in ONE minute!" + std::string(1, kBell);
    SendLine(m);
  }
  if (m.timeoutCount > 11) {
    m.lineCount = 0;
    m.promptFlag = 0;
    m.outLine.clear();
    SendLine(m);
    m.outLine = std::string(1, kBell) + "Input Timed Out!" + std::string(1, kBell);
    SendLine(m);
    if (m.options.onIdleTimeout) {
      m.options.onIdleTimeout(m);
    } else {
      HandOver(m, kGoodbyeModule);
    }
  }
}

std::string LineInput(Module& m) {
  m.inputLine.clear();
  struct Taking {
    bool& flag;
    ~Taking() { flag = false; }
  } taking{m.takingLine = true};
  const bool entry = m.options.entryInput;
  for (;;) {
    GetKey(m);
    const std::string& k = m.key;
    if (k.empty()) continue;  // the sysop's menu was used
    unsigned char c = static_cast<unsigned char>(k[0]);
    if (c == kReturn) break;
    bool rubKey = c == kBackSpace || c == kDelete;
    if (rubKey && m.inputLine.empty()) {
      Echo(m, entry ? std::string_view("\b") : std::string_view("\a"));
      continue;
    }
    if (rubKey || k == kLeftArrow) {
      if (!m.inputLine.empty()) {
        m.inputLine.pop_back();
        RubOut(m);
      }
      continue;
    }
    if (c == ' ' && long(m.inputLine.size()) > Width(m) - 12) break;
    if (entry) {
      if (!EntryAccepts(c)) {
        RefuseEntryKey(m);
        continue;
      }
    } else if (c < 32 || (c > 126 && m.s.accessLevel() < 5)) {
      continue;
    }
    if (m.inputLine.size() >= kLongestInput) continue;
    m.inputLine += char(c);
    Echo(m, entry && m.options.passwordMode ? std::string("*") : std::string(1, char(c)));
  }
  if (IsLocalCall(m)) {
    ShowLocalLine(m, "");
  } else {
    WriteCaller(m, kLineEnd);
    if (m.s.viewCallerSwitch() == 1) ShowLocalLine(m, "");
  }
  m.openColumns = 0;
  if (entry) {
    m.options.passwordMode = false;
    m.inputLine = Upper(m.inputLine);
  }
  return m.inputLine;
}

std::string AskYesNo(Module& m) {
  std::string answer;
  while (answer.empty()) {
    m.lineCount = 0;
    GetKey(m);
    std::string k = Upper(m.key);
    m.centerFlag = 0;
    m.promptFlag = 0;
    if (k == "Y") answer = "Y";
    if (k == "N" || k == "\r") answer = "N";
  }
  m.key = answer;
  m.outLine = m.s.attrHighlight() + (answer == "Y" ? "Yes" : "No") + m.s.attrNormal();
  SendLine(m);
  return answer;
}

void Send(Module& m, std::string_view text) {
  m.outLine = text;
  SendLine(m);
}

void Prompt(Module& m, std::string_view text) {
  m.outLine = text;
  m.promptFlag = 1;
  SendLine(m);
}

void SendCentered(Module& m, std::string_view text) {
  m.outLine = text;
  m.centerFlag = 1;
  SendLine(m);
  m.centerFlag = 0;
}

}  // namespace core
