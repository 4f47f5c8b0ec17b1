// The board list: two lines per board in BBSALP.TXT, sorted by name and state, and
// every submission kept whole in BBS-SYS.TXT.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
struct Module;
}
namespace platform {
class DosFiles;
}

namespace boardlist {

// What the sysop of the other board answered.
struct Submission {
  std::string name;       // upper case
  std::string city;
  std::string state;      // upper case
  std::string speed;      // the highest speed as typed
  std::string phone;
  std::string sysop;
  std::string computer;   // upper case
  std::string software;   // upper case
  std::string netmail;    // "none" when nothing was said
  std::string realName;
  std::string password;
  std::string address;
  std::string zipCode;
  std::string voice;
  std::string exchange;   // about exchanging text files
  std::string specialCodes;  // topic codes answered S, in survey order
  std::string onlineCodes;   // topic codes answered Y
  std::string storage;       // at most 3 characters
};

// Line 1 of the list entry: name, city, state, speed and topic codes in their
// columns, cut at column 75, then the storage and "m".
std::string ListLine1(const Submission& s);
// Line 2: the phone number, the head sysop, the computer, the software and the mail networks.
std::string ListLine2(const Submission& s);
// The third line of a submission (confidential: never shown to callers).
std::string SubmissionLine3(const Submission& s);
// The sort key of the new entry, and of a line of the list.
std::string EntryKey(const Submission& s);
std::string LineKey(std::string_view line);

// The list with the new entry merged in: an entry of the same key is replaced,
// otherwise the entry goes before the first entry whose key is not below it, or at
// the end. `compared` is told the number of each line looked at.
std::vector<std::string> MergeEntry(const std::vector<std::string>& list, const Submission& s,
                                    const std::function<void(int)>& compared = {});

// The board-list files, with systemText(14) in front of the list names.
struct ListFiles {
  std::string survey = "BBS-SURV.TXT";
  std::string list;          // BBSALP.TXT
  std::string listCopy;      // BBSALP.$$$
  std::string submissions;   // BBS-SYS.TXT
  std::string submissionsCopy;
  std::string lock;          // held while the two files are rewritten
};
ListFiles FilesIn(std::string_view dataDirectory);

// Rewrites BBSALP.TXT and BBS-SYS.TXT with the new entry under the lock, each through
// its ".$$$" copy that then takes its place whole. `step` is called between the file
// operations (the tests stop the writer there); `compared` as for MergeEntry.
void UpdateLists(const platform::DosFiles& files, const ListFiles& names, const Submission& s,
                 const std::function<void(int)>& compared = {},
                 const std::function<void(int)>& step = {});

}  // namespace boardlist
