/*
 * Shows a tree of areas kept in INFO.DEF and moves the caller through it. ShowMenu lists the
 * current section, PromptAndAct reads an answer, and ActOn passes it to the module's AreaActions,
 * handles a built-in word, or lets Walk and Enter change the position. That position lives in the
 * AreaState handed from step to step, while the section is read from the file again each time. The
 * returned AreaNext tells the calling loop whether to show the menu, prompt or restart; HandOver
 * leaves the loop altogether.
 */
#include "files/area.h"

#include "core/base/screen_text.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/supervision.h"

namespace files {
namespace {

using core::Module;

// Checked before a name is added, so a compact line can pass the limit by one entry; colours count
// too.
constexpr size_t kPendingLineLimit = 230;
// From 200 characters on, Enter opens no further directory; from 300 it says the structure is too
// deep. Between the two the caller is only asked to choose again.
constexpr size_t kDeepPath = 200;
constexpr size_t kTooDeepPath = 300;

// Banner relies on the empty result when the screen is narrower than the title's span: a negative
// count cast to size_t would be huge.
std::string Repeat(char c, long n) { return n > 0 ? std::string(size_t(n), c) : std::string(); }

bool IsExpert(Module& m) { return m.s.expertMode() == 1; }

// The full form of one entry's line.
std::string FullLine(Module& m, const InfoEntry& e, const AreaStyle& style) {
  auto& s = m.s;
  std::string line;
  // The name field is 12 columns of the caller's screen: the colours take none, and
  // the cut falls in the name and its dots, never in a colour.
  if (style.newsForms) {
    // GAMES becomes "GAMES.......", five letters and seven dots; eleven dots fill the field even
    // for a name of one character.
    line = core::VisibleLeft(s.attr(9) + e.name + s.attrNormal() + "...........", 12) + "(";
  } else {
    line = core::VisibleLeft(s.attr(9) + e.name + "...........", 12) + s.attrNormal() + "(";
  }
  line += e.type == "D" ? "DIR" : "TXT";
  if (s.accessLevel() == 9) return line + ":" + core::Signed(e.level) + ")  " + s.attr(11) + e.description;
  line += ")  " + s.attr(11) + e.description;
  return style.newsForms ? line : line + s.attrNormal();
}

void Header(Module& m, const AreaState& a, const AreaStyle& style, const AreaActions& act) {
  auto& s = m.s;
  std::string header;
  if (IsExpert(m)) header = s.attr(8) + style.expertTitle + " <" + s.attr(7) + core::TimeText(m) + s.attrNormal() + "> ";
  header += act.header ? act.header(a) : "Path=" + s.attr(9) + a.areaPath + s.attrNormal();
  core::Send(m, header);
  core::Send(m, "");
}

// Lists the section's entries, compact or full; false when the section is not there.
bool List(Module& m, AreaState& a, bool compact, const AreaStyle& style) {
  bool found = false;
  // An "A" left from an earlier key would otherwise end this listing before its first line.
  if (style.newsForms) m.key.clear();
  std::vector<InfoEntry> entries = ReadSection(m, a.currentSection, &found);
  if (!found) return false;
  for (const InfoEntry& e : entries) {
    if (compact && a.pendingLine.size() > kPendingLineLimit) {
      core::Send(m, a.pendingLine);
      a.pendingLine.clear();
    }
    if (e.atEnd || e.level > m.s.accessLevel()) continue;
    if (compact) {
      // Names only collect here; what is left after the loop stays in pendingLine until
      // PromptAndAct sends it.
      a.pendingLine += m.s.attr(style.newsForms ? 9 : 10) + e.name + m.s.attrNormal() + ", ";
      continue;
    }
    if (style.newsForms && core::Upper(m.key) == "A") break;
    m.abortCheck = 1;
    core::Send(m, FullLine(m, e, style));
    if (style.newsForms) continue;
    if (core::Upper(m.key) == "A") {
      core::Send(m, m.s.attr(11) + "** Abort **" + m.s.attrNormal());
      break;
    }
  }
  return true;
}

AreaNext Enter(Module& m, AreaState& a, const std::string& name, const AreaStyle& style,
               const AreaActions& act);

// Takes an answer as a path. A leading "\" starts from the root, a closing "." goes up, and inner
// "\" are taken one directory at a time: "\A\B" resets to INFO, enters A, then B.
AreaNext Walk(Module& m, AreaState& a, std::string answer, const AreaStyle& style, const AreaActions& act) {
  auto& s = m.s;
  if (!answer.empty() && answer.front() == '\\') {
    a.currentSection = "INFO";
    a.areaPath.clear();
    a.currentItem.clear();
    // Makes "\" alone, now empty, show the root menu instead of leaving for the main menu.
    a.rootFlag = true;
    answer.erase(0, 1);
  }
  if (!answer.empty() && answer.back() == '.') {
    std::string up = "\\";
    if (!a.areaPath.empty()) {
      // Going up means walking down again from the root. With areaPath "A\B\" the path is "\A\B\",
      // its last two separators are at 4 and 2, and `up` becomes "\A". From "A\" the earlier
      // separator is at 0, so `up` stays "\".
      std::string path = "\\" + a.areaPath;
      size_t last = path.rfind('\\');
      size_t before = last == 0 ? std::string::npos : path.rfind('\\', last - 1);
      up = before == std::string::npos || before == 0 ? "\\" : path.substr(0, before);
      a.areaPath.clear();
    }
    return ActOn(m, a, up, style, act);
  }
  if (answer.find('\\') != std::string::npos) {
    while (answer.find('\\') != std::string::npos) {
      size_t cut = answer.find('\\');
      a.pendingPath = answer.substr(cut + 1);
      std::string part = answer.substr(0, cut);
      AreaNext next = Enter(m, a, part, style, act);
      // A step that does not end in kMenu stops the walk, but directories already entered stay
      // entered: if NOPE is unknown, "A\NOPE\C" leaves the caller in A.
      if (next != AreaNext::kMenu) {
        a.pendingPath.clear();
        return next;
      }
      answer = a.pendingPath;
    }
    a.pendingPath.clear();
    return Enter(m, a, answer, style, act);
  }
  if (answer.empty()) {
    if (a.rootFlag) return AreaNext::kMenu;
    if (!IsExpert(m)) core::Send(m, s.attr(7));
    core::HandOver(m, core::kMainMenuModule);
  }
  return Enter(m, a, answer, style, act);
}

// Names must match exactly, and in capitals, because PromptAndAct upper-cases the answer. Only
// types "I" and "D" lead anywhere; an entry above the caller's level is treated like an unknown
// name.
AreaNext Enter(Module& m, AreaState& a, const std::string& name, const AreaStyle& style,
               const AreaActions& act) {
  auto& s = m.s;
  for (const InfoEntry& e : ReadSection(m, a.currentSection)) {
    if (e.name == name && e.level <= s.accessLevel()) {
      if (e.type == "I") {
        a.currentItem = name;
        return act.findFile(name);
      }
      if (e.type == "D" && a.areaPath.size() < kDeepPath) {
        a.currentSection = name;
        a.currentItem = "   ";
        a.areaPath += name + "\\";
        return AreaNext::kMenu;
      }
    }
    if (a.areaPath.size() >= kTooDeepPath) {
      core::Send(m, "Cannot ACCESS - structure too deep.");
      core::Send(m, "");
      return AreaNext::kMenu;
    }
  }
  if (style.newsForms) {
    core::Send(m, s.attrNormal() + "Please choose again");
  } else {
    core::Send(m, s.attr(11) + s.attr(10) + "Please choose again" + s.attrNormal());
  }
  if (a.areaPath.find('\\') != std::string::npos) core::Send(m, "Enter '\\' to return to the Root Directory.");
  return AreaNext::kPrompt;
}

}  // namespace

void CheckCatalogue(Module& m) {
  if (!m.files.Exists(kInfoDef)) core::HandOver(m, core::kMainMenuModule);
  if (m.files.FileLength(kInfoDef) == 0) {
    m.files.Delete(kInfoDef);
    core::HandOver(m, core::kMainMenuModule);
  }
}

// The file is a run of items: "*", a section name, then four items per entry up to the next "*".
// That one "*" closes a section and opens the next, so a section that does not match is passed
// over item by item. The first section of the name wins, and a file that does not exist gives an
// empty list.
std::vector<InfoEntry> ReadSection(Module& m, std::string_view section, bool* found) {
  std::vector<InfoEntry> entries;
  if (found) *found = false;
  if (!m.files.Exists(kInfoDef)) return entries;
  platform::TextReader in(m.files, kInfoDef);
  while (!in.Eof()) {
    if (in.InputItem() != "*" || in.Eof()) continue;
    if (in.InputItem() != section) continue;
    if (found) *found = true;
    while (!in.Eof()) {
      InfoEntry e;
      e.name = in.InputItem();
      if (e.name == "*") break;
      if (!in.Eof()) e.type = in.InputItem();
      if (!in.Eof()) e.level = core::Whole<int>(in.InputNumber());
      if (!in.Eof()) e.description = in.InputItem();
      // An entry cut short keeps the defaults for its missing fields. A complete last entry with
      // nothing after it is marked as well.
      e.atEnd = in.Eof();
      entries.push_back(std::move(e));
    }
    break;
  }
  return entries;
}

std::string Banner(Module& m, const AreaStyle& style) {
  auto& s = m.s;
  // The colours take no room on the caller's screen: both rules are n wide.
  long n = long(core::RoundHalfEven((s.terminalWidth() - style.bannerSpan) / 2.0));
  return s.attr(8) + Repeat('=', n) + style.banner + Repeat('=', n) + s.attrNormal();
}

AreaNext ShowMenu(Module& m, AreaState& a, const AreaStyle& style, const AreaActions& act) {
  if (!a.pendingPath.empty()) return AreaNext::kPrompt;
  auto& s = m.s;
  if (IsExpert(m)) {
    core::Send(m, "");
  } else {
    core::Send(m, s.attrNormal());
    core::Send(m, Banner(m, style));
    core::Send(m, s.attrNormal());
  }
  Header(m, a, style, act);
  if (!List(m, a, IsExpert(m) && a.lastAnswer != "?", style)) {
    if (style.newsForms) {
      core::Send(m, "ERROR in Information Menu file!");
      core::HandOver(m, core::kMainMenuModule);
    }
    core::Send(m, s.attr(12) + "ERROR in Information Menu file!" + s.attrNormal());
    // Without its root section the catalogue cannot be walked at all.
    if (a.currentSection == "INFO") core::HandOver(m, core::kMainMenuModule);
    return AreaNext::kRestart;
  }
  return AreaNext::kPrompt;
}

void ShowHelp(Module& m, const AreaStyle& style, bool longForm) {
  auto& s = m.s;
  int16_t centre = m.centerFlag;
  // Centring is off for the help lines only; the earlier setting comes back before the key is
  // read.
  m.centerFlag = 0;
  if (longForm) {
    core::Send(m, "");
    core::Send(m, s.attr(11) + "Make a Selection or hit RETURN to go back to the Main Menu");
    core::Send(m, style.alternates);
  }
  core::Send(m, "");
  core::Send(m, "(DIR) = Directory of Files, (TXT) = an actual Text File" + s.attrNormal());
  if (!longForm) core::Send(m, "");
  core::Send(m, "\\ (backlash)=Goto to Root Directory,  . (period)=backup one directory");
  for (const std::string& line : style.extraHelp) core::Send(m, line);
  core::Send(m, "");
  core::Send(m, "Wild cards such as * are acceptable.  If File requested is not found,");
  core::Send(m, "system will drop the .ext and search DIR again - EXTensions not needed!");
  m.centerFlag = centre;
  core::GetKey(m);
}

std::string MatchedLine(Module& m, std::string_view lead, const std::vector<std::string>& names,
                        std::string_view separator) {
  std::string line = std::string(lead) + "These files matched..." + m.s.attr(9);
  for (const std::string& n : names) line += n + std::string(separator) + ", ";
  return line;
}

AreaNext PromptAndAct(Module& m, AreaState& a, const AreaStyle& style, const AreaActions& act) {
  auto& s = m.s;
  if (!a.pendingLine.empty()) {
    core::Send(m, a.pendingLine);
    a.pendingLine.clear();
  }
  core::Send(m, "");
  if (style.newsForms && IsExpert(m)) core::Send(m, "");
  // Cleared for each new answer, or an empty one after an earlier "\" would not leave for the main
  // menu.
  a.rootFlag = false;
  core::Prompt(m, (IsExpert(m) ? std::string("Filename (CR or ?): ") : style.prompt) + s.attr(12));
  std::string answer = core::Upper(core::LineInput(m));
  core::Send(m, s.attrNormal());
  a.lastAnswer = answer;
  return ActOn(m, a, answer, style, act);
}

// The order of the tests matters: the module's command comes before the built-in words, so it can
// claim "X" or "?" for itself. A dot makes a file name only from index 2 on: "AB.TXT" goes to
// findFile, while "." goes on to Walk as the step up.
AreaNext ActOn(Module& m, AreaState& a, std::string answer, const AreaStyle& style, const AreaActions& act) {
  auto& s = m.s;
  // A file name, or a wildcard pattern (no entry name holds one), as the help says.
  if (size_t dot = answer.find('.'); dot != std::string::npos && dot >= 2) return act.findFile(answer);
  // "?" alone is the help (the full listing for expert callers), not a pattern.
  if (answer != "?" && answer.find_first_of("*?") != std::string::npos) return act.findFile(answer);
  AreaNext next = AreaNext::kMenu;
  if (act.command && act.command(answer, next)) return next;
  if (answer == "X") {
    if (s.expertMode() == 1) {
      s.expertMode() = 0;
      core::Send(m, s.attr(7));
    } else {
      s.expertMode() = 1;
      core::Send(m, "");
    }
    return AreaNext::kMenu;
  }
  if (answer == "TXT" || answer == "DIR" || answer == "(DIR)" || answer == "(TXT)") {
    ShowHelp(m, style, false);
    return AreaNext::kMenu;
  }
  if (answer == "?") {
    if (!IsExpert(m)) {
      ShowHelp(m, style, true);
      return AreaNext::kMenu;
    }
    // The full list is shown right here, so the result is kPrompt; kMenu would show the menu a
    // second time.
    core::Send(m, "");
    core::Send(m, s.attr(7));
    core::Send(m, Banner(m, style));
    core::Send(m, s.attrNormal());
    Header(m, a, style, act);
    if (!List(m, a, false, style)) return AreaNext::kRestart;
    return AreaNext::kPrompt;
  }
  return Walk(m, a, std::move(answer), style, act);
}

}  // namespace files
