#include "outside/private_mail.h"

#include <cstdio>

#include "core/console.h"
#include "core/platform/clock.h"
#include "core/numbers.h"
#include "core/user_record.h"
#include "messages/message_base.h"
#include "messages/text_records.h"

namespace outside {
namespace {

constexpr std::string_view kMailBase = "MAIL";

// A private message is the caller's when its To field names the caller's record:
// "FIRST LAST,N".
bool ForCaller(const messages::MessageHeader& h, const core::SessionState& s) {
  const std::string to = core::RightTrim(h.to());
  return to == s.firstName() + " " + s.lastName() + "," + core::Bare(s.userRecordNumber());
}

std::string ShownName(const std::string& field) {
  std::string name = core::RightTrim(field);
  return name.size() >= 2 && name.compare(name.size() - 2, 2, ",0") == 0 ? "Sysop" : name;
}

std::string TodayMmDdYy(core::Module& m) {
  platform::Date d = m.clock.Today();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", d.month % 100, d.day % 100, d.year % 100);
  return text;
}

// The waiting-mail counter, in the record and for the rest of the call: the mail has
// been read.
void ClearWaitingMail(core::Module& m) {
  core::SessionState& s = m.s;
  s.privateMailCount() = 0;
  if (s.userRecordNumber() <= 0 || !m.files.Exists("USER.DAT")) return;
  core::UserFile users(m.files);
  if (s.userRecordNumber() > users.RecordCount()) return;
  users.Update(s.userRecordNumber(), [](core::UserRecord& r) {
    r.SetNumber(core::UserRecord::kPrivateMailCount, 0);
  });
}

}  // namespace

void ReadPrivateMail(core::Module& m) {
  core::SessionState& s = m.s;
  core::Send(m, "");
  if (s.userRecordNumber() <= 0) {
    core::Send(m, "Private mail is for registered callers only.");
    return;
  }
  const std::string dir = s.systemText[15];
  int shown = 0;
  if (m.files.Exists(messages::BaseFileName(dir, kMailBase, ".MSG"))) {
    auto base = messages::OpenBase(m.files, dir, kMailBase, 0, messages::RepairVariant::kReader);
    for (long n = 1; n <= base->count(); ++n) {
      messages::MessageHeader h = base->ReadHeader(n);
      if (h.isErased() || !ForCaller(h, s)) continue;
      ++shown;
      core::Send(m, s.attr(7) + "Private Msg #:" + core::Signed(n) + " from " +
                        ShownName(h.from()) + s.attrNormal());
      const std::string sent = h.sent();  // yymmdd at hh:mm:ss
      core::Send(m, "Sent: " + sent.substr(2, 2) + "-" + sent.substr(4, 2) + "-" + sent.substr(0, 2) +
                        sent.substr(6));
      core::Send(m, "Subject: " + core::RightTrim(h.subject()));
      core::Send(m, "");
      for (const std::string& line : base->ReadText(n)) core::Send(m, line);
      core::Send(m, "");
      messages::CountReading(h, s.firstName() + " " + s.lastName(), TodayMmDdYy(m));
      base->WriteHeader(base->HeaderRecord(n), h);
    }
  }
  if (shown == 0) core::Send(m, "There is no private mail for you.");
  ClearWaitingMail(m);
}

}  // namespace outside
