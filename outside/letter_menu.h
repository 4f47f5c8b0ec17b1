// A menu of letters that hand the caller to module files, as the main menu and the
// games menu of the board have it.
#pragma once

#include <functional>
#include <source_location>
#include <string>
#include <vector>

#include "core/module.h"

namespace outside {

struct MenuChoice {
  char letter;
  std::string label;   // as the menu lists it
  std::string target;  // module file handed to; empty when `action` does the work
  int gate = 0;        // the command whose level bounds accessLevel (core/session_board.h); 0: open to all
  std::function<void(core::Module&)> action;
};

struct LetterMenu {
  std::string title;
  std::string prompt;
  std::vector<MenuChoice> choices;
  // What carriage return alone does; empty: shows the menu again.
  std::string returnTarget;
};

// Shows the menu (unless expertMode) and acts on letters until one hands over.
[[noreturn]] void RunLetterMenu(core::Module& m, const LetterMenu& menu);

// Hands the caller to `file` when it is installed; otherwise tells the caller,
// logs it as the missing file it is, and returns so the menu goes on.
void HandOverIfInstalled(core::Module& m, const std::string& file,
                         std::source_location where = std::source_location::current());

}  // namespace outside
