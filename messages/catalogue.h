// MESSAGES.DEF: the catalogue of message bases and directories, in sections.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
struct SessionState;
}
namespace platform {
class DosFiles;
}

namespace messages {

inline constexpr std::string_view kCatalogueName = "MESSAGES.DEF";
inline constexpr std::string_view kTopSection = "MESSAGES";

// One entry line of a section: six items.
struct BaseEntry {
  std::string name;         // base stem, or the section name of a directory
  std::string kind;         // "M" base, "D" directory
  long level = 0;           // lowest accessLevel that sees and enters it
  std::string restriction;  // "A" all, "P" pastors, "Y" men, "X" women
  std::string coSysop;
  std::string description;

  bool isBase() const { return kind == "M"; }
  bool isDirectory() const { return kind == "D"; }
};

// Whether a caller of `genderClass` passes `restriction`: "A", the caller's own
// class, or any restriction for a pastor ("P").
bool PassesRestriction(std::string_view restriction, std::string_view genderClass);
// Whether the caller may see and enter `entry`.
bool MayEnter(const BaseEntry& entry, long accessLevel, std::string_view genderClass);

struct FindResult {
  bool catalogueMissing = false;  // absent or empty: the caller's session ends
  std::optional<BaseEntry> entry;
};

// True when MESSAGES.DEF is absent or empty (an empty one is deleted): the caller's
// session then ends.
bool CatalogueMissing(platform::DosFiles& files);

// The catalogue scan: the entry named `name` in section `section` that the caller
// may enter. A matching name the caller may not enter does not end the scan.
// An empty MESSAGES.DEF is deleted.
FindResult FindEntry(platform::DosFiles& files, std::string_view section,
                     std::string_view name, long accessLevel,
                     std::string_view genderClass);

// Every entry of `section`, in file order, for a listing (which finds the section
// by whole lines: a line beginning with "*", then the section name). Nothing when
// the section or the file is missing.
std::vector<BaseEntry> ListSection(platform::DosFiles& files,
                                   std::string_view section);

// Every entry of the file in file order, across all sections (the global read's
// walk).
std::vector<BaseEntry> AllEntries(platform::DosFiles& files);

// Takes a found entry over into the session: a base becomes the current base
// (stem, level, restriction, co-sysop); a directory becomes the current section
// and is added to the path, the current base left as three blanks.
void TakeOverEntry(core::SessionState& state, const BaseEntry& entry);

}  // namespace messages
