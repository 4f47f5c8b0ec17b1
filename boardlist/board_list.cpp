#include "boardlist/board_list.h"

#include "core/platform/dos_files.h"
#include "core/platform/file_replace.h"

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

std::string Mid(std::string_view text, size_t column, size_t length) {
  if (column == 0 || column > text.size()) return {};
  return std::string(text.substr(column - 1, length));
}

}  // namespace

std::string ListLine1(const Submission& s) {
  std::string line(79, ' ');
  Overwrite(line, 1, s.name);
  Overwrite(line, 21, s.city);
  Overwrite(line, 34, s.state);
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

std::string LineKey(std::string_view line) { return Mid(line, 1, 20) + " " + Mid(line, 34, 2); }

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

ListFiles FilesIn(std::string_view dataDirectory) {
  const std::string d(dataDirectory);
  ListFiles f;
  f.list = d + "BBSALP.TXT";
  f.listCopy = d + "BBSALP.$$$";
  f.submissions = d + "BBS-SYS.TXT";
  f.submissionsCopy = d + "BBS-SYS.$$$";
  f.lock = d + "BBSALP.LCK";
  return f;
}

void UpdateLists(const platform::DosFiles& files, const ListFiles& names, const Submission& s,
                 const std::function<void(int)>& compared, const std::function<void(int)>& step) {
  auto at = [&](int n) {
    if (step) step(n);
  };
  platform::FileLock lock(files, names.lock);
  // Both files are read before either is rewritten, so a missing one changes nothing.
  const std::vector<std::string> list = platform::ReadTextLines(files, names.list);
  const std::vector<std::string> submissions = platform::ReadTextLines(files, names.submissions);
  at(1);
  {
    platform::TextWriter copy(files, names.listCopy, platform::TextWriter::kOutput);
    at(2);
    for (const std::string& line : MergeEntry(list, s, compared)) copy.PrintLine(line);
    at(3);
    copy.Close();
  }
  at(4);
  platform::ReplaceFile(files, names.listCopy, names.list);
  at(5);
  // The submissions hold the sysops' passwords: the copy is private before it holds any.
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
  at(9);
}

}  // namespace boardlist
