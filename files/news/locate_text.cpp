/*
 * Finds the text a caller asked for and passes it to ShowText. LocateText tries the information
 * directory first, then its numbered sub-directories in rising order, and stops at the first one
 * that settles the matter. A missing text, or several matches in one sub-directory, leads back to
 * the prompt instead of the menu, so the notice stays in view.
 */
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "files/news/news.h"

namespace files {

using core::Module;

namespace {

// A caller's name is a DOS name with wildcards and nothing else: no drive, no
// directory, no way up out of the information directory.
bool PlainName(const std::string& name) {
  // An empty name would become the pattern ".*" in LocateText.
  if (name.empty()) return false;
  for (char c : name)
    if (c == ':' || c == '\\' || c == '/') return false;
  return name.find("..") == std::string::npos;
}

AreaNext MoreSpecific(Module& m, const std::vector<std::string>& names) {
  auto& s = m.s;
  core::Send(m, "");
  core::Send(m, MatchedLine(m, s.attrNormal(), names, s.attrNormal()));
  core::Send(m, "");
  core::Send(m, s.attrNormal() + "...Please be more specific!");
  return AreaNext::kPrompt;
}

}  // namespace

AreaNext MissingText(Module& m, const std::string& requested) {
  auto& s = m.s;
  core::Send(m, s.attr(12) + "Please inform the SYSOP that file " + s.attr(9) + requested + s.attr(12) +
                    " is missing." + s.attrNormal());
  // The requested name is logged as typed, less its extension, even when PlainName refused it.
  platform::AppendLine(m.files, core::kErrorLog,
                       "Information & News file " + requested + " missing for " + s.firstName() + " " +
                           s.lastName() + " at " + core::TimeText(m) + " on " + core::DateText(m));
  return AreaNext::kPrompt;
}

AreaNext LocateText(Module& m, NewsVisit& v, const std::string& requested) {
  auto& s = m.s;
  const std::string& info = core::InfoDirectory(s);
  core::Send(m, "");
  core::Prompt(m, s.attrNormal() + "Searching Information Directory " + info);
  // Must come before the name is joined to a directory, since MatchFiles gets the joined path.
  if (!PlainName(requested)) return MissingText(m, requested);
  std::vector<std::string> names = m.files.MatchFiles(info + requested + ".*");
  if (names.size() == 1) return ShowText(m, v, info, names[0], requested);
  for (int j = 1; j <= s.fileXferGrant(); ++j) {
    core::Prompt(m, core::Signed(j));
    const std::string directory = info + core::Bare(j) + "\\";
    names = m.files.MatchFiles(directory + requested + ".*");
    if (names.size() == 1) return ShowText(m, v, directory, names[0], requested);
    if (names.size() > 1) return MoreSpecific(m, names);
  }
  core::Send(m, "");
  return MissingText(m, requested);
}

}  // namespace files
