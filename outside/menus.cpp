/*
 * Builds the main menu and the games menu as tables of letters, module files and actions, and
 * gives each to RunLetterMenu, which does not return. The main menu first settles the colour
 * question, kept in the session so that a call hears it once, and fills the display strings from
 * the answer before the menu text uses them. The games menu asks nothing and uses the strings the
 * session already holds. CB chat and the list of callers run here as actions, so the caller stays
 * in the menu.
 */
#include "core/console.h"
#include "core/node_table.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/platform/node.h"
#include "core/session_board.h"
#include "core/board_lines.h"
#include "core/supervision.h"
#include "outside/letter_menu.h"
#include "outside/modules.h"

namespace outside {
namespace {

// The colour question's answer for this call, in a slot no module of the board
// uses: 0 not asked yet, 1 no colour, 2 colour. A new call starts with 0.
int16_t& ColourAnswer(core::Module& m) { return m.s.colourAnswer(); }

// The state is set before ControlSecondLine is called, since that call acts on it; the function
// then returns and the menu prompts again.
void ArmCbChat(core::Module& m) {
  m.s.secondLineState = -1;
  core::ControlSecondLine(m);
  core::Send(m, "");
  core::Send(m, "The CB chat line is open: when a second caller rings in, you are");
  core::Send(m, "put through to the chat. Carry on meanwhile.");
}

// Who else is on the board now, node by node; on a board of one line, the caller.
void WhoIsOn(core::Module& m) {
  core::Send(m, "");
  // The node count is the table file's length divided by the record length, a part record at the
  // end dropped. Without a node number or a table file it is 0, which reads as a board of one
  // line.
  const int nodes = platform::NodeNumber() > 0 ? int(m.files.IsFile(core::kNodeTableFile)
                                                           ? m.files.FileLength(core::kNodeTableFile) / core::kNodeRecordLength
                                                           : 0)
                                               : 0;
  if (nodes < 1) {
    core::Send(m, "This board has one line: you are the only caller on.");
    return;
  }
  core::Send(m, "Node  Caller                           Doing         Since");
  for (const core::NodeEntry& e : core::ReadNodeTable(m.files, nodes)) {
    const std::string number = core::Bare(e.node);
    // Right-aligns the number in 4 columns: node 7 becomes three spaces, 7 and two spaces. The
    // size test keeps the unsigned subtraction from wrapping when the number has more than 4
    // digits.
    const std::string node = std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + "  ";
    if (!e.onCall) {
      core::Send(m, node + "(waiting for a caller)");
    } else {
      core::Send(m, node + core::PadRight(e.caller, 33) + core::PadRight(e.module, 14) + e.since);
    }
  }
}

}  // namespace

void SetDisplayStrings(core::Module& m, bool colour) {
  core::SessionState& s = m.s;
  struct Strings {
    const char* termCode5;
    const char* highlight;
    const char* attrs[6];  // attr7 .. attr12
    const char* normal;
  };
  static const Strings kColour{"\x1b[0m",
                               "\x1b[1;33m",
                               {"\x1b[1;36m", "\x1b[1;32m", "\x1b[1;35m", "\x1b[1;31m",
                                "\x1b[1;34m", "\x1b[1;37m"},
                               "\x1b[0m"};
  // Without colour each string is empty, so the menus can join them into their text with no test
  // of their own.
  static const Strings kPlain{"", "", {"", "", "", "", "", ""}, ""};
  const Strings& t = colour ? kColour : kPlain;
  s.termCode5() = t.termCode5;
  s.attrHighlight() = t.highlight;
  // attrs[0] goes to attr(7), which the menu titles use, and attrs[5] to attr(12).
  for (int i = 0; i < 6; ++i) s.attr(7 + i) = t.attrs[i];
  s.attrNormal() = t.normal;
}

void MainMenu(core::Module& m) {
  if (ColourAnswer(m) == 0) {
    core::Send(m, "");
    core::Prompt(m, "Would you like ANSI colour (Y/N)?");
    core::AskYesNo(m);
    // An answer other than Y is stored as 1, not 0, since 0 would bring the question back on the
    // next visit.
    ColourAnswer(m) = m.key == "Y" ? 2 : 1;
  }
  SetDisplayStrings(m, ColourAnswer(m) == 2);
  LetterMenu menu;
  menu.title = (core::BoardName(m.s).empty() ? std::string("THE BOARD") : core::BoardName(m.s)) + " - MAIN MENU";
  menu.prompt = "Main menu command?";
  // C and W carry an action and no file, so they come back to the prompt. With no returnTarget set
  // here, Return alone lists the menu again.
  menu.choices = {
      {'M', "Message bases", std::string(core::kReaderModule), core::kMessagesCommand, {}},
      {'F', "File transfers", std::string(core::kFilesModule), core::kFilesCommand, {}},
      {'I', "Information and news", std::string(core::kNewsModule), core::kInformationCommand, {}},
      {'B', "Bible search (SEEKER)", std::string(core::kScriptureModule), 0, {}},
      {'T', "Text search", std::string(core::kTextSearchModule), 0, {}},
      {'Q', "Scripture quiz", std::string(core::kQuizModule), 0, {}},
      {'A', "World awareness quiz", std::string(core::kAwareModule), 0, {}},
      {'E', "Games and programs", std::string(core::kGamesMenuModule), core::kGamesCommand, {}},
      {'C', "CB chat", "", 0, ArmCbChat},
      {'W', "Who is on", "", 0, WhoIsOn},
      {'P', "Private mail", std::string(core::kPrivateMailModule), core::kPrivateMailCommand, {}},
      {'U', "User functions", std::string(core::kUserFunctionsModule), core::kUserCommand, {}},
      {'Y', "Further functions", std::string(core::kFurtherFunctionsModule), core::kOptionsCommand, {}},
      {'G', "Goodbye", std::string(core::kGoodbyeModule), 0, {}},
  };
  RunLetterMenu(m, menu);
}

void GamesMenu(core::Module& m) {
  LetterMenu menu;
  menu.title = "GAMES AND PROGRAMS";
  menu.prompt = "Games menu command (Return = main menu)?";
  menu.choices = {
      {'B', "Bible search (SEEKER)", std::string(core::kScriptureModule), 0, {}},
      {'Q', "Scripture quiz", std::string(core::kQuizModule), 0, {}},
      {'A', "World awareness quiz", std::string(core::kAwareModule), 0, {}},
      {'E', "ECHO, the conversation program", std::string(core::kEchoModule), 0, {}},
      {'M', "Main menu", std::string(core::kMainMenuModule), 0, {}},
  };
  menu.returnTarget = std::string(core::kMainMenuModule);
  RunLetterMenu(m, menu);
}

core::ModuleInfo MainMenuInfo() {
  // An error in the main menu cannot go back to the main menu.
  return core::ModuleInfo{"MAIN MENU", "Main Menu Error", std::string(core::kGoodbyeModule)};
}

core::ModuleInfo GamesMenuInfo() { return core::ModuleInfo{"GAMES MENU", "Games Menu Error"}; }

}  // namespace outside
