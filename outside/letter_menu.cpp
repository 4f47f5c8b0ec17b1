/*
 * Runs a menu as a loop that reads one key, finds its choice and either runs the choice's action
 * or hands the caller to its module file. HandOver does not come back, so a hand-over ends the
 * loop; an action that returns, a refused letter or a file not installed brings the prompt again.
 * The menu's text goes out on entry and after Return or ?, and is held back in expert mode.
 */
#include "outside/letter_menu.h"

#include "core/base/board_error.h"
#include "core/console.h"
#include "core/handover.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "core/supervision.h"

namespace outside {
namespace {

void ShowMenu(core::Module& m, const LetterMenu& menu) {
  core::SessionState& s = m.s;
  core::Send(m, "");
  core::SendCentered(m, s.attr(7) + menu.title + s.attrNormal());
  core::Send(m, "");
  for (const MenuChoice& c : menu.choices) {
    core::Send(m, "  " + s.attrHighlight() + std::string(1, c.letter) + s.attrNormal() + "  " +
                      c.label);
  }
  core::Send(m, "  " + s.attrHighlight() + "?" + s.attrNormal() + "  Menu on or off");
}

bool Allowed(core::Module& m, const MenuChoice& c) {
  return c.gate == 0 || core::MayUse(m.s, c.gate);
}

}  // namespace

void HandOverIfInstalled(core::Module& m, const std::string& file, std::source_location where) {
  if (core::FindModuleFile(m, file)) core::HandOver(m, file, where);
  core::Send(m, "Sorry, " + file + " is not installed on this board.");
  // `where` defaults to the place of the call, so the log names the line that asked for the
  // module, not this one.
  platform::AppendLine(m.files, core::kErrorLog,
                       core::ErrorLogLine(m, core::kFileNotFound, int(where.line())));
}

void RunLetterMenu(core::Module& m, const LetterMenu& menu) {
  bool show = true;
  for (;;) {
    if (show && m.s.expertMode() != 1) ShowMenu(m, menu);
    show = false;
    core::Send(m, "");
    core::Prompt(m, m.s.attr(8) + menu.prompt + m.s.attrNormal());
    core::GetKey(m);
    if (m.key.empty()) continue;  // the sysop's menu was used
    std::string k = core::Upper(m.key);
    if (k == "\r") {
      core::Send(m, "");
      if (!menu.returnTarget.empty()) HandOverIfInstalled(m, menu.returnTarget);
      show = true;
      continue;
    }
    if (k == "?") {
      core::Send(m, "?");
      // A value other than 1 becomes 1. `show` is set either way, but the test at the top of the
      // loop lists the menu just when the mode went off.
      m.s.expertMode() = m.s.expertMode() == 1 ? 0 : 1;
      show = true;
      continue;
    }
    // The key is upper-cased by now, so a choice's letter must be upper case to match; of two
    // choices with the same letter the later one wins.
    const MenuChoice* choice = nullptr;
    for (const MenuChoice& c : menu.choices)
      if (k.size() == 1 && k[0] == c.letter) choice = &c;
    if (!choice) {
      core::Send(m, "");
      core::Send(m, "Please choose one of the letters of the menu.");
      continue;
    }
    core::Send(m, std::string(1, choice->letter));
    if (!Allowed(m, *choice)) {
      core::Send(m, "Sorry, your access level does not open that command.");
      continue;
    }
    // An action goes before a target when a choice has both.
    if (choice->action) {
      choice->action(m);
    } else {
      HandOverIfInstalled(m, choice->target);
    }
  }
}

}  // namespace outside
