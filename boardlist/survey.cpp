/*
 * Interviews a caller about one bulletin board, merges the answers into the board list and then
 * offers the list as a text dump. BoardListSurvey runs the steps in order and passes one
 * Submission through them, each step filling its own fields. Nothing is written before Update, so
 * a caller who leaves earlier changes nothing. The owner's password is asked early, but it stays
 * in the Submission because UpdateLists checks it again under the lock.
 */
#include "boardlist/survey.h"

#include <string>
#include <vector>

#include "boardlist/board_list.h"
#include "core/base/key_codes.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "core/supervision.h"

namespace boardlist {

using core::Module;

namespace {

using core::kBell;

std::string Ask(Module& m, std::string_view question) {
  core::Prompt(m, question);
  return core::LineInput(m);
}

// One key, upper-cased, shown back to the caller.
std::string OneKey(Module& m) {
  // Upper-casing lets callers compare with "Y" or "S" alone, whichever case was typed.
  std::string k = core::Upper(core::GetKey(m));
  // Only a single character from the blank upwards is echoed; a control key or a longer key code
  // sends an empty line, yet is still returned whole.
  core::Send(m, k.size() == 1 && k[0] >= ' ' ? k : "");
  return k;
}

void Blank(Module& m, int lines = 1) {
  for (int i = 0; i < lines; ++i) core::Send(m, "");
}

void Warning(Module& m, std::string_view text) { core::Send(m, kBell + std::string(text) + kBell); }

void Banner(Module& m) {
  const std::string stars(78, '*');
  core::Send(m, stars);
  core::Send(m, "**     This is the Comprehensive National Christian Bulletin Board List     **");
  core::Send(m, "**           Compiled by G.L.W. BBS  -  (414) 555-0187 (modem)            **");
  core::Send(m, stars);
  Blank(m);
}

// A list entry needs a name: an empty one is asked again, and blanks in front are
// dropped (a line that starts with a blank would read as the second line of the
// entry above it).
std::string AskName(Module& m) {
  // An empty or all-blank answer finds no first character and goes round again. "  grace" becomes
  // "GRACE"; blanks at the end are kept.
  for (;;) {
    std::string name = core::Upper(Ask(m, "Enter your Bulletin Board's NAME  "));
    const size_t first = name.find_first_not_of(' ');
    if (first != std::string::npos) return name.substr(first);
  }
}

constexpr int kOwnerTries = 3;

// RestartEntry must not return here. CheckOwnership counts on that: its kNoPassword case has no
// break and would otherwise run on into the next one.
[[noreturn]] void LeaveUnchanged(Module& m, std::string_view why) {
  core::Send(m, why);
  core::Send(m, "The listing stays as it is.");
  m.clock.Pause(1);
  core::RestartEntry(m);
}

// A board that is listed already is changed only by its own sysop: the password
// chosen when it was listed is asked before anything else.
void CheckOwnership(Module& m, const ListFiles& names, Submission& s) {
  // Name and state must be filled in by now, since they form the key that is looked up. An
  // unlisted board needs no password.
  if (!EntryListed(m.files, names, s)) return;
  core::Send(m, "This board is in the list already.");
  for (int tries = 0; tries < kOwnerTries; ++tries) {
    // Kept in the submission and not in a local, because UpdateLists compares it once more before
    // it writes.
    s.ownerPassword = Ask(m, "Enter the password given when it was listed  ");
    switch (CheckOwner(m.files, names, s, s.ownerPassword)) {
      // The list is read again on each try, so an entry can be gone by now; the submission then
      // goes on as a new one.
      case Ownership::kNotListed:
      case Ownership::kOwner:
        return;
      case Ownership::kNoPassword:
        LeaveUnchanged(m, "No password is kept for this listing: the sysop of G.L.W. can change it.");
      case Ownership::kWrongPassword:
        core::Send(m, "That is not the password of this listing.");
        break;
    }
  }
  LeaveUnchanged(m, "Too many wrong passwords.");
}

// Name and state come before the ownership check because they make up the entry's key; the
// remaining questions wait until the caller may change it.
void AskBoard(Module& m, const ListFiles& names, Submission& s) {
  s.name = AskName(m);
  s.city = Ask(m, "Enter your City  (22 letters MAX - Milwaukee) ");
  s.state = core::Upper(Ask(m, "Enter your State (2 letters Max - WI)  "));
  CheckOwnership(m, names, s);
  s.speed = Ask(m, "Enter your HIGHEST BAUD rate (300,1200,2400,4800,9600)  ");
  s.phone = Ask(m, "Bulletin Board's Phone Number?  (###)###-####    ");
  s.sysop = Ask(m, "Enter the name of the Head Sysop  ");
  s.computer = core::Upper(Ask(m, "Enter your computer brand/make  "));
  s.software = core::Upper(Ask(m, "Enter the name of the BBS software you're running  "));
  s.netmail = Ask(m,
                  "If your system supports any Netmail, SEAdog, Bible-net etc. please indicate so and "
                  "include your NODE number(s)  ");
  // ListLine2 ends with this field, so an empty answer would leave the line ending in a bare " -
  // ".
  if (s.netmail.empty()) s.netmail = "none";
}

// These answers go into the third line of the submission record, not into the two lines of the
// public list.
void AskConfidential(Module& m, Submission& s) {
  Blank(m, 2);
  core::Send(m, " The following information is strictly confidential");
  core::Send(m,
             "and is not released to ANYONE.  We are asking for this data so we can call you or write "
             "you personally and save long-distance charges");
  core::Send(m,
             "We want to exchange text files FASTER and keep everyone current as much as possible & as "
             "cheaply as possible");
  core::Send(m, "Please help out to help you and the other Christian Sysops");
  Blank(m);
  s.realName = Ask(m, "Enter your real name  ");
  // This also becomes the password of the listing: UpdateLists stores its hash, and CheckOwnership
  // asks for it at the next change.
  s.password = Ask(m, "Enter the password you'd like to use on G.L.W.  ");
  s.address = Ask(m, "Enter your address  ");
  s.zipCode = Ask(m, "Enter your Zipcode  ");
  s.voice = Ask(m, "Enter your VOICE number  ");
  s.exchange = Ask(m, "Do you wish to exchange text files?  ");
}

// Each topic line carries its code in the first character and its question from the fourth on: "A
// Sermons" asks "Sermons" and adds A to the special or online codes. Any key but S or Y counts as
// no.
void AskTopics(Module& m, Submission& s, const std::vector<std::string>& topics) {
  Blank(m, 2);
  core::Send(m, "The following data is for the BBS list & the users");
  Blank(m);
  core::Send(m, "These questions all pertain to the text files you have online");
  core::Send(m, "Answer with one of the following (hit a single key)");
  core::Send(m, "<Y>ES - Online presently for downloading");
  core::Send(m, "<S>pecial emphasis/interest of BBS");
  core::Send(m, "<N>O - Not really the emphasis of the BBS");
  Blank(m);
  for (const std::string& topic : topics) {
    // An empty line has no first character to use as a code.
    if (topic.empty()) continue;
    // The length test keeps substr(3) from throwing on a line shorter than three characters; such
    // a topic shows just the key hint.
    core::Prompt(m, (topic.size() > 3 ? topic.substr(3) : std::string()) + "  (Y,S,N)? ");
    const std::string k = OneKey(m);
    if (k == "S") s.specialCodes += topic[0];
    if (k == "Y") s.onlineCodes += topic[0];
  }
}

void AskStorage(Module& m, Submission& s) {
  for (;;) {
    s.storage = Ask(m, "Enter your Total Storage Capcity in megabytes (Hard Disk)  ");
    // ListLine1 puts this after column 75 and adds "m", so three characters bring the line to 79
    // columns at most. An empty answer passes.
    if (s.storage.size() <= 3) return;
    core::Send(m, "Please enter no more than 3 characters.");
    Blank(m);
  }
}

void Update(Module& m, const ListFiles& names, const Submission& s) {
  Blank(m);
  core::Prompt(m, "please wait....updating list");
  // `n` is the number of the list line being compared, from 1. Dots appear at 16, 31, 46 and so
  // on, so a search that runs through 40 lines shows two.
  const auto dots = [&](int n) {
    if (n >= 16 && (n - 16) % 15 == 0) core::Prompt(m, ".");
  };
  // False means the entry no longer accepts the password held in `s`, or was added by someone else
  // since the caller was asked; no file has been rewritten then.
  if (!UpdateLists(m.files, names, s, dots)) {
    Blank(m);
    LeaveUnchanged(m, "This board's listing was changed meanwhile.");
  }
  Blank(m);
}

// Neither answer leads back to BoardListSurvey: a refusal hands over to the goodbye module, and
// the dump ends in RestartEntry.
void Dump(Module& m, const ListFiles& names) {
  core::Prompt(m,
               "Thank you for Calling G.L.W.  BBS and helping us keep an accurate and updated Christian "
               "Bulletin Board List.  Would you like the Latest update?  ");
  if (OneKey(m) != "Y") core::HandOver(m, core::kGoodbyeModule);
  for (;;) {
    core::Send(m, "Open your BUFFER and hit ANY KEY to begin an ASCII dump");
    core::GetKey(m);
    // No paging and no wrapping while the list goes by, and for the rest of the call.
    m.s.screenLines() = 1000;
    m.s.terminalWidth() = 90;
    // Read afresh on each round, so the dump includes the entry just merged and any later change.
    for (const std::string& line : platform::ReadTextLines(m.files, names.list)) core::Send(m, line);
    Blank(m, 2);
    core::Prompt(m, "View the file again?  ");
    if (OneKey(m) != "Y") break;
  }
  core::Send(m, "Thanks Again!");
  m.clock.Pause(1);
  core::RestartEntry(m);
}

}  // namespace

core::ModuleInfo SurveyInfo() {
  core::ModuleInfo info;
  info.name = "BBS Updater";
  info.errorTitle = "Bible List updater Error";
  info.errorTarget = std::string(core::kEntryProgram);
  return info;
}

void BoardListSurvey(Module& m) {
  // FilesIn joins directory and file name without a separator, so the work directory has to end in
  // its own.
  const ListFiles names = FilesIn(core::WorkDirectory(m.s));
  Banner(m);
  Warning(m, "WARNING!!!  this program will change the way your BBS is listed.");
  core::Prompt(m, "Do you really wish to continue?  (Y/N) ");
  core::AskYesNo(m);
  // AskYesNo leaves its answer in `m.key`. RestartEntry does not return, so the survey goes on for
  // "Y" alone.
  if (m.key != "Y") core::RestartEntry(m);

  // The survey's topics are read first: without them there is no survey to give.
  const std::vector<std::string> topics = platform::ReadTextLines(m.files, names.survey);
  Submission s;
  AskBoard(m, names, s);
  AskConfidential(m, s);
  AskTopics(m, s, topics);
  AskStorage(m, s);

  Blank(m, 2);
  Warning(m, "WARNING!!!  This Program will automatically UPDATE the LIST");
  Blank(m, 2);
  core::Prompt(m, "  Do you really wish to continue?  ");
  // The last way out: up to here the answers exist only in `s`.
  if (OneKey(m) != "Y") core::RestartEntry(m);
  Update(m, names, s);
  Dump(m, names);
}

}  // namespace boardlist
