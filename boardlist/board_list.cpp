#include "boardlist/board_list.h"

#include <optional>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/platform/file_replace.h"
#include "core/platform/password_hash.h"
#include "core/platform/record_lock.h"

namespace boardlist {

namespace {

// BASIC's MID$ statement: overwrites from `column` (from 1) but never makes the
// text longer.
void Overwrite(std::string& text, size_t column, std::string_view with) {
  if (column == 0 || column > text.size()) return;
  const size_t at = column - 1;
  const size_t n = std::min(with.size(), text.size() - at);
  text.replace(at, n, with.substr(0, n));
}

}  // namespace

std::string ListLine1(const Submission& s) {
  std::string line(79, ' ');
  Overwrite(line, 1, s.name);
  // The city has columns 21 to 33 and the state 34 and 35, whatever was typed:
  // columns 36 and 39 stay blank between the fields.
  Overwrite(line, 21, s.city.substr(0, 13));
  Overwrite(line, 34, s.state.substr(0, 2));
  Overwrite(line, 37, s.speed.substr(0, 2));
  Overwrite(line, 40, s.specialCodes + " - " + s.onlineCodes);
  line.resize(75);
  return line + s.storage + "m";
}

std::string ListLine2(const Submission& s) {
  std::string start = " " + s.phone + "  ";
  if (start.size() > 17) start.resize(17);
  return start + s.sysop + " - " + s.computer + " - " + s.software + " - " + s.netmail;
}

std::string SubmissionLine3(const Submission& s) {
  return s.realName + " + " + s.password + " - " + s.address + " - " + s.zipCode + " - " + s.voice +
         "Mail --> " + s.exchange;
}

std::string EntryKey(const Submission& s) {
  std::string name = s.name.substr(0, 20);
  name.resize(20, ' ');
  return name + " " + s.state;
}

std::string LineKey(std::string_view line) { return core::Mid(line, 1, 20) + " " + core::Mid(line, 34, 2); }

std::vector<std::string> MergeEntry(const std::vector<std::string>& list, const Submission& s,
                                    const std::function<void(int)>& compared) {
  const std::string key = EntryKey(s);
  std::vector<std::string> out;
  out.reserve(list.size() + 2);
  size_t i = 0;
  bool placed = false;
  for (; i < list.size() && !placed; ++i) {
    const std::string& line = list[i];
    if (compared) compared(int(i) + 1);
    // An entry's second line starts with a blank: it belongs to the entry above and
    // never decides where the new one goes.
    if (line.empty() || line[0] == ' ') {
      out.push_back(line);
      continue;
    }
    const std::string lineKey = LineKey(line);
    if (key == lineKey) {
      out.push_back(ListLine1(s));
      out.push_back(ListLine2(s));
      if (i + 1 < list.size() && !list[i + 1].empty() && list[i + 1][0] == ' ') ++i;  // its old line 2
      placed = true;
    } else if (key < lineKey) {
      out.push_back(ListLine1(s));
      out.push_back(ListLine2(s));
      out.push_back(line);
      placed = true;
    } else {
      out.push_back(line);
    }
  }
  for (; i < list.size(); ++i) out.push_back(list[i]);
  if (!placed) {
    out.push_back(ListLine1(s));
    out.push_back(ListLine2(s));
  }
  return out;
}

namespace {

constexpr std::string_view kThirdLineSeparator = " + ";

// The hash kept for `key` in the password file ("hash key" a line); none when the
// file or the line is not there.
std::optional<std::string> StoredHash(const platform::DosFiles& files, const ListFiles& names,
                                      const std::string& key) {
  if (!files.IsFile(names.passwords)) return std::nullopt;
  std::optional<std::string> found;
  for (const std::string& line : platform::ReadTextLines(files, names.passwords)) {
    const size_t blank = line.find(' ');
    if (blank != std::string::npos && line.substr(blank + 1) == key) found = line.substr(0, blank);
  }
  return found;
}

// The password of the latest submission for `key`, from the third line of its
// record in the submissions (entries listed before passwords were kept apart).
std::optional<std::string> SubmittedPassword(const std::vector<std::string>& submissions,
                                             const std::string& key) {
  std::optional<std::string> found;
  for (size_t i = 0; i + 2 < submissions.size(); i += 3) {
    if (LineKey(submissions[i]) != key) continue;
    const std::string& third = submissions[i + 2];
    const size_t from = third.find(kThirdLineSeparator);
    if (from == std::string::npos) continue;
    const size_t start = from + kThirdLineSeparator.size();
    const size_t end = third.find(" - ", start);
    found = third.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return found;
}

bool Listed(const std::vector<std::string>& list, const std::string& key) {
  for (const std::string& line : list)
    if (!line.empty() && line[0] != ' ' && LineKey(line) == key) return true;
  return false;
}

// A ".$$$" copy that is removed again when its file could not be written whole (a
// full disk), so that none is left lying about.
class CopyInProgress {
 public:
  CopyInProgress(platform::DosFiles& files, const std::string& name) : files_(files), name_(name) {}
  ~CopyInProgress() {
    if (done_) return;
    try {
      if (files_.Exists(name_)) files_.Delete(name_);
    } catch (const core::BoardError&) {
      // What cannot be removed now is written over by the next update.
    }
  }
  CopyInProgress(const CopyInProgress&) = delete;
  CopyInProgress& operator=(const CopyInProgress&) = delete;
  void Done() { done_ = true; }

 private:
  platform::DosFiles& files_;
  std::string name_;
  bool done_ = false;
};

Ownership CheckOwner(const platform::DosFiles& files, const ListFiles& names, const std::string& key,
                     const std::vector<std::string>& list, const std::vector<std::string>& submissions,
                     std::string_view password) {
  if (!Listed(list, key)) return Ownership::kNotListed;
  if (std::optional<std::string> hash = StoredHash(files, names, key))
    return platform::HashMatches(password, *hash) ? Ownership::kOwner : Ownership::kWrongPassword;
  if (std::optional<std::string> clear = SubmittedPassword(submissions, key))
    return !clear->empty() && *clear == password ? Ownership::kOwner : Ownership::kWrongPassword;
  return Ownership::kNoPassword;
}

}  // namespace

bool EntryListed(const platform::DosFiles& files, const ListFiles& names, const Submission& s) {
  return Listed(platform::ReadTextLines(files, names.list), EntryKey(s));
}

Ownership CheckOwner(const platform::DosFiles& files, const ListFiles& names, const Submission& s,
                     std::string_view password) {
  const std::vector<std::string> list = platform::ReadTextLines(files, names.list);
  const std::vector<std::string> submissions = platform::ReadTextLines(files, names.submissions);
  return CheckOwner(files, names, EntryKey(s), list, submissions, password);
}

ListFiles FilesIn(std::string_view dataDirectory) {
  const std::string d(dataDirectory);
  ListFiles f;
  f.list = d + "BBSALP.TXT";
  f.listCopy = d + "BBSALP.$$$";
  f.submissions = d + "BBS-SYS.TXT";
  f.submissionsCopy = d + "BBS-SYS.$$$";
  f.lock = d + "BBSALP.LCK";
  f.passwords = d + "BBS-PASS.TXT";
  f.passwordsCopy = d + "BBS-PASS.$$$";
  return f;
}

bool UpdateLists(platform::DosFiles& files, const ListFiles& names, const Submission& s,
                 const std::function<void(int)>& compared, const std::function<void(int)>& step) {
  auto at = [&](int n) {
    if (step) step(n);
  };
  const platform::RecordLock lock = platform::RecordLock::Whole(files, names.lock, 30, 0600);
  // Both files are read before either is rewritten, so a missing one changes nothing.
  const std::vector<std::string> list = platform::ReadTextLines(files, names.list);
  const std::vector<std::string> submissions = platform::ReadTextLines(files, names.submissions);
  // Another board's entry is replaced only by its own sysop: checked again here, with
  // the lock held, since the list may have changed since the caller was asked.
  const std::string key = EntryKey(s);
  const Ownership owner = CheckOwner(files, names, key, list, submissions, s.ownerPassword);
  if (owner != Ownership::kNotListed && owner != Ownership::kOwner) return false;
  const std::vector<std::string> passwords =
      files.IsFile(names.passwords) ? platform::ReadTextLines(files, names.passwords) : std::vector<std::string>{};
  // The entry's password for the next change of it, hashed, in a private file. It is
  // kept before the entry is listed, so that no listed entry is left without one.
  const std::string hash = platform::HashPassword(s.password);
  if (!hash.empty()) {
    CopyInProgress guard(files, names.passwordsCopy);
    platform::CreatePrivateFile(files, names.passwordsCopy);
    {
      platform::TextWriter copy(files, names.passwordsCopy, platform::TextWriter::kAppend);
      for (const std::string& line : passwords) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos || line.substr(blank + 1) != key) copy.PrintLine(line);
      }
      copy.PrintLine(hash + " " + key);
      copy.Close();
    }
    platform::ReplaceFile(files, names.passwordsCopy, names.passwords);
    guard.Done();
  }
  at(1);
  {
    CopyInProgress guard(files, names.listCopy);
    {
      platform::TextWriter copy(files, names.listCopy, platform::TextWriter::kOutput);
      at(2);
      for (const std::string& line : MergeEntry(list, s, compared)) copy.PrintLine(line);
      at(3);
      copy.Close();
    }
    at(4);
    platform::ReplaceFile(files, names.listCopy, names.list);
    guard.Done();
  }
  at(5);
  {
    // The submissions hold the sysops' passwords: the copy is private before it holds any.
    CopyInProgress guard(files, names.submissionsCopy);
    platform::CreatePrivateFile(files, names.submissionsCopy);
    {
      platform::TextWriter copy(files, names.submissionsCopy, platform::TextWriter::kAppend);
      at(6);
      for (const std::string& line : submissions) copy.PrintLine(line);
      copy.PrintLine(ListLine1(s));
      copy.PrintLine(ListLine2(s));
      copy.PrintLine(SubmissionLine3(s));
      at(7);
      copy.Close();
    }
    at(8);
    platform::ReplaceFile(files, names.submissionsCopy, names.submissions);
    guard.Done();
  }
  at(9);
  return true;
}

}  // namespace boardlist
