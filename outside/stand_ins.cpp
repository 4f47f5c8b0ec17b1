#include "core/console.h"
#include "core/platform/line.h"
#include "core/session_messages.h"
#include "core/supervision.h"
#include "outside/letter_menu.h"
#include "outside/modules.h"

namespace outside {
namespace {

constexpr long kSysopLevel = 9;

[[noreturn]] void Notice(core::Module& m, const std::string& what) {
  core::Send(m, "");
  core::SendCentered(m, m.s.attr(7) + what + m.s.attrNormal());
  core::Send(m, "");
  core::Send(m, "This part of the board is not installed yet. Back to the main menu.");
  core::HandOver(m, core::kMainMenuModule);
}

}  // namespace

void PrivateMail(core::Module& m) {
  core::SessionState& s = m.s;
  // Private mail ends here: the editor's mode letter and the private base are not
  // carried into the other modules.
  if (core::EditorMode(s) == "P") core::EditorMode(s).clear();
  if (s.messageBaseName() == "MAIL") s.messageBaseName().clear();
  LetterMenu menu;
  menu.title = "PRIVATE MAIL";
  menu.prompt = "Private mail command (Return = main menu)?";
  menu.choices = {
      {'W', "Write a private message", "",
       0,
       [](core::Module& m) {
         // The editor's contract: mode letter "P", a new message, the base MAIL.
         core::EditorMode(m.s) = "P";
         core::NextAction(m.s) = "E";
         core::ReplyAddressee(m.s).clear();
         core::MessageReplyFlag(m.s) = 0;
         m.s.messageBaseName() = "MAIL";
         HandOverIfInstalled(m, std::string(core::kEditorModule));
         core::EditorMode(m.s).clear();
         m.s.messageBaseName().clear();
       }},
      {'R', "Read your private mail", "", 0, [](core::Module& m) { ReadPrivateMail(m, false); }},
      {'M', "Main menu", std::string(core::kMainMenuModule), 0, {}},
  };
  if (s.accessLevel() >= kSysopLevel)
    menu.choices.push_back({'S', "Sysop: read all private mail", "", 0,
                            [](core::Module& m) { ReadPrivateMail(m, true); }});
  menu.returnTarget = std::string(core::kMainMenuModule);
  RunLetterMenu(m, menu);
}
void UserFunctions(core::Module& m) { Notice(m, "USER FUNCTIONS"); }
void FurtherFunctions(core::Module& m) { Notice(m, "FURTHER FUNCTIONS"); }

void NetMail(core::Module& m) {
  if (m.s.userRecordNumber() > 0) {
    core::Send(m, "");
    core::Send(m, "There is no network mail program on this board.");
    core::HandOver(m, core::kMainMenuModule);
  }
  // No caller logged on: a mailer on the line is hung up by the goodbye module;
  // without a call the entry program goes back to waiting.
  if (!core::IsLocalCall(m) && m.callerLine && m.callerLine->Carrier())
    core::HandOver(m, core::kGoodbyeModule);
  core::RestartEntry(m);
}

core::ModuleInfo NoticeInfo(const char* name) {
  return core::ModuleInfo{name, std::string(name) + " Error"};
}

core::ModuleInfo NetMailInfo() {
  return core::ModuleInfo{"NETMAIL", "NETMAIL Error", std::string(core::kEntryProgram)};
}

}  // namespace outside
