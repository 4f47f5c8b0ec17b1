/*
 * Drives the message reader as a state machine in which each screen returns the next state and
 * Reader dispatches on it. ModuleEntry picks the first state from the session: the caller's
 * record, the current base and the action letter left by an earlier step. On the way it shows
 * waiting new messages and, when no base is current, may offer the global scans. GlobalRead can
 * return to the entry state, so ModuleEntry may run several times in one session.
 */
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/supervision.h"
#include "core/user_record.h"
#include "messages/catalogue.h"
#include "messages/reader.h"
#include "messages/reader_routines.h"

namespace messages {

using core::Module;

core::ModuleInfo ReaderInfo() {
  core::ModuleInfo info;
  info.name = "MESSAGE MENU";
  info.errorTitle = "WMSGS error";
  info.errorLine = [](Module& m, int code, int line) {
    return "WMSGS error" + core::Printed(code) + " line" + core::Printed(line) + " by " +
           m.s.firstName() + " " + m.s.lastName() + " " + core::DateText(m) +
           " " + m.s.messageBaseName();
  };
  return info;
}

void Reader(Module& m) {
  using reader::Next;
  reader::Session r(m);
  Next next = reader::ModuleEntry(r);
  // The loop has no exit of its own; the module ends when a screen hands over to another one.
  for (;;) {
    switch (next) {
      case Next::kEntry:
        next = reader::ModuleEntry(r);
        break;
      case Next::kCatalogue:
      case Next::kDescriptions:
        // The argument is worked out before the assignment, so the old state still tells whether
        // descriptions were asked for.
        next = reader::CatalogueAndBasePrompt(r, next == Next::kDescriptions);
        break;
      case Next::kMenu:
      case Next::kFullMenu:
      case Next::kMenuPrompt:
        next = reader::MessageMenu(r, next);
        break;
      case Next::kReadPrompt:
        next = reader::ReadPrompt(r);
        break;
      case Next::kGlobalRead:
      case Next::kGlobalResume:
        next = reader::GlobalRead(r, next == Next::kGlobalResume);
        break;
      case Next::kFindResume:
        // A resumed search that found something shows the menu again; one without a match goes
        // straight to the prompt.
        next = reader::ResumeFind(r) ? Next::kMenu : Next::kMenuPrompt;
        break;
    }
  }
}

namespace reader {
namespace {

// Takes the caller's count of new messages from the user record, leaving "00".
long TakeNewMessageCount(Session& r) {
  core::UserFile users(r.m.files);
  long n = r.s.userRecordNumber();
  // A number outside the user file has no record to read or reset, so the caller simply has no new
  // messages.
  if (n < 1 || n > users.RecordCount()) return 0;
  long count = 0;
  // The count is taken in the same callback that resets it, so the value returned is the one that
  // "00" replaces. A second entry in the session then finds no messages to list.
  users.Update(n, [&](core::UserRecord& record) {
    count = record.Number(core::UserRecord::kNewMessageCount);
    record.Set(core::UserRecord::kNewMessageCount, "00");
  });
  return count;
}

// The notices addressed to the caller, newest first, as many as the count says.
void ListNewMessages(Session& r, long count) {
  Module& m = r.m;
  NoticeFile notices(m.files, core::MessageDirectory(r.s));
  core::Send(m, "You have" + core::Signed(count) +
                    " NEW messages waiting in the following Message Bases");
  NoticeTargets targets(m.files, core::MessageDirectory(r.s));
  long shown = 0;
  // Returning true continues the walk and false stops it. Notices for others, or whose message is
  // gone, are passed over without being counted. With a count of 2, the second line shown makes 2
  // < 2 false and ends the list.
  NoticesNewestFirst(notices, notices.LastRecord(), [&](long, const NewMessageNotice& n) {
    if (n.addressee() != r.s.userRecordNumber() || !targets.Exists(n)) return true;
    core::Send(m, core::PadRight(n.stem(), 8) + " #" + core::PadRight(n.numberText(), 5) +
                      " from " + core::RightTrim(n.fromLastName()) + " on " +
                      core::LongDate(n.date()) + " subj " + core::RightTrim(n.subject()));
    return ++shown < count;
  });
  core::Send(m, "");
  core::Prompt(m, " End of List");
  core::GetKey(m);
  core::Send(m, "");
}

// The offer of the global scans; true when the caller chose the global read.
bool GlobalOffer(Session& r) {
  Module& m = r.m;
  core::Send(m, "");
  for (;;) {
    std::string k = AskKey(r, "Global READ or SURVEY of Messages? (" + r.s.attrHighlight() +
                                  "R/S/N" + r.s.attrNormal() + ") ");
    if (k == "R") {
      core::Send(m, "Read");
      return true;
    }
    if (k == "S") {
      core::Send(m, "Survey");
      GlobalSurvey(r);
      // After the survey the question is asked again, so the caller can still choose the global
      // read.
      continue;
    }
    if (k == "N" || k == "\r") {
      core::Send(m, "No");
      return false;
    }
  }
}

}  // namespace

Next ModuleEntry(Session& r) {
  Module& m = r.m;
  CloseBase(r);
  core::SectionName(r.s) = std::string(kTopSection);
  core::Send(m, r.s.termCode5());
  // Without a user record there is no message count to take, and the current base and pending
  // action are not looked at.
  if (r.s.userRecordNumber() == 0) return Next::kCatalogue;
  long count = TakeNewMessageCount(r);
  if (count != 0) ListNewMessages(r, count);
  // The base comes from the session, which other modules write too: a base the
  // caller could not have chosen here (the private mail, the witness base, the
  // notices, one behind a closed directory) is not opened.
  if (!CurrentStem(r).empty() && !BaseChoosable(r)) {
    // Clearing the name sends control into the branch below for no base. The action letter goes
    // with it, so it cannot act on a base chosen later.
    r.s.messageBaseName().clear();
    core::NextAction(r.s).clear();
  }
  if (CurrentStem(r).empty()) {
    core::DirectoryPath(r.s).clear();
    core::SectionName(r.s) = std::string(kTopSection);
    if (!r.s.previousCallDate().empty() && GlobalOffer(r)) return Next::kGlobalRead;
    return Next::kCatalogue;
  }
  OpenCurrentBase(r);
  std::string letter = core::NextAction(r.s);
  // "G" is left in place here because GlobalRead clears it when it resumes. The letters below are
  // cleared at once so that they act a single time.
  if (letter == "G") return Next::kGlobalResume;
  if (letter == "R" || letter == "M" || letter == "E") core::NextAction(r.s).clear();
  if (letter == "R") return Next::kReadPrompt;
  if (letter == "M") return Next::kFindResume;
  return Next::kMenu;
}

}  // namespace reader
}  // namespace messages
