#include "core/console.h"
#include "core/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/supervision.h"
#include "files/wfiles.h"

namespace files {
namespace {

using core::Module;

constexpr int kFirstArea = 5, kLastArea = 16;
constexpr std::string_view kNotFound = "Sorry, file not found in Text or Download Directories";

// A name the caller may ask for: a DOS name with wildcards, nothing that could
// reach outside the areas (a drive, a path, "..").
bool PlainPattern(std::string_view s) {
  return !s.empty() && s.find_first_of(":\\/") == std::string_view::npos && s.find("..") == std::string_view::npos;
}

void SendPart(Module& m, std::string_view text) { core::Prompt(m, text); }

std::vector<std::string> Match(Module& m, const std::string& pattern) { return m.files.MatchFiles(pattern); }

void LogNotFound(Module& m, const std::string& name) {
  platform::AppendLine(m.files, core::kErrorLog,
                       "File Transfer " + name + " File requested, not found by " + m.s.firstName() + " " +
                           m.s.lastName() + " at " + core::TimeText(m) + " on " +
                           core::DateText(m));
}

}  // namespace

std::vector<int> AreasInReach(Module& m) {
  std::vector<int> areas;
  int first = m.s.accessLevel() == 9 ? kFirstArea : kFirstArea + 1;
  int last = m.s.accessLevel() == 9 ? kLastArea : std::min(kLastArea, kFirstArea + m.s.fileXferGrant());
  for (int k = first; k <= last; ++k)
    if (!m.s.systemText[size_t(k)].empty()) areas.push_back(k);  // a blank area is no area
  return areas;
}

AreaNext SearchDownloadAreas(Module& m, FileVisit& v, const std::string& typed) {
  auto& s = m.s;
  if (!PlainPattern(typed)) {
    core::Send(m, std::string(kNotFound));
    return AreaNext::kPrompt;
  }
  const int grant = std::max<int>(0, s.fileXferGrant());
  core::Send(m, "");
  core::Send(m, s.attr(10) + "Searching Directories");
  for (int k : AreasInReach(m)) {
    const std::string& area = s.systemText[size_t(k)];
    SendPart(m, area + s.attrNormal());
    if (auto names = Match(m, area + typed); names.size() == 1) return Download(m, v, area + names[0], typed);
    for (int j = 1; j <= grant; ++j) {
      SendPart(m, s.attr(10) + core::Signed(j) + s.attrNormal());
      const std::string dir = area + core::Bare(j) + "\\";
      if (auto names = Match(m, dir + typed); names.size() == 1) return Download(m, v, dir + names[0], typed);
    }
    core::Send(m, "");
  }

  core::Send(m, "");
  core::Send(m, "");
  core::Send(m, "Searching for similar filenames...");
  core::Send(m, "");
  core::Send(m, "");
  const std::string base = typed.substr(0, typed.find('.'));
  const std::string pattern = base + ".*";
  bool queued = false;
  for (int k : AreasInReach(m)) {
    const std::string& area = s.systemText[size_t(k)];
    if (auto names = Match(m, area + pattern); names.size() == 1) return Download(m, v, area + names[0], base);
    for (int j = 1; j <= grant; ++j) {
      const std::string dir = area + core::Bare(j) + "\\";
      auto names = Match(m, dir + pattern);
      if (names.size() == 1) return Download(m, v, dir + names[0], base);
      if (names.size() < 2) continue;
      core::Send(m, "");
      core::Send(m, s.attr(11) + "These files matched..." + s.attr(9));
      std::string list;
      for (const std::string& n : names) list += n + ", ";
      core::Send(m, list);
      if (s.defaultProtocol() < kFirstBatchProtocol) {
        core::Send(m, s.attrNormal() + "...Please be more specific!");
        return AreaNext::kPrompt;
      }
      core::Prompt(m, "BATCH Download ALL these files? (Y/N)");
      core::AskYesNo(m);
      if (m.key == "Y" && s.userRecordNumber() != 0) {
        std::vector<std::string> paths;
        for (const std::string& n : names) paths.push_back(dir + n);
        QueueForBatch(m, v, paths);
        queued = true;
      }
    }
  }
  // Files queued for the batch were found: they are not "not found".
  if (queued) return AreaNext::kPrompt;
  LogNotFound(m, base);
  core::Send(m, std::string(kNotFound));
  return AreaNext::kPrompt;
}

}  // namespace files
