/*
 * Finds the file a caller asks for and hands it to Download, or says that it is not there.
 * SearchDownloadAreas tries the name as typed first and then its base name with any extension,
 * each time walking the areas from AreasInReach with their numbered folders, and after them the
 * caller's own private files. A single match in one folder ends the search at once, so the order
 * of the walk decides which copy is sent. AreasInReach and OwnPrivateFiles work out their lists
 * afresh at each call and keep nothing between searches.
 */
#include <algorithm>
#include <optional>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "files/transfer_log.h"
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

// The caller's own private uploads that `pattern` names: exactly one is a find.
std::optional<std::string> OwnPrivateFile(Module& m, const std::string& pattern) {
  std::vector<std::string> found;
  for (const std::string& n : OwnPrivateFiles(m))
    if (platform::MatchDosPattern(pattern, n)) found.push_back(n);
  // No match and several matches both count as no find, since neither settles on one file.
  if (found.size() != 1) return std::nullopt;
  return core::PrivateFileArea(m.s) + found[0];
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
  auto& s = m.s;
  const bool sysop = s.accessLevel() == 9;
  std::vector<int> areas;
  // Area 5 is for access level 9 alone. Others start at 6 and reach one area further with each
  // step of the grant: 2 gives areas 6 and 7, 0 puts the last area before the first and so gives
  // an empty list, and 20 still stops at 16.
  int first = sysop ? kFirstArea : kFirstArea + 1;
  int last = sysop ? kLastArea : std::min(kLastArea, kFirstArea + s.fileXferGrant());
  for (int k = first; k <= last; ++k) {
    const std::string& area = core::FileArea(s, k);
    if (area.empty()) continue;  // a blank area is no area
    // The board's working files are nobody's download; the holding area's private and
    // unreviewed uploads are the sysop's (an addressee reaches their own through the
    // private-files log).
    if (m.files.IsWithin(area, core::WorkDirectory(s))) continue;
    if (!sysop && m.files.IsWithin(area, core::PrivateFileArea(s))) continue;
    areas.push_back(k);
  }
  return areas;
}

std::vector<std::string> OwnPrivateFiles(Module& m) {
  auto& s = m.s;
  std::vector<std::string> names;
  const std::string& holding = core::PrivateFileArea(s);
  if (s.userRecordNumber() <= 0 || holding.empty() || !m.files.Exists(TransferLogName(kPrivateUploadLog)))
    return names;
  platform::RecordFile log(m.files, TransferLogName(kPrivateUploadLog), kTransferLogRecordLength,
                           platform::RecordFile::kReadOnly);
  // The smaller of the log's own last record and the file's real record count ends the scan, so a
  // counter larger than the file is not followed.
  const long last = std::min<long>(LastTransferLogRecord(m.files, kPrivateUploadLog), long(log.RecordCount()));
  // Record 1 is the log's pointer record, so the uploads start at 2.
  for (long r = 2; r <= last; ++r) {
    const TransferLogRecord rec = TransferLogRecord::FromBytes(log.Get(r));
    if (rec.forUser != s.userRecordNumber() || !platform::IsDosName(rec.fileName)) continue;
    const std::string name = core::Upper(rec.fileName);
    // A log entry can outlast its file, so the file has to be there still. A name logged twice is
    // kept once, or OwnPrivateFile would count two matches and report no find.
    if (m.files.IsFile(holding + name) && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  return names;
}

AreaNext SearchDownloadAreas(Module& m, FileVisit& v, const std::string& typed) {
  auto& s = m.s;
  if (!PlainPattern(typed)) {
    // A refused pattern gets the same words as a missing file, but returns before LogNotFound and
    // leaves no line in the error log.
    core::Send(m, std::string(kNotFound));
    return AreaNext::kPrompt;
  }
  const int grant = std::max<int>(0, s.fileXferGrant());
  core::Send(m, "");
  core::Send(m, s.attr(10) + "Searching Directories");
  for (int k : AreasInReach(m)) {
    const std::string& area = core::FileArea(s, k);
    SendPart(m, area + s.attrNormal());
    // Two or more matches are passed over in this first round; the question about several files
    // comes only in the second.
    if (auto names = Match(m, area + typed); names.size() == 1) return Download(m, v, area + names[0], typed);
    for (int j = 1; j <= grant; ++j) {
      SendPart(m, s.attr(10) + core::Signed(j) + s.attrNormal());
      const std::string dir = area + core::Bare(j) + "\\";
      if (auto names = Match(m, dir + typed); names.size() == 1) return Download(m, v, dir + names[0], typed);
    }
    core::Send(m, "");
  }
  // For access level 9, AreasInReach does not leave out the holding area, so this extra look is
  // for the other callers.
  if (s.accessLevel() != 9)
    if (auto own = OwnPrivateFile(m, typed)) return Download(m, v, *own, typed);

  core::Send(m, "");
  core::Send(m, "");
  core::Send(m, "Searching for similar filenames...");
  core::Send(m, "");
  core::Send(m, "");
  // NOTES.ZIP gives the base NOTES and the pattern NOTES.*, which also finds NOTES.DOC. A name
  // without a dot is its own base, because substr then takes the whole string.
  const std::string base = typed.substr(0, typed.find('.'));
  const std::string pattern = base + ".*";
  bool queued = false;
  for (int k : AreasInReach(m)) {
    const std::string& area = core::FileArea(s, k);
    if (auto names = Match(m, area + pattern); names.size() == 1) return Download(m, v, area + names[0], base);
    for (int j = 1; j <= grant; ++j) {
      const std::string dir = area + core::Bare(j) + "\\";
      auto names = Match(m, dir + pattern);
      if (names.size() == 1) return Download(m, v, dir + names[0], base);
      if (names.size() < 2) continue;
      core::Send(m, "");
      core::Send(m, MatchedLine(m, s.attr(11), names, ""));
      // Below protocol 8 no list of files can be sent, so the search stops at the first folder
      // with several matches and the caller has to type a narrower name.
      if (s.defaultProtocol() < kFirstBatchProtocol) {
        core::Send(m, s.attrNormal() + "...Please be more specific!");
        return AreaNext::kPrompt;
      }
      core::Prompt(m, "BATCH Download ALL these files? (Y/N)");
      core::AskYesNo(m);
      // A caller without a user record cannot queue, even on Y. Whatever the answer, the walk goes
      // on to the next folder, so one search can queue files from several folders, and a later
      // single match still goes to Download.
      if (m.key == "Y" && s.userRecordNumber() != 0) {
        std::vector<std::string> paths;
        for (const std::string& n : names) paths.push_back(dir + n);
        QueueForBatch(m, v, paths);
        queued = true;
      }
    }
  }
  if (s.accessLevel() != 9)
    if (auto own = OwnPrivateFile(m, pattern)) return Download(m, v, *own, base);
  // Files queued for the batch were found: they are not "not found".
  if (queued) return AreaNext::kPrompt;
  // Reached only when both rounds found nothing to send or queue. The base is logged, so a request
  // for NOTES.ZIP appears as NOTES.
  LogNotFound(m, base);
  core::Send(m, std::string(kNotFound));
  return AreaNext::kPrompt;
}

}  // namespace files
