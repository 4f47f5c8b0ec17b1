// Review and Quote: the caller reads another message of the base from inside the
// editor, and copies chosen lines of it into the message, marked with the
// sender's initials.
#include <algorithm>
#include <memory>
#include <string>

#include "core/base/fixed_field.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "messages/editor.h"
#include "messages/message_base.h"
#include "messages/message_records.h"

namespace messages::editor {
namespace {

constexpr int kHighestLevelKeptFromErased = 7;

// The display of one message's text: the lines cut from its records, numbered,
// and while a quote range is set the lines in it copied into the draft.
class TextDisplay {
 public:
  TextDisplay(Editor& e, std::string initials)
      : e_(e), initials_(std::move(initials)),
        width_(size_t(std::max(e.m.s.terminalWidth() - 15, 1))) {}

  // Shows the records; false when the caller stopped it with "A".
  bool Show(const std::vector<std::string>& records, long number) {
    core::Module& m = e_.m;
    core::Send(m, m.s.attrNormal());
    bool zeroRecord = false;
    for (const std::string& record : records) {
      if (record.find_first_not_of('\0') == std::string::npos) {
        zeroRecord = true;
        break;
      }
      // Padding at a record's end is no text; the join puts one blank before each
      // record, the first one too.
      std::string before = core::RightTrim(buffer_);
      std::string text = core::RightTrim(record);
      buffer_ = before + " " + text;
      m.key.clear();
      m.abortCheck = 1;
      Cut(false);
      if (m.key == "A") {
        core::Send(m, "** Abort **" + m.s.attr(12));
        return false;
      }
    }
    m.abortCheck = 0;
    Cut(true);
    core::Send(m, "");
    if (!zeroRecord) core::Send(m, m.s.attr(11) + "End of msg #" + core::Signed(number));
    return true;
  }

 private:
  // Display lines from the front of the buffer: at a soft line end within the
  // width, else at the last blank within it, else (a stretch without either) at
  // the width. Until the buffer is shorter than the width, or, at the end, empty.
  void Cut(bool final) {
    for (;;) {
      if (final) buffer_ = core::RightTrim(buffer_);
      if (final ? buffer_.empty() : buffer_.size() < width_) return;
      size_t end = buffer_.find(kSoftLineEnd);
      if (end != std::string::npos && end < width_) {
        Line(buffer_.substr(0, end));
        buffer_.erase(0, end + 1);
      } else if (buffer_.size() < width_) {
        Line(buffer_);
        buffer_.clear();
      } else {
        size_t blank = buffer_.rfind(' ', width_ - 1);
        if (blank == std::string::npos) {
          Line(buffer_.substr(0, width_));
          buffer_.erase(0, width_);
        } else {
          Line(buffer_.substr(0, blank));
          buffer_.erase(0, blank + 1);
        }
      }
    }
  }

  void Line(const std::string& text) {
    long n = counter_++;
    bool ranged = e_.quoteStart > 0;
    if (ranged && (n < e_.quoteStart || n > e_.quoteEnd)) return;
    core::Send(e_.m, core::Bare(n) + "> " + text);
    if (ranged && !full_) full_ = !AppendLine(e_, initials_ + "> " + text + kSoftLineEnd);
  }

  Editor& e_;
  std::string initials_;
  size_t width_;
  std::string buffer_;
  long counter_ = 1;
  bool full_ = false;
};

std::string ReceivedNote(const MessageHeader& h) {
  std::string received = core::FieldText(h.bytes(), MessageHeader::kReceivedDateField);
  if (received.rfind("[sent]", 0) == 0) return " [not recieved] ";
  if (received.rfind("  ", 0) != 0) return " [rcvd " + received + "] ";
  return " ";
}

// The first letter of each name in a From field.
std::string Initials(const std::string& from) {
  std::string initials(1, from.empty() ? ' ' : from[0]);
  size_t blank = from.find(' ');
  initials += blank + 1 < from.size() ? from[blank + 1] : ' ';
  return initials;
}

// A name field addressed to or sent by the caller ("FIRST LAST,N").
bool Names(const std::string& field, long userNumber) {
  std::string name = core::RightTrim(field);
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, " (?)") == 0) name.resize(name.size() - 4);
  size_t comma = name.rfind(',');
  return comma != std::string::npos && core::Trim(name.substr(comma + 1)) == core::Bare(userNumber);
}

// Whether the caller may see message `n`: it is in the base; an erased one only for
// the levels that see erased messages in the reader; in the private-mail base only
// the caller's own mail.
bool MayShow(Editor& e, MessageBase& base, long n, MessageHeader& header) {
  core::Module& m = e.m;
  if (n < 1 || n > base.count()) {
    core::Send(m, "No such message #" + core::Signed(n) + " in this base.");
    return false;
  }
  header = base.ReadHeader(n);
  if (header.isErased() && m.s.accessLevel() <= kHighestLevelKeptFromErased) {
    core::Send(m, "Message erased, " + m.s.firstName());
    return false;
  }
  if (e.mode == Mode::kPrivateMail && !Names(header.to(), m.s.userRecordNumber()) &&
      !Names(header.from(), m.s.userRecordNumber())) {
    core::Send(m, "No such message #" + core::Signed(n) + " in this base.");
    return false;
  }
  return true;
}

}  // namespace

void ReviewMessage(Editor& e, bool quote) {
  core::Module& m = e.m;
  core::SessionState& s = m.s;
  long wanted = e.lastShown;
  if (!quote && e.mode == Mode::kPublic) {
    core::Prompt(m, s.attr(11) + "Review msg (+-) #" + s.attr(7) + core::Signed(core::CurrentMessage(s)) +
                        s.attr(11) + " of" + s.attr(7) + core::Signed(core::MessageBaseCount(s)) +
                        s.attr(11));
    if (core::LineInput(m) == "+") {
      ++wanted;
    } else if (m.inputLine == "-") {
      --wanted;
    } else {
      wanted = long(core::ValInt(m.inputLine));
    }
  }
  long n = wanted == 0 ? core::CurrentMessage(s) : wanted;

  auto base = OpenBase(m.files, core::MessageDirectory(s), BaseName(e), core::MessageBaseLevel(s),
                       RepairVariant::kEditor, [&] {
                         core::Send(m, s.attrNormal() + "Please wait....loading message index");
                       });
  core::MessageBaseCount(s) = base->count();
  core::MessageBaseLevel(s) = base->level();
  MessageHeader h;
  if (!MayShow(e, *base, n, h)) return;
  e.lastShown = n;

  core::Send(m, s.attr(11));
  core::Send(m, s.attr(9) + BaseName(e) + " Msg #:" + s.attr(7) + core::Signed(n) +
                    s.attrNormal() + " To: " + ShownName(h.to()) + " from " +
                    ShownName(h.from()));
  core::Send(m, "Sent: " + core::FieldText(h.bytes(), MessageHeader::kSentField) +
                    core::FieldText(h.bytes(), MessageHeader::kAfterSentField) + ReceivedNote(h) +
                    "  Times read: " + core::FieldText(h.bytes(), MessageHeader::kTimesReadField));
  core::Send(m, "Subject: " + core::RightTrim(h.subject()));

  const std::vector<std::string> records = base->TextRecordsAt(base->HeaderRecord(n));
  const std::string initials = Initials(h.from());
  if (!TextDisplay(e, initials).Show(records, n) || !quote) return;
  for (;;) {
    core::Prompt(m, "Line number to START quote: ");
    core::LineInput(m);
    long start = long(core::ValInt(m.inputLine));
    if (start < 1) break;
    core::Prompt(m, "Line Number to END quote: ");
    core::LineInput(m);
    long end = long(core::ValInt(m.inputLine));
    if (end < 1) break;
    e.quoteStart = start;
    e.quoteEnd = end;
    bool shown = TextDisplay(e, initials).Show(records, n);
    e.quoteStart = e.quoteEnd = 0;
    if (!shown) break;
  }
}

}  // namespace messages::editor
