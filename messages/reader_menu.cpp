/*
 * Shows the menu of the current message base and carries out the key chosen there. MessageMenu
 * either does the work and returns the next state to the reader's loop, or closes the base and
 * hands over to another module. Before acting on a key it works out from the home base, the expiry
 * marks and the read-only state which commands the caller has. The session holds the expert mode,
 * the base name and the flags that the reading routines look at, so changes made here carry over
 * to the next screen.
 */
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "core/user_record.h"
#include "messages/reader_routines.h"

namespace messages::reader {
namespace {

constexpr std::string_view kSelection = "Selection? or Return: ";

// Accepts the restriction as the catalogue letter or in its dashed form, so "P" and "-p-" give the
// same note. Other codes give an empty string, which the menu leaves out.
std::string RestrictionNote(std::string_view code) {
  if (code == "-p-" || code == "P") return "  (Pastors ONLY)";
  if (code == "-m-" || code == "Y") return "  (Men ONLY)";
  if (code == "-w-" || code == "X") return "  (Women ONLY)";
  return "";
}

void ShowFullMenu(Session& r) {
  core::Module& m = r.m;
  std::string stem = CurrentStem(r);
  core::Send(m, "");
  core::Send(m, MenuBanner(r));
  core::Send(m, "");
  core::SendCentered(m, "Current Message Base " + core::DirectoryPath(r.s) + stem + " Contains" +
                            core::Signed(core::MessageBaseCount(r.s)) + " Message(s)");
  std::string note = RestrictionNote(core::BaseRestriction(r.s));
  // The co-sysop line appears only when the field holds a space, as a first and last name do.
  // Otherwise the restriction note gets a line to itself.
  if (core::CoSysop(r.s).find(' ') != std::string::npos) {
    core::SendCentered(m, "Co-sysop of " + stem + " is: " + core::CoSysop(r.s) + note);
  } else if (!note.empty()) {
    core::SendCentered(m, note);
  }
  core::Send(m, "");
  if (InHomeBase(r)) {
    core::SendCentered(m, "This is your Home Message Base");
    core::Send(m, "");
  }
  struct Item {
    const char* text;
    char key;
    bool shown;
  };
  // The last member governs display alone. "H" vanishes from the list once a home base is set, yet
  // MessageMenu still accepts the key where the caller's rights allow it.
  const Item items[] = {
      {"Change Message Base......< ", 'C', true},
      {"Assign as Home Base......< ", 'H', core::RightTrim(r.s.homeBaseName()).empty()},
      {"Discussion Topic.........< ", 'D', true},
      {"Read Messages............< ", 'R', true},
      {"Find a Message...........< ", 'F', true},
      {"Survey Messages..........< ", 'S', true},
      {"New Msgs GLOBAL Read.....< ", 'N', !r.s.previousCallDate().empty()},
      {"New Msgs GLOBAL Survey...< ", 'L', true},
      {"Enter Messages...........< ", 'E', true},
      {"Erase Messages...........< ", 'K', true},
      {"Change Terminal Width....< ", 'W', true},
      {"Goodbye..................< ", 'G', true},
  };
  for (const Item& item : items) {
    if (item.shown) core::SendCentered(m, std::string(item.text) + item.key + " >");
  }
  core::Send(m, "");
}

void ShowHelp(Session& r) {
  core::Module& m = r.m;
  core::Send(m, "");
  core::Send(m, "Make a Selection or hit RETURN to go back to the Main Menu");
  core::Send(m, "Alternate commands are : I,P,U,Y,F,J,H,X for other Menus or Functions");
  core::Send(m, "");
  core::Send(m, "Read ## is a number (eg. 33); ##+ or ##- is a directional read (eg. 33+ or 33-)");
  core::Send(m, "enter * instead of a number, for Reading New Messages Entered since Last Log-on");
  core::Send(m, "");
}

void AssignHomeBase(Session& r) {
  core::UserFile users(r.m.files);
  long n = r.s.userRecordNumber();
  if (n >= 1 && n <= users.RecordCount()) {
    users.Update(n, [&](core::UserRecord& record) {
      record.Set(core::UserRecord::kHomeBaseName, CurrentStem(r));
    });
  }
  core::Send(r.m, CurrentStem(r) + " is now your home base");
}

// The menu's answer, one key: centring ends, the key is echoed on its line.
std::string AskSelection(Session& r, const std::string& prompt) {
  // The flag is set just for the prompt and must be cleared before the echo, which belongs on the
  // prompt's line.
  r.m.centerFlag = 1;
  std::string k = AskKey(r, prompt);
  r.m.centerFlag = 0;
  unsigned char c = k.empty() ? 0 : static_cast<unsigned char>(k[0]);
  core::Send(r.m, c >= 32 && c < 127 ? k : std::string());
  return k;
}

}  // namespace

void LeaveForModule(Session& r, std::string_view file) {
  CloseBase(r);
  // With the name cleared, the reader finds no current base when it is entered again and starts
  // from the catalogue or the global offer.
  r.s.messageBaseName().clear();
  core::HandOver(r.m, file);
}

// Unlike LeaveForModule, this clears the directory path and leaves the base name in the session.
void ReturnToMainMenu(Session& r) {
  CloseBase(r);
  core::DirectoryPath(r.s).clear();
  core::HandOver(r.m, core::kMainMenuModule);
}

Next MessageMenu(Session& r, Next form) {
  core::Module& m = r.m;
  core::SessionState& s = r.s;
  bool expert = s.expertMode() == 1;
  std::string prompt(kSelection);
  if (form == Next::kFullMenu || (form == Next::kMenu && !expert)) {
    ShowFullMenu(r);
  } else if (form == Next::kMenu) {
    // The command line with count and time is for experts on kMenu. kMenuPrompt keeps the plain
    // selection prompt, and so does every later turn of the loop.
    prompt = "Message Base " + CurrentStem(r) + core::Signed(core::MessageBaseCount(s)) + "  <" + TimeText(r) +
             "> Commands (" + s.attrHighlight() + "D,R,F,S,N,L,E,K,W,G" + s.attrNormal() +
             " or ?): ";
  }
  for (;;) {
    std::string k = AskSelection(r, prompt);
    prompt = kSelection;
    if (k == "\r") ReturnToMainMenu(r);
    bool home = InHomeBase(r);
    bool hash = ExpiryMark(r, '#');
    bool posting = hash && home && !ReadOnly(r);  // the reading commands and "E"
    // A read-only base gives readingOnly. The '#' mark gives posting in the caller's own home base
    // and readingOnly elsewhere. With neither, the caller gets the full set of commands below.
    bool readingOnly = !posting && (ReadOnly(r) || hash);
    if (!posting && !readingOnly) {
      if (k == "L") {
        GlobalSurvey(r);
        return Next::kMenu;
      }
      if (k == "N" && !s.previousCallDate().empty()) return Next::kGlobalRead;
      if (k == "K") {
        Erase(r);
        return Next::kMenu;
      }
      if (k == "C") return Next::kCatalogue;
      // This test comes after "L", "N", "K" and "C", so the '@' mark outside the home base takes
      // away only "H" and "E".
      if (ExpiryMark(r, '@') && !home) {
        readingOnly = true;
      } else if (k == "H") {
        AssignHomeBase(r);
        continue;
      }
    }
    if (!readingOnly && k == "E") {
      // The letter stays in the session across the hand-over. ModuleEntry clears it when the
      // reader is next entered with this base and shows the menu.
      core::NextAction(s) = "E";
      CloseBase(r);
      core::HandOver(m, kEditorModule);
    }
    if (k == "R") {
      // Both flags are cleared so that reading a single base is not taken for part of a global
      // read or a search.
      core::MessageGlobalFlag(s) = 0;
      core::MessageSearchFlag(s) = 0;
      return Next::kReadPrompt;
    }
    if (k == "D") {
      DiscussionTopic(r);
      return Next::kMenu;
    }
    if (k == "F") return Find(r) ? Next::kMenu : Next::kMenuPrompt;
    if (k == "S") return Survey(r);
    if (k == "P") LeaveForModule(r, kPrivateMailModule);
    if (k == "W") {
      TerminalWidth(r);
      return Next::kMenu;
    }
    if (k == "G") core::HandOver(m, core::kGoodbyeModule);
    // A caller without the right to the command drops through to the "choose again" line, as with
    // an unknown key.
    if (k == "I" && core::MayUse(s, core::kInformationCommand)) LeaveForModule(r, kNewsModule);
    if (k == "U" && core::MayUse(s, core::kUserCommand)) LeaveForModule(r, kUserModule);
    if (k == "X") {
      // The local copy of the mode is now out of date, so the menu is left and entered again to
      // pick its form from the new value.
      s.expertMode() = expert ? 0 : 1;
      return Next::kMenu;
    }
    if (k == "?") {
      if (!expert) ShowHelp(r);
      return Next::kFullMenu;
    }
    core::Send(m, "Please choose again.");
  }
}

void DiscussionTopic(Session& r) {
  core::Module& m = r.m;
  auto topic = ReadTopic(m.files, core::MessageDirectory(r.s), CurrentStem(r));
  core::Send(m, "");
  if (!topic) {
    core::Send(m, "No Discussion Topic in " + CurrentStem(r) + ".");
    return;
  }
  for (const std::string& line : *topic) {
    // Keys are checked before each line goes out, so "A" stops a long topic partway.
    if (CheckKeys(r) == "A") break;
    core::Send(m, line);
  }
  core::Send(m, "");
}

void TerminalWidth(Session& r) {
  for (;;) {
    std::string answer = AskLine(r, "New Terminal Width? (32-250) ");
    if (answer.empty()) return;
    long width = static_cast<long>(core::ValInt(answer));
    // 32 and 250 are accepted, while 31 or 251 brings the question back. Return alone keeps the
    // present width. The limit also makes the 16-bit cast below lossless.
    if (width < 32 || width > 250) continue;
    r.s.terminalWidth() = static_cast<int16_t>(width);
    return;
  }
}

}  // namespace messages::reader
