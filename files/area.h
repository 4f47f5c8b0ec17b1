// The tree of file and information areas that the file module and the information
// module both show: INFO.DEF, the menu, the prompt and the walk through sections.
// Each module supplies its own texts (AreaStyle) and what an answer does beyond the
// walk (AreaActions).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/module.h"

namespace files {

inline constexpr std::string_view kInfoDef = "INFO.DEF";

// One line of INFO.DEF.
struct InfoEntry {
  std::string name;
  std::string type;  // "D" a directory, "I" an item; anything else shown as TXT
  int level = 0;
  std::string description;
  bool atEnd = false;  // read as the file ended (no closing "*"): choosable, not listed
};

// Where the caller stands in the tree (fresh at every entry into the module).
struct AreaState {
  std::string currentSection = "INFO";
  std::string areaPath;     // the names walked into, each followed by "\"
  std::string pendingPath;  // the rest of a multi-level command
  std::string currentItem;  // the entry last chosen; three blanks inside a directory
  bool rootFlag = false;
  std::string lastAnswer;   // the prompt's last answer ("?" asks for the full list)
  std::string pendingLine;  // the compact list still to be printed by the prompt
};

// What comes after a step of the menu loop.
enum class AreaNext { kMenu, kPrompt, kRestart };

// The texts in which the two modules differ.
struct AreaStyle {
  std::string expertTitle;  // "File Transfers"
  std::string banner;       // "< WICK File Transfers >"
  int bannerSpan = 24;      // n = (terminalWidth - span) / 2
  std::string prompt;       // for callers who are not expert
  std::string alternates;   // the long help's line of other commands
  std::vector<std::string> extraHelp;  // the long help's lines after the backslash line
  // The information module's forms: its listing (attr9 names, the key looked at before
  // each line, "A" back to the prompt without a notice), its plain notices, one more
  // empty line before an expert's prompt, and a missing section ends the visit.
  bool newsForms = false;
};

// What answers do beyond the walk.
struct AreaActions {
  // A file name (an answer with "." at position 3 or later, or an "I" entry).
  std::function<AreaNext(std::string_view name)> findFile;
  // Any other answer the walk is not for (letters); returns false to walk instead.
  std::function<bool(std::string_view answer, AreaNext& next)> command;
  // The header's text after the expert title (empty: "Path=" and the path).
  std::function<std::string(const AreaState&)> header;
};

// The banner line: attr8, "=" to the middle, the title, "=" and attrNormal.
std::string Banner(core::Module& m, const AreaStyle& style);
// Shows the current section's menu (nothing while a walk is in progress).
AreaNext ShowMenu(core::Module& m, AreaState& a, const AreaStyle& style, const AreaActions& act);
// The prompt: reads an answer and acts on it.
AreaNext PromptAndAct(core::Module& m, AreaState& a, const AreaStyle& style, const AreaActions& act);
// Acts on an answer as the prompt does (the walk's back-up comes through here again).
AreaNext ActOn(core::Module& m, AreaState& a, std::string answer, const AreaStyle& style,
               const AreaActions& act);
// The help screens: long (after "?") or short (after "TXT", "DIR").
void ShowHelp(core::Module& m, const AreaStyle& style, bool longForm);

// "These files matched..." after `lead` (the module's attribute), then the names,
// each followed by `separator` and ", ", on one line.
std::string MatchedLine(core::Module& m, std::string_view lead, const std::vector<std::string>& names,
                        std::string_view separator);

// Module start's look at the catalogue: without INFO.DEF, or with an empty one (which
// is deleted), the caller goes back to the main menu.
void CheckCatalogue(core::Module& m);

// The entries of `section` in INFO.DEF, read item by item as the walk reads them;
// `found` tells whether the section is there at all.
std::vector<InfoEntry> ReadSection(core::Module& m, std::string_view section, bool* found = nullptr);

}  // namespace files
