// WENTRY's frame: the status line, who may post, the CB-chat line while a caller
// writes, and where the caller goes afterwards.
#include <string>

#include "core/base/board_error.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/local_console.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "core/board_lines.h"
#include "core/supervision.h"
#include "messages/editor.h"

namespace messages::editor {
namespace {

constexpr std::string_view kPrivateMailBase = "MAIL";
constexpr std::string_view kWitnessBase = "WITNESS";
using core::kPrivateMailModule;
using core::kReaderModule;

Mode ModeOf(const core::SessionState& s) {
  if (core::EditorMode(s) == "P") return Mode::kPrivateMail;
  if (core::EditorMode(s) == "V") return Mode::kWitness;
  return Mode::kPublic;
}

void ShowStatusLine(Editor& e) {
  core::Module& m = e.m;
  core::SessionState& s = m.s;
  if (s.viewCallerSwitch() == 0) return;
  m.console.Cls();
  m.console.SetStatusLine(s.firstName() + " " + s.lastName() + "," +
                          core::Signed(s.userRecordNumber()) + " Entering a Message in " +
                          BaseName(e) + " base" + core::Signed(s.baudRate()) + " baud at " +
                          core::TimeText(m));
}

// A refusal: the notice, a pause to read it.
bool Refuse(Editor& e, std::string_view notice, double seconds) {
  core::Send(e.m, notice);
  e.m.clock.Pause(seconds);
  return false;
}

bool InPrivateMailBase(Editor& e) {
  return BaseName(e) == kPrivateMailBase || e.mode == Mode::kPrivateMail;
}

// The CB-chat second line is kept quiet while someone writes, from the minute of
// the day the sysop set for it on.
bool ChatLineTime(core::Module& m) {
  return m.s.chatLineMinute > 0 && core::MinuteOfDay(m.clock.Timer()) >= m.s.chatLineMinute;
}

void SecondLineControl(core::Module& m, int32_t state) {
  m.s.secondLineState = state;
  core::ControlSecondLine(m);
}

void HangUpChatLine(core::Module& m) {
  if (!ChatLineTime(m) || m.s.secondLineState <= 0) return;
  SecondLineControl(m, 1);
  m.s.secondLineState = 0;
  core::Send(m, "CB CHAT now disabled");
}

void RearmChatLine(core::Module& m) {
  if (!ChatLineTime(m) || m.s.secondLineState != 0) return;
  SecondLineControl(m, -1);
  core::Send(m, "CB CHAT is Enabled");
}

[[noreturn]] void Leave(Editor& e) {
  RearmChatLine(e.m);
  switch (e.mode) {
    case Mode::kWitness:
      core::HandOver(e.m, core::kMainMenuModule);
    case Mode::kPrivateMail:
      core::HandOver(e.m, kPrivateMailModule);
    case Mode::kPublic:
      break;
  }
  core::HandOver(e.m, kReaderModule);
}

}  // namespace

std::string& BaseName(Editor& e) { return e.m.s.messageBaseName(); }

bool KeepMessageThrough(Editor& e, std::string_view notice, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const core::BoardError& error) {
    core::HandOverTarget ignored = core::ModuleErrorHandler(e.m, error.code(), error.line());
    (void)ignored;
    core::Send(e.m, "");
    core::Send(e.m, notice);
    return false;
  }
}

core::ModuleInfo EditorInfo() {
  core::ModuleInfo info{"MESSAGE ENTRY", "Message Entry Error"};
  // The error number and line, who, the date and the base.
  info.errorLine = [](core::Module& m, int code, int line) {
    return m.info.errorTitle + core::Printed(code) + " line" + core::Printed(line) + " by " + m.s.firstName() +
           " " + m.s.lastName() + " on " + core::DateText(m) + m.errorText;
  };
  return info;
}

bool PostingAllowed(Editor& e) {
  core::SessionState& s = e.m.s;
  if (s.userRecordNumber() == 0)
    return Refuse(e, "Unregistered callers not allowed to post messages", 3);
  // A public message needs the base it was asked for in; without one its files would
  // have no name.
  const bool forcedMode = s.macroMode() == 4 || s.macroMode() == 6 || s.macroMode() == 8;
  if (e.mode == Mode::kPublic && !forcedMode &&
      (core::Trim(BaseName(e)).empty() || core::RightTrim(BaseName(e)) == "INDEX"))
    return Refuse(e, "No message base chosen - choose one in the message menu first.", 2);
  const std::string sysop = core::SysopName(s);
  switch (s.macroMode()) {
    case 3:
      return Refuse(e, "Restricted - no Posting Mail or Messages!", 2);
    case 4:
      core::EditorMode(s) = "P";
      core::ReplyAddressee(s) = sysop + ",1";
      core::Send(e.m, "Restricted to Private MAIL - to Sysop!");
      break;
    case 5:
      if (!InPrivateMailBase(e)) return Refuse(e, "Restricted - no Posting Public Messages!", 2);
      break;
    case 6:
      core::EditorMode(s) = "P";
      core::Send(e.m, "Restricted to Private MAIL");
      e.m.clock.Pause(2);
      break;
    case 7: {
      // The notice names the home base as open to the caller, so it is.
      const std::string home = core::RightTrim(s.homeBaseName());
      bool inHome = !home.empty() && home == BaseName(e);
      if (!InPrivateMailBase(e) && !inHome)
        return Refuse(e, "Restricted to Private Mail and " + s.homeBaseName(), 2);
      break;
    }
    case 8:
      core::EditorMode(s) = "V";
      core::ReplyAddressee(s) = "**Restricted**";
      core::Send(e.m, "Message subject to review");
      e.m.clock.Pause(2);
      break;
    default:
      break;
  }
  e.mode = ModeOf(s);
  return true;
}

void EnterMessage(core::Module& m) {
  Editor e(m);
  // The modes turn the base into MAIL or WITNESS for the message only: whichever
  // way the module is left (a hand-over, an error, a lost caller), the caller goes
  // back with the base the module was entered from.
  struct RestoreBase {
    std::string& slot;
    const std::string enteredFrom;
    ~RestoreBase() { slot = enteredFrom; }
  } restore{BaseName(e), BaseName(e)};
  e.mode = ModeOf(m.s);
  m.errorText = " " + BaseName(e);
  ShowStatusLine(e);
  if (!PostingAllowed(e)) Leave(e);

  core::SessionState& s = m.s;
  if (!core::ReplyAddressee(s).empty()) core::MessageReplyFlag(s) = 1;
  if (e.mode == Mode::kWitness) BaseName(e) = kWitnessBase;
  if (e.mode == Mode::kPrivateMail) BaseName(e) = kPrivateMailBase;
  m.errorText = " " + BaseName(e);
  e.draft.from = s.firstName() + " " + s.lastName() + "," + core::Bare(s.userRecordNumber());

  HangUpChatLine(m);
  if (Addressing(e) && AskSubject(e) && EnterText(e)) EditMenu(e);
  Leave(e);
}

}  // namespace messages::editor
