/*
 * Runs the information and news menu on top of the shared area code. InformationAndNews fills an
 * AreaActions with functions for finding a text, obeying a menu letter and building the header,
 * then loops between ShowMenu and PromptAndAct. Each step returns which of the two comes next, and
 * the loop itself has no exit: the module is left by handing over to another one.
 */
#include "files/news/news.h"

#include "core/console.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "core/supervision.h"

namespace files {

using core::Module;

namespace {

AreaStyle NewsStyle() {
  AreaStyle style;
  style.expertTitle = "Information & News";
  style.banner = "< WICK Information & News >";
  style.bannerSpan = 28;
  style.prompt = "Directory command (\\.) or Filename or ?: ";
  style.alternates = "Alternate commands are : P,M,F,U,R,X,G  for other Menus or Functions";
  style.extraHelp = {"ALL files presented here can be Downloaded from the File Transfers Menu", ""};
  style.newsForms = true;
  return style;
}

// The letters of the information menu; true when the answer was one of them.
bool MenuLetter(Module& m, std::string_view answer) {
  auto& s = m.s;
  auto allowed = [&](int command) { return core::MayUse(s, command); };
  if (answer == "M" && allowed(core::kMessagesCommand)) core::HandOver(m, "WMSGS.OVL");
  if (answer == "P" && allowed(core::kPrivateMailCommand)) core::HandOver(m, "WPRIV.OVL");
  // Goodbye needs no permission, so a caller can leave at any level.
  if (answer == "G") core::HandOver(m, core::kGoodbyeModule);
  if (answer == "U" && allowed(core::kUserCommand)) core::HandOver(m, "WUSER.OVL");
  if (answer == "Y" && allowed(core::kOptionsCommand)) core::HandOver(m, "WOPTS.OVL");
  if (answer == "F" && allowed(core::kFilesCommand)) core::HandOver(m, "WFILES.OVL");
  if (answer == "E" && allowed(core::kGamesCommand)) core::HandOver(m, "WPLAY.OVL");
  // A permitted letter has already left through HandOver. Reaching this line means the letter is
  // unknown or the caller's level is too low, and the answer counts as unused.
  return false;
}

// The requested name: the answer without its extension.
std::string BaseName(std::string_view answer) {
  // "welcome.doc" gives "welcome". Without a dot, find returns npos and substr keeps the whole
  // answer.
  const size_t dot = answer.find('.');
  return std::string(answer.substr(0, dot));
}


}  // namespace

core::ModuleInfo NewsInfo() {
  return core::ModuleInfo{.name = "Information & News", .errorTitle = "Information & News Error"};
}

void InformationAndNews(Module& m) {
  // Declared before the actions, which refer to it. Its destructor also removes an unpacked copy
  // when a hand-over or lost carrier ends the visit.
  NewsVisit v;
  CheckCatalogue(m);
  const AreaStyle style = NewsStyle();
  AreaActions act;
  // The extension is dropped here because LocateText adds ".*" itself.
  act.findFile = [&](std::string_view name) { return LocateText(m, v, BaseName(name)); };
  act.command = [&](std::string_view answer, AreaNext&) { return MenuLetter(m, answer); };
  act.header = [&](const AreaState& a) {
    const std::string path = a.areaPath.empty() ? "\\" : m.s.attr(9) + a.areaPath;
    return std::string(m.s.expertMode() == 1 ? " " : "") + "Path=" + path + m.s.attrNormal();
  };
  AreaNext next = AreaNext::kMenu;
  for (;;) {
    // Goes round without drawing the menu, which would push a notice off the screen.
    if (next == AreaNext::kPrompt) {
      next = PromptAndAct(m, v.area, style, act);
      continue;
    }
    // The text has been shown by now, so its unpacked copy is deleted before the menu appears.
    v.unpacked.reset();
    next = ShowMenu(m, v.area, style, act);
  }
}

}  // namespace files
