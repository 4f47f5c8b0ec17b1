#include "messages/catalogue.h"

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/session_messages.h"
#include "core/session_state.h"

namespace messages {
namespace {

// Reads the next six items as an entry; missing items at the end of the file read
// as empty. False when not even the name could be read.
bool ReadEntry(platform::TextReader& in, BaseEntry& entry) {
  if (in.Eof()) return false;
  std::string items[6];
  items[0] = in.InputItem();
  if (items[0] != "*") {
    for (int i = 1; i < 6 && !in.Eof(); ++i) items[i] = in.InputItem();
  }
  entry.name = items[0];
  entry.kind = items[1];
  entry.level = static_cast<long>(core::ValInt(items[2]));
  entry.restriction = items[3];
  entry.coSysop = items[4];
  entry.description = items[5];
  return true;
}

// Opens the catalogue; nothing when it is absent or empty (an empty one is deleted).
std::optional<platform::TextReader> OpenCatalogue(platform::DosFiles& files) {
  if (!files.Exists(kCatalogueName)) return std::nullopt;
  if (files.FileLength(kCatalogueName) == 0) {
    files.Delete(kCatalogueName);
    return std::nullopt;
  }
  return platform::TextReader(files, kCatalogueName);
}

// Positions `in` after the section heading found item by item: an item "*" right
// followed by the section's name.
bool SeekSectionByItems(platform::TextReader& in, std::string_view section) {
  bool afterStar = false;
  while (!in.Eof()) {
    std::string item = in.InputItem();
    if (afterStar && item == section) return true;
    afterStar = item == "*";
  }
  return false;
}

// The listing's way: a line beginning with "*", then one item as the section name.
bool SeekSectionByLines(platform::TextReader& in, std::string_view section) {
  while (!in.Eof()) {
    std::string line = in.LineInput();
    if (!line.empty() && line[0] == '*' && !in.Eof() && in.InputItem() == section) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool PassesRestriction(std::string_view restriction, std::string_view genderClass) {
  return restriction == "A" || restriction == genderClass || genderClass == "P";
}

bool MayEnter(const BaseEntry& entry, long accessLevel, std::string_view genderClass) {
  return accessLevel >= entry.level && PassesRestriction(entry.restriction, genderClass);
}

bool CatalogueMissing(platform::DosFiles& files) { return !OpenCatalogue(files); }

FindResult FindEntry(platform::DosFiles& files, std::string_view section,
                     std::string_view name, long accessLevel,
                     std::string_view genderClass) {
  FindResult result;
  auto in = OpenCatalogue(files);
  if (!in) {
    result.catalogueMissing = true;
    return result;
  }
  if (!SeekSectionByItems(*in, section)) return result;
  BaseEntry entry;
  while (ReadEntry(*in, entry) && entry.name != "*") {
    if (entry.name == name && MayEnter(entry, accessLevel, genderClass) &&
        (entry.isBase() || entry.isDirectory())) {
      result.entry = entry;
      return result;
    }
  }
  return result;
}

std::vector<BaseEntry> ListSection(platform::DosFiles& files,
                                   std::string_view section) {
  std::vector<BaseEntry> entries;
  auto in = OpenCatalogue(files);
  if (!in || !SeekSectionByLines(*in, section)) return entries;
  BaseEntry entry;
  while (ReadEntry(*in, entry) && entry.name != "*") entries.push_back(entry);
  return entries;
}

std::vector<BaseEntry> AllEntries(platform::DosFiles& files) {
  std::vector<BaseEntry> entries;
  auto in = OpenCatalogue(files);
  if (!in) return entries;
  // Each section heading is "*" and a name; everything else is entries.
  BaseEntry entry;
  while (ReadEntry(*in, entry)) {
    if (entry.name == "*") {
      if (!in->Eof()) in->InputItem();
      continue;
    }
    entries.push_back(entry);
  }
  return entries;
}

void TakeOverEntry(core::SessionState& state, const BaseEntry& entry) {
  if (entry.isDirectory()) {
    core::SectionName(state) = entry.name;
    core::DirectoryPath(state) += entry.name + "\\";
    state.messageBaseName() = "   ";
    return;
  }
  state.messageBaseName() = entry.name;
  core::MessageBaseLevel(state) = static_cast<int32_t>(entry.level);
  core::BaseRestriction(state) = entry.restriction;
  core::CoSysop(state) = entry.coSysop;
}

}  // namespace messages
