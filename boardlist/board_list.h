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
  // The password the entry's sysop chose when it was listed, typed to replace it.
  std::string ownerPassword;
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
  std::string lock;          // held while the files are rewritten
  std::string passwords;     // BBS-PASS.TXT: each entry's password, hashed
  std::string passwordsCopy;
};
ListFiles FilesIn(std::string_view dataDirectory);

// Whether the caller may replace the entry a submission's name and state name.
enum class Ownership {
  kNotListed,      // no such entry: a new one
  kOwner,          // the password matches the one chosen for the entry
  kWrongPassword,
  kNoPassword,     // listed, but no password was ever kept for it: the sysop's to change
};
// True when the list holds an entry of the submission's name and state.
bool EntryListed(const platform::DosFiles& files, const ListFiles& names, const Submission& s);
// Checks `password` against the one kept for the entry (hashed in BBS-PASS.TXT, or
// for an entry listed before that, in its latest submission).
Ownership CheckOwner(const platform::DosFiles& files, const ListFiles& names, const Submission& s,
                     std::string_view password);

// Rewrites BBSALP.TXT, BBS-SYS.TXT and BBS-PASS.TXT with the new entry under the
// lock, each through its ".$$$" copy that then takes its place whole (a copy that
// cannot be written whole is removed). An entry already listed is replaced only when
// `s.ownerPassword` is its password; false (nothing written) otherwise. `step` is
// called between the file operations (the tests stop the writer there); `compared`
// as for MergeEntry.
bool UpdateLists(platform::DosFiles& files, const ListFiles& names, const Submission& s,
                 const std::function<void(int)>& compared = {},
                 const std::function<void(int)>& step = {});

}  // namespace boardlist
