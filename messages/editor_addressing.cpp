// Whom the message is for, and what it is about.
#include <optional>
#include <string>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "core/supervision.h"
#include "core/user_record.h"
#include "messages/editor.h"

namespace messages::editor {
namespace {

constexpr size_t kSubjectLimit = 70;
// Fifteen characters are taken after the first blank, and a comma among them then ends the name
// sooner.
constexpr size_t kLastNameLength = 15;

// A restriction that names the addressee holds for new messages too.
bool AddresseeForced(const core::SessionState& s) {
  return s.macroMode() == 4 || s.macroMode() == 8;
}

std::string Stamp(core::Module& m) {
  return core::RecordDate(m) + " at " + core::TimeText(m);
}

// The preset addressee of a reply: "FIRST LAST,N".
void TakePreset(Editor& e) {
  // The preset is taken as it stands, with no lookup in USER.DAT. "JOHN SMITH,12" gives number 12
  // and last name "SMITH"; without a comma the number is 0.
  const std::string to = core::RightTrim(core::ReplyAddressee(e.m.s));
  e.draft.to = to;
  size_t comma = to.find(',');
  e.draft.addresseeNumber = comma == std::string::npos ? 0 : long(core::ValInt(to.substr(comma + 1)));
  size_t blank = to.find(' ');
  size_t from = blank == std::string::npos ? 0 : blank + 1;
  // A comma that comes before the last name begins is ignored here, since end - from would
  // otherwise wrap below zero. Without a blank the last name starts at 0.
  size_t end = comma == std::string::npos || comma < from ? to.size() : comma;
  e.draft.addresseeLastName = to.substr(from, end - from);
}

struct Found {
  long record = 0;
  core::UserRecord user;
};

// The first record from `start` on whose names hold the typed ones.
std::optional<Found> FindUser(core::Module& m, std::string_view first, std::string_view last,
                              long start) {
  // A missing USER.DAT gives the same answer as no match, so the lookup reports an unknown user.
  if (!m.files.Exists("USER.DAT")) return std::nullopt;
  core::UserFile users(m.files);
  long count = users.RecordCount();
  for (long r = std::max(start, 1L); r <= count; ++r) {
    core::UserRecord u = users.Read(r);
    // Parts of names match: "AL SMI" finds "ALBERT SMITH", and an empty last name matches every
    // record. The first hit wins, so a typed record number is the way to reach a later one.
    if (u.firstName().find(first) != std::string::npos &&
        u.lastName().find(last) != std::string::npos)
      return Found{r, u};
  }
  return std::nullopt;
}

// The lookup of a typed "FIRST LAST[,record]". False when the caller does not go on.
bool LookUpAddressee(Editor& e, const std::string& answer, long defaultNumber) {
  core::Module& m = e.m;
  size_t blank = answer.find(' ');
  std::string first = answer.substr(0, blank);
  // Mid counts from 1, hence blank + 2. Typed answers hold a blank; without one, npos + 2 wraps to
  // 1 and both names become the whole text.
  std::string last = core::Mid(answer, blank + 2, kLastNameLength);
  if (size_t c = last.find(','); c != std::string::npos) last.resize(c);
  long start = 1;
  if (size_t c = answer.find(','); c != std::string::npos) {
    start = long(core::ValInt(answer.substr(c + 1)));
    if (start < 1) start = 1;
  }
  // Stays in force when nobody is found: 0 for a typed name, 1 for the private-mail default.
  long number = defaultNumber;
  std::string notice;
  std::optional<Found> found = FindUser(m, first, last, start);
  if (!found) {
    notice = "Unknown user";
  } else {
    number = found->record;
    // The addressee's own names, so the reader knows the message is theirs.
    first = core::RightTrim(found->user.firstName());
    last = core::RightTrim(found->user.lastName());
    const std::string home = core::RightTrim(found->user.homeBaseName());
    // One notice at most is shown, and the access level comes before the home base. Private mail
    // skips the home base test.
    if (core::MessageBaseLevel(m.s) > found->user.accessLevel()) {
      notice = "User cannot access this message base";
    } else if (e.mode != Mode::kPrivateMail && !home.empty() && home != BaseName(e)) {
      notice = home + " is users home message base";
    }
  }
  if (!notice.empty()) {
    core::Prompt(m, notice + " - Continue? ");
    core::AskYesNo(m);
    if (m.key != "Y") {
      ShowAborted(e);
      return false;
    }
  }
  // The draft's addressee changes only from here on, after any notice was accepted. Record 40
  // gives "JOHN SMITH,40"; an unknown typed name gives "JOHN SMITH,0 (?)".
  e.draft.addresseeNumber = number;
  e.draft.addresseeLastName = last;
  e.draft.to = first + " " + last + "," + core::Bare(number);
  if (number == 0) e.draft.to += " (?)";
  return true;
}

}  // namespace

bool Addressing(Editor& e) {
  core::Module& m = e.m;
  core::SessionState& s = m.s;
  if (s.expertMode() == 0) core::Send(m, s.attr(7));
  // A new message never answers another. Under a restriction that names the
  // addressee, the addressee stays; the message is still no reply.
  const bool newMessage = core::NextAction(s) == "E";
  // Must be worked out before the block below, which may clear ReplyAddressee.
  const bool forcedAddressee = newMessage && AddresseeForced(s) && !core::ReplyAddressee(s).empty();
  if (newMessage) {
    core::MessageReplyFlag(s) = 0;
    if (!forcedAddressee) core::ReplyAddressee(s).clear();
  }
  core::Send(m, s.attr(11) + "Message will be stored in: " + BaseName(e));
  core::Send(m, "");
  e.draft.stamp = Stamp(m);
  // A reply or a forced addressee is never prompted for, but the stamp is already set by now.
  if (e.replyFlag() || forcedAddressee) {
    TakePreset(e);
    return true;
  }
  const bool privateMail = e.mode == Mode::kPrivateMail;
  for (;;) {
    if (privateMail) {
      core::Prompt(m, s.attr(11) + "To (CR = " + core::SysopName(s) +
                          " Sysop): " + s.attr(8));
    } else {
      core::Prompt(m, s.attr(11) + "To (RETURN for all): " + s.attr(12));
    }
    std::string answer = core::Upper(core::LineInput(m));
    if (answer.empty() && privateMail)
      return LookUpAddressee(e, core::SysopName(s), 1);
    if (answer.empty()) {
      e.draft.to = "*ALL*";
      e.draft.addresseeLastName = "*ALL*";
      e.draft.addresseeNumber = 0;
      return true;
    }
    if (answer.find(' ') == std::string::npos) {
      core::Send(m, "Enter a FIRST & LAST name!");
      continue;
    }
    // Only a missing blank asks again; declining the lookup's notice ends the addressing and so
    // the message.
    return LookUpAddressee(e, answer, 0);
  }
}

bool AskSubject(Editor& e) {
  core::Module& m = e.m;
  core::SessionState& s = m.s;
  for (;;) {
    core::Prompt(m, s.attr(11) + "Subject: " + s.attr(12));
    core::LineInput(m);
    // An overlong subject is asked for again, not cut; exactly 70 characters pass.
    if (m.inputLine.size() > kSubjectLimit) {
      core::Send(m, "Sorry, maximum characters allowed is 70.");
      continue;
    }
    if (m.inputLine.empty()) {
      ShowAborted(e);
      return false;
    }
    e.draft.subject = m.inputLine;
    // Written for new messages too, as empty, so a reference left by an earlier reply does not
    // carry over.
    core::ReplyReference(s) = e.replyFlag() ? "#" + core::Signed(core::CurrentMessage(s)) + " " : std::string();
    return true;
  }
}

}  // namespace messages::editor
