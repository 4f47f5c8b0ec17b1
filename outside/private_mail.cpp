// Reading one's private mail: the messages of the MAIL base addressed to the caller,
// one after another, each marked received on its addressee's first reading.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "core/supervision.h"
#include "messages/message_base.h"
#include "messages/text_records.h"
#include "outside/letter_menu.h"
#include "outside/modules.h"

namespace outside {
namespace {

constexpr std::string_view kMailBase = "MAIL";

std::string CallerName(core::SessionState& s) { return s.firstName() + " " + s.lastName(); }

// The mail the caller may read, in the order it came: their own, or every message
// for the sysop's S. Erased ones are gone for good here.
std::vector<long> MailFor(core::Module& m, const messages::MessageBase& base, bool everyone) {
  std::vector<long> found;
  for (long n = 1; n <= base.count() && base.HeaderRecord(n) != base.EndRecord(); ++n) {
    std::optional<messages::MessageHeader> h = base.WholeHeader(n);
    if (!h || h->isErased()) continue;
    if (everyone || messages::AddressedTo(*h, m.s.userRecordNumber(), CallerName(m.s)))
      found.push_back(n);
  }
  return found;
}

std::string WaitingNote(const messages::MessageHeader& h) {
  return h.received().compare(0, 6, "[sent]") == 0 ? "  (new)" : "";
}

void ListMail(core::Module& m, const messages::MessageBase& base, const std::vector<long>& mail,
              bool everyone) {
  core::Send(m, "");
  core::Send(m, m.s.attr(7) + (everyone ? "All private mail:" : "Private mail for you:") + m.s.attrNormal());
  for (long n : mail) {
    messages::MessageHeader h = *base.WholeHeader(n);
    core::Send(m, "  #" + core::Bare(n) + "  from " + messages::ShownName(h.from()) + "  " +
                      core::RightTrim(h.subject()) + WaitingNote(h));
  }
}

enum class Shown { kShown, kAbort, kUnreadable };

// Header and text, the A key stopping the text; the reading is counted first.
Shown ShowMail(core::Module& m, messages::MessageBase& base, long n) {
  core::SessionState& s = m.s;
  long record = 0;
  std::optional<messages::MessageHeader> h = base.WholeHeader(n, &record);
  std::optional<std::vector<std::string>> text;
  if (h) text = base.WholeTextAt(record, *h);
  if (!text) {
    core::Send(m, "Private message #" + core::Bare(n) + " is damaged and cannot be read.");
    return Shown::kUnreadable;
  }
  core::Send(m, "");
  core::Send(m, s.attr(7) + "Private message #" + core::Bare(n) + s.attrNormal() + "  To: " +
                    messages::ShownName(h->to()) + "  From: " + messages::ShownName(h->from()));
  // The stored yymmdd as mm-dd-yy, then " at " and the time, as the message reader shows it.
  const std::string sent = h->sent();
  core::Send(m, "Sent: " + core::ShortDate(sent) +
                    core::RightTrim(sent.substr(std::min<size_t>(6, sent.size()))) + WaitingNote(*h));
  core::Send(m, "Subject: " + core::RightTrim(h->subject()));
  core::Send(m, "");
  platform::Date d = m.clock.Today();
  std::string today = core::DateYYMMDD(d.year, d.month, d.day);
  bool counted = messages::AddressedTo(*h, s.userRecordNumber(), "");
  if (messages::ReceivePrivateMail(m.files, base, record, *h, CallerName(s),
                                   core::ShortDate(today),
                                   s.userRecordNumber()) &&
      counted && s.privateMailCount() > 0)
    --s.privateMailCount();  // for the rest of the call too
  messages::TextJoin join;
  for (const std::string& record_text : *text) {
    core::CheckKeyboard(m);
    if (m.key == "A") {
      core::Send(m, "** Abort **");
      return Shown::kAbort;
    }
    for (const std::string& line : join.Feed(record_text)) core::Send(m, line);
  }
  if (!join.pending().empty()) core::Send(m, join.pending());
  return Shown::kShown;
}

// The reply: the editor in private-mail mode with the sender preset, as the reader
// hands a reply over. Comes back only when the editor is not installed.
void Reply(core::Module& m, const messages::MessageBase& base, long n) {
  core::SessionState& s = m.s;
  core::EditorMode(s) = "P";
  core::NextAction(s) = "R";
  core::ReplyAddressee(s) = core::RightTrim(base.WholeHeader(n)->from());
  core::CurrentMessage(s) = int32_t(n);
  core::MessageReplyFlag(s) = -1;
  s.messageBaseName() = std::string(kMailBase);
  HandOverIfInstalled(m, std::string(core::kEditorModule));
  core::EditorMode(s).clear();
  core::ReplyAddressee(s).clear();
  core::MessageReplyFlag(s) = 0;
  s.messageBaseName().clear();
}

// N, R or Q after a message; true when the caller goes on to the next one.
bool AfterMail(core::Module& m, const messages::MessageBase& base, long n, bool last) {
  const std::string& hi = m.s.attrHighlight();
  const std::string& lo = m.s.attrNormal();
  core::Send(m, "");
  if (last) core::Send(m, "( last message )");
  core::Prompt(m, "(" + hi + "N" + lo + ")ext, (" + hi + "R" + lo + ")eply, (" + hi + "Q" + lo +
                      ")uit?");
  for (;;) {
    std::string k = core::Upper(core::GetKey(m));
    if (k == "N" || k == "\r") {
      core::Send(m, "Next");
      return true;
    }
    if (k == "Q") {
      core::Send(m, "Quit");
      return false;
    }
    if (k == "R") {
      core::Send(m, "Reply");
      Reply(m, base, n);
      return true;
    }
  }
}

}  // namespace

void ReadPrivateMail(core::Module& m, bool everyone) {
  core::SessionState& s = m.s;
  if (s.userRecordNumber() < 1) {
    core::Send(m, "Private mail is for registered callers only.");
    return;
  }
  const std::string dir = core::MessageDirectory(s);
  if (!m.files.Exists(messages::BaseFileName(dir, kMailBase, ".MSG"))) {
    core::Send(m, "There is no private mail for you.");
    return;
  }
  std::unique_ptr<messages::MessageBase> base = messages::OpenBase(
      m.files, dir, kMailBase, 0, messages::RepairVariant::kEditor,
      [&m] { core::Send(m, "One moment, the mail is being put in order..."); });
  std::vector<long> mail = MailFor(m, *base, everyone);
  if (mail.empty()) {
    core::Send(m, "There is no private mail for you.");
    return;
  }
  ListMail(m, *base, mail, everyone);
  for (size_t i = 0; i < mail.size(); ++i) {
    Shown shown = ShowMail(m, *base, mail[i]);
    if (shown == Shown::kAbort) return;
    if (shown == Shown::kUnreadable) continue;
    if (!AfterMail(m, *base, mail[i], i + 1 == mail.size())) return;
  }
}

}  // namespace outside
