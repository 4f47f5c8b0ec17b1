#include <algorithm>

#include "core/base/fixed_field.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "messages/reader_routines.h"

namespace messages::reader {
namespace {

// A name search answered with Return looks for the caller by the whole name; the
// field letter then carries a mark, so that the search resumes the same way.
constexpr char kYourself = '=';

// The part of the header a search letter looks in: the names as readers show them,
// the subject, and the sent field's first eight characters.
std::optional<core::FixedField> SearchedField(std::string_view letter) {
  if (letter.size() == 2 && letter[1] == kYourself) letter.remove_suffix(1);
  if (letter == "T") return MessageHeader::kToField.first(MessageHeader::kShownNameLength);
  if (letter == "F") return MessageHeader::kFromField.first(MessageHeader::kShownNameLength);
  if (letter == "S") return MessageHeader::kSubjectField;
  if (letter == "D") return MessageHeader::kSentField.first(8);
  return std::nullopt;
}

// Examines the base from the search's first message on and shows every match.
bool Examine(Session& r) {
  core::Module& m = r.m;
  core::SessionState& s = r.s;
  std::optional<core::FixedField> field = SearchedField(core::SearchField(s));
  if (!field) return false;
  core::Send(m, "Looking, " + s.firstName());
  OpenCurrentBase(r);
  core::MessageSearchFlag(s) = 1;
  core::MessageSearchFirst(s) += 1;
  r.reading = Reading{};
  const std::string& text = core::SearchText(s);
  const bool yourself = core::SearchField(s).size() == 2;
  const std::string caller = s.userRecordNumber() > 0 ? CallerName(r) : std::string();
  bool found = false;
  MessageBase& base = *r.base;
  const long count = base.count();
  // The whole index in one read: the examination reads one header per message.
  const std::string index = base.idx().GetRecords(1, count);
  const long records = std::min(base.msg().RecordCount(), kMaxMessageRecord);
  for (long n = std::max<long>(core::MessageSearchFirst(s), 1); n <= count; ++n) {
    long at = core::FieldNumber(index, {size_t(n - 1) * kIndexRecordLength, kIndexRecordLength});
    if (at < 2 || at > records) continue;
    MessageHeader h(base.msg().Get(at));
    if (Unreadable(h) || (Erased(h) && s.accessLevel() < 7)) continue;
    std::string value = core::RightTrim(core::FieldText(h.bytes(), *field));
    if (yourself ? !NamesCaller(value, caller) : value.find(text) == std::string::npos) continue;
    found = true;
    core::CurrentMessage(s) = static_cast<int32_t>(n);
    Shown shown = ShowMessage(r, n);
    // "A" leaves the search altogether.
    if (shown == Shown::kAbort) break;
    if (shown == Shown::kShown) ReplyQuestion(r);
  }
  if (!found) core::Send(m, "Sorry, no messages.");
  core::MessageSearchFlag(s) = 0;
  return found;
}

}  // namespace

bool Find(Session& r) {
  core::Module& m = r.m;
  core::SessionState& s = r.s;
  core::Send(m, "");
  const std::string& hi = s.attrHighlight();
  const std::string& lo = s.attrNormal();
  std::string k = AskKey(r, "Search what field?  (" + hi + "T" + lo + ")o, (" + hi + "F" + lo +
                                ")rom, (" + hi + "S" + lo + ")ubject, (" + hi + "D" + lo +
                                ")ate:  ");
  core::Send(m, SearchedField(k) ? k : std::string());
  core::MessageSearchFirst(s) = 0;
  core::SearchText(s).clear();
  core::SearchField(s).clear();
  std::string text;
  std::string letter = k;
  if (k == "T" || k == "F") {
    core::Send(m, "");
    text = AskLine(r, "Enter Name (CR = yourself):  ");
    if (text.empty()) {
      text = CallerName(r);
      letter += kYourself;
    }
  } else if (k == "S") {
    core::Send(m, "");
    text = AskLine(r, "Enter Subject  ");
  } else if (k == "D") {
    core::Send(m, "");
    text = AskLine(r, "Enter Date (" + hi + "yymmdd" + lo + ")  ");
  } else {
    return false;
  }
  core::SearchField(s) = letter;
  core::SearchText(s) = text;
  return Examine(r);
}

bool ResumeFind(Session& r) { return Examine(r); }

}  // namespace messages::reader
