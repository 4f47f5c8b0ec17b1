#include "core/console.h"
#include "core/base/numbers.h"
#include "messages/reader_routines.h"

namespace messages::reader {
namespace {

// The sysop, the base's co-sysop, and the message's sender and addressee, each by
// the whole name; a caller without a user record changes nothing.
bool MayChange(Session& r, const MessageHeader& h) {
  if (r.s.userRecordNumber() == 0) return false;
  std::string name = CallerName(r);
  return r.s.accessLevel() == 9 || name == core::RightTrim(core::CoSysop(r.s)) || NamesCaller(h.to(), name) ||
         NamesCaller(h.from(), name);
}

}  // namespace

void Erase(Session& r) {
  core::Module& m = r.m;
  CloseBase(r);
  for (;;) {
    std::string answer = AskLine(r, "Erase message #  ");
    long n = static_cast<long>(core::ValInt(answer));
    if (answer.empty() || n <= 0) return;
    MessageBase& base = OpenCurrentBase(r);
    if (n > base.count()) {
      core::Send(m, "None that high, " + r.s.firstName());
      continue;
    }
    long record = 0;
    std::optional<MessageHeader> h = HeaderOf(r, n, &record);
    if (!h) {
      ReportUnreadable(r, n);
      continue;
    }
    if (!MayChange(r, *h)) {
      core::Send(m, "Not your message");
      continue;
    }
    bool restore = h->isErased();
    if (restore && !AskYes(r, "Already Erased - Unerase?  ")) continue;
    // Only the status changes: the record is read again and written back whole.
    MessageHeader header;
    base.UpdateHeader(record, [&](MessageHeader& now) { now.setStatus(restore); }, &header);
    core::Send(m, "Message " + std::string(1, kSoftLineEnd) + header.status());
  }
}

}  // namespace messages::reader
