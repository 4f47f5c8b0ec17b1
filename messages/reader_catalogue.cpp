#include <algorithm>
#include <optional>
#include <vector>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/supervision.h"
#include "messages/catalogue.h"
#include "messages/reader_routines.h"

namespace messages::reader {
namespace {

// Directories nest to any depth; a catalogue of more sections than this is not one.
constexpr size_t kMostSections = 1000;

int Width(Session& r) { return r.s.terminalWidth() > 0 ? r.s.terminalWidth() : 80; }

// A listed entry: the name dotted out to 11 characters with the restriction over
// its last two, the kind, and for callers above level 5 the entry's level.
std::string EntryLabel(Session& r, const BaseEntry& e) {
  std::string label = core::PadRight(e.name + "........", 11);
  if (e.restriction == "P") label.replace(9, 2, "p.");
  if (e.restriction == "X") label.replace(9, 2, "w.");
  if (e.restriction == "Y") label.replace(9, 2, "m.");
  label += "(";
  label += e.isDirectory() ? "DIR" : "MSG";
  if (r.s.accessLevel() > 5) label += ":" + core::Signed(e.level);
  return label + ") ";
}

// INDEX names the notice file; MAIL is the private mail, which only its own module
// and the editor open: neither is a base a caller lists or enters here.
bool Reserved(const BaseEntry& e) { return e.name == "INDEX" || e.name == "MAIL"; }

bool Listed(Session& r, const BaseEntry& e) {
  return e.level <= r.s.accessLevel() && !Reserved(e) &&
         PassesRestriction(e.restriction, r.s.genderClass());
}

void LeaveWhenCatalogueMissing(Session& r) {
  if (CatalogueMissing(r.m.files)) core::HandOver(r.m, core::kGoodbyeModule);
}

void ListCatalogue(Session& r, bool descriptions) {
  core::Module& m = r.m;
  bool expert = r.s.expertMode() == 1;
  if (expert) {
    core::Send(m, "WICK Message Base <" + TimeText(r) + ">  ");
  } else {
    core::Send(m, MenuBanner(r));
    core::Send(m, "");
  }
  if (core::DirectoryPath(r.s).empty()) {
    r.s.messageBaseName().clear();
    core::Send(m, "Path=\\");
  } else {
    core::Send(m, "Path=" + core::DirectoryPath(r.s));
  }
  core::Send(m, "");
  LeaveWhenCatalogueMissing(r);
  bool full = !expert || descriptions;
  std::string line;
  for (const BaseEntry& e : ListSection(m.files, core::SectionName(r.s))) {
    if (!Listed(r, e)) continue;
    if (full) {
      core::Send(m, EntryLabel(r, e) + e.description);
      continue;
    }
    line += EntryLabel(r, e);
    if (long(line.size()) + 15 > Width(r)) {
      core::Send(m, line);
      line.clear();
    }
  }
  if (!line.empty()) core::Send(m, line);
}

void ToTop(Session& r) {
  core::SectionName(r.s) = std::string(kTopSection);
  core::DirectoryPath(r.s).clear();
  r.s.messageBaseName().clear();
}

std::vector<std::string> PathNames(std::string_view path) {
  std::vector<std::string> names;
  std::string name;
  for (char c : path) {
    if (c == '\\') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  if (!name.empty()) names.push_back(name);
  return names;
}

// What an answer at the base prompt leads to; nothing: the prompt again.
std::optional<Next> Interpret(Session& r, std::string answer) {
  core::Module& m = r.m;
  if (!answer.empty() && answer.back() == '.') {
    // Up one level: the parent's path from the top, as if typed.
    std::vector<std::string> names = PathNames(core::DirectoryPath(r.s));
    if (!names.empty()) names.pop_back();
    answer = "\\";
    for (size_t i = 0; i < names.size(); ++i) answer += (i ? "\\" : "") + names[i];
  }
  if (!answer.empty() && answer[0] == '\\') {
    ToTop(r);
    answer.erase(0, 1);
    if (answer.empty()) return Next::kCatalogue;
  }
  if (answer.empty()) {
    ToTop(r);
    ReturnToMainMenu(r);
  }
  std::vector<std::string> names = PathNames(answer);
  if (names.empty()) return Next::kCatalogue;
  for (const std::string& name : names) {
    FindResult found = FindEntry(m.files, core::SectionName(r.s), name, r.s.accessLevel(), r.s.genderClass());
    if (found.catalogueMissing) core::HandOver(m, core::kGoodbyeModule);
    if (!found.entry || Reserved(*found.entry)) {
      core::Send(m, "Non-existant message base!");
      if (!core::DirectoryPath(r.s).empty()) core::Send(m, "Enter a '\\' for the Top Directory.");
      return std::nullopt;
    }
    TakeOverEntry(r.s, *found.entry);
    if (found.entry->isBase()) {
      core::Send(m, "");
      OpenCurrentBase(r);
      return Next::kMenu;
    }
  }
  return Next::kCatalogue;
}

}  // namespace

bool BaseChoosable(Session& r) {
  platform::DosFiles& files = r.m.files;
  const std::string stem = CurrentStem(r);
  auto open = [&](const BaseEntry& e) { return MayEnter(e, r.s.accessLevel(), r.s.genderClass()); };
  // The global read offers every base open to the caller wherever it stands; a reply
  // made there comes back to it.
  if (core::NextAction(r.s) == "G") {
    for (const BaseEntry& e : AllEntries(files))
      if (e.isBase() && e.name == stem && open(e) && !Reserved(e)) return true;
  }
  // Otherwise the base lies in a section the caller can walk to from the top.
  std::vector<std::string> sections{std::string(kTopSection)};
  for (size_t i = 0; i < sections.size() && i < kMostSections; ++i) {
    for (const BaseEntry& e : ListSection(files, sections[i])) {
      if (!open(e)) continue;
      if (e.isBase() && e.name == stem) return !Reserved(e);
      if (e.isDirectory() && std::find(sections.begin(), sections.end(), e.name) == sections.end())
        sections.push_back(e.name);
    }
  }
  return false;
}

std::string MenuBanner(Session& r) {
  long n = core::RoundHalfEven((Width(r) - 22) / 2.0);
  std::string rule(static_cast<size_t>(std::max(0L, n)), '=');
  return rule + "< WICK Message Menu >" + rule;
}

Next CatalogueAndBasePrompt(Session& r, bool descriptions) {
  CloseBase(r);
  ListCatalogue(r, descriptions);
  bool expert = r.s.expertMode() == 1;
  for (;;) {
    if (expert) core::Send(r.m, "");
    std::string answer = core::Upper(AskLine(
        r, expert ? "Message Base (CR or ?): " : "Directory command (\\.) or Message Base name or ?: "));
    if (answer == "?") return Next::kDescriptions;
    if (std::optional<Next> next = Interpret(r, answer)) return *next;
  }
}

}  // namespace messages::reader
