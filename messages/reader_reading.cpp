#include <algorithm>
#include <limits>

#include "core/base/fixed_field.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/supervision.h"
#include "messages/reader_routines.h"
#include "messages/text_records.h"

namespace messages::reader {
namespace {

void ReadHelp(Session& r) {
  core::Send(r.m, "");
  core::Send(r.m, "Read ## is a number (eg. 33); ##+ or ##- is a directional read (eg. 33+ or 33-)");
  core::Send(r.m, "enter * instead of a number, for Reading New Messages Entered since Last Log-on");
  core::Send(r.m, "");
}

bool SeesErased(Session& r) { return r.s.accessLevel() > kSeesErasedAbove; }

// A message dated before the caller's previous call; none is, on a first call.
bool OlderThanLastCall(Session& r, const MessageHeader& h) {
  const std::string& last = r.s.previousCallDate();
  return !last.empty() && core::DateBefore(h.sentDate(), last);
}

std::string ReceivedNote(const MessageHeader& h) {
  std::string received = h.received();
  if (received.compare(0, 6, "[sent]") == 0) return " [not rcvd] ";
  if (received.compare(0, 2, "  ") != 0) return " [rcvd " + received.substr(0, 8) + "] ";
  return " ";
}

// The entry to message n when stepping: true when it is to be shown; erased
// messages are passed over for those who do not see them, damaged ones reported.
bool Enter(Session& r, long n) {
  std::optional<MessageHeader> h = HeaderOf(r, n);
  if (!h) {
    ReportUnreadable(r, n);
    return false;
  }
  return !Erased(*h) || SeesErased(r);
}

// Moves the current message on in the reading's direction to the next one to
// show; false when the reading has run out of messages.
bool Step(Session& r) {
  Reading& rd = r.reading;
  int32_t& n = core::CurrentMessage(r.s);
  MessageBase& base = *r.base;
  for (;;) {
    if (rd.direction == '+') {
      ++n;
      if (n > base.count() || base.HeaderRecord(n) == base.EndRecord()) return false;
      if (Enter(r, n)) return true;
      continue;
    }
    --n;
    if (n < 1) {
      if (!rd.newMessages) return false;
      // The search ran past message 1 without meeting an older one: every
      // message is new, and the reading starts at the first.
      rd.direction = '+';
      continue;
    }
    if (!rd.newMessages) {
      if (Enter(r, n)) return true;
      continue;
    }
    // The backward search for the first message of the caller's absence.
    std::optional<MessageHeader> h = HeaderOf(r, n);
    if (h && OlderThanLastCall(r, *h)) {
      rd.direction = '+';
      ++n;
      if (Enter(r, n)) return true;
    }
  }
}

// The after-message prompt of the global read; true when the caller quits it.
bool GlobalNavigation(Session& r) {
  core::Module& m = r.m;
  core::SessionState& s = r.s;
  int32_t& n = core::CurrentMessage(s);
  if (n == core::MessageBaseCount(s)) core::Send(m, "( last message )");
  const std::string& hi = s.attrHighlight();
  const std::string& lo = s.attrNormal();
  for (;;) {
    core::Prompt(m, "(" + hi + "N" + lo + ")ext, (" + hi + "P" + lo + ")revious, (" + hi + "A" + lo +
                        ")gain, (" + hi + "R" + lo + ")eply, (" + hi + "Q" + lo + ")uit, (" + hi +
                        "W" + lo + ")idth  ");
    std::string k;
    for (;;) {
      k = core::Upper(core::GetKey(m));
      if (k == "A" || k == "N" || k == "\r" || k == "P" || k == "R" || k == "Q" || k == "W") break;
    }
    if (k == "A") {
      core::Send(m, "List again");
      --n;
      return false;
    }
    if (k == "N" || k == "\r") {
      core::Send(m, "Next");
      return false;
    }
    if (k == "P") {
      core::Send(m, "Previous");
      // At message 1 there is no previous one: it is shown again.
      n = std::max<int32_t>(n - 2, 0);
      return false;
    }
    if (k == "W") {
      core::Send(m, "Width");
      TerminalWidth(r);
      continue;
    }
    if (k == "R") {
      core::Send(m, "Reply");
      Reply(r);
      return false;
    }
    core::Send(m, "Quit");
    n = 0;
    core::MessageGlobalFlag(s) = 0;
    return true;
  }
}

// The prompt after a message; true when the caller quit the global read there.
bool AfterMessage(Session& r) {
  if (core::MessageGlobalFlag(r.s) != 1) {
    ReplyQuestion(r);
    return false;
  }
  if (r.s.userRecordNumber() == 0 || ReadOnly(r) || r.s.macroMode() > 0) return false;
  core::Send(r.m, "");
  return GlobalNavigation(r);
}

}  // namespace

Next ReadPrompt(Session& r) {
  core::Module& m = r.m;
  core::SessionState& s = r.s;
  for (;;) {
    std::string answer =
        AskLine(r, "Read message (" + core::Signed(core::MessageBaseCount(s)) + " ) ##+ or *: ");
    if (answer.find('#') != std::string::npos || answer == "+" || answer == "-" || answer == "?") {
      ReadHelp(r);
      return Next::kMenu;
    }
    if (answer == "*") {
      if (core::MessageBaseCount(s) == 0) {
        core::Send(m, "Message base empty.");
        continue;
      }
      r.reading = Reading{'-', true};
      core::CurrentMessage(s) = core::MessageBaseCount(s);
    } else {
      long n = static_cast<long>(core::ValInt(answer));
      if (answer.empty() || n < 1) return Next::kMenu;
      char last = answer.back();
      r.reading = Reading{last == '+' || last == '-' ? last : char(0), false};
      core::CurrentMessage(s) = static_cast<int32_t>(std::min<long>(n, std::numeric_limits<int32_t>::max()));
    }
    OpenCurrentBase(r);
    if (core::MessageBaseCount(s) < core::CurrentMessage(s)) {
      core::Send(m, "None that High,  " + s.firstName() + ".");
      continue;
    }
    // "*" shows nothing of the newest message before its backward search: an
    // erased newest message must not stop the reading of the new ones.
    if (!r.reading.newMessages) {
      std::optional<MessageHeader> h = HeaderOf(r, core::CurrentMessage(s));
      if (!h) {
        ReportUnreadable(r, core::CurrentMessage(s));
        continue;
      }
      if (Erased(*h) && !SeesErased(r)) {
        core::Send(m, "Message erased, " + s.firstName());
        continue;
      }
    }
    if (RunReading(r, false) == ReadEnd::kMenu) return Next::kMenu;
  }
}

Shown ShowMessage(Session& r, long n) {
  core::Module& m = r.m;
  core::SessionState& s = r.s;
  MessageBase& base = *r.base;
  long record = 0;
  std::optional<MessageHeader> found = HeaderOf(r, n, &record);
  std::optional<std::vector<std::string>> text;
  if (found) text = base.WholeTextAt(record, *found);
  if (!text) {
    ReportUnreadable(r, n);
    return Shown::kUnreadable;
  }
  const std::vector<std::string>& records = *text;
  MessageHeader& h = *found;
  bool erased = h.bytes().compare(1, 2, "IN") == 0;
  core::Send(m, CurrentStem(r) + " Msg #:" + core::Signed(n) + " of" + core::Signed(base.count()) +
                    " To: " + ShownName(h.to()) + " from " + ShownName(h.from()) + "  " +
                    (erased ? "** ERASED **" : ""));
  r.keptTo = h.to();
  core::ReplyAddressee(s) = core::RightTrim(h.from());
  core::Send(m, "Sent: " + core::ShortDate(h.sentDate()) + core::FieldText(h.bytes(), MessageHeader::kSentTimeField) +
                    ReceivedNote(h) + "Times read: " + core::FieldText(h.bytes(), MessageHeader::kTimesReadField));
  std::string subject = "Subject: " + core::RightTrim(h.subject());
  if (h.hasOriginTag()) subject = core::RightTrim(core::FieldText(h.bytes(), MessageHeader::kPathField.first(19))) + "   " + subject;
  UpdateLastRead(m.files, core::MessageDirectory(s), CurrentStem(r), s.userRecordNumber(), n, base.count());
  core::Send(m, subject);
  // A caller without a user record is nobody's addressee.
  const std::string reader = s.userRecordNumber() > 0 ? CallerName(r) : std::string();
  base.UpdateHeader(record, [&](MessageHeader& now) { CountReading(now, reader, TodayShort(r)); }, &h);
  core::Send(m, "");

  bool skips = r.reading.direction != 0 || r.reading.newMessages || core::MessageSearchFlag(s) != 0;
  bool global = core::MessageGlobalFlag(s) == 1;
  TextJoin join;
  for (const std::string& text : records) {
    std::string k = CheckKeys(r);
    if (k == "A") {
      core::Send(m, "** Abort **");
      return Shown::kAbort;
    }
    if (k == "S" && skips) {
      core::Send(m, "** Skip **");
      return Shown::kSkip;
    }
    if (k == "Q" && global) {
      core::Send(m, "** Quit Read **");
      return Shown::kQuit;
    }
    for (const std::string& line : join.Feed(text)) core::Send(m, line);
  }
  if (!join.pending().empty()) core::Send(m, join.pending());
  return Shown::kShown;
}

void ReplyQuestion(Session& r) {
  if (r.s.userRecordNumber() == 0 || ReadOnly(r) || r.s.macroMode() > 0) return;
  core::Send(r.m, "");
  if (AskYes(r, "Reply?  (" + r.s.attrHighlight() + "Y/N" + r.s.attrNormal() + ") ")) {
    Reply(r);
  } else {
    core::MessageReplyFlag(r.s) = 0;
  }
}

void Reply(Session& r) {
  core::SessionState& s = r.s;
  if (ExpiryMark(r, '@') && !InHomeBase(r)) {
    core::MessageReplyFlag(s) = 0;
    return;
  }
  if (core::MessageGlobalFlag(s) == 1) {
    core::NextAction(s) = "G";
    core::GlobalBase(s) = CurrentStem(r);
  } else if (core::MessageSearchFlag(s) != 0) {
    core::NextAction(s) = "M";
    // The search goes on after the message answered.
    core::MessageSearchFirst(s) = core::CurrentMessage(s);
  } else {
    core::NextAction(s) = "R";
  }
  core::MessageReplyFlag(s) = -1;
  CloseBase(r);
  core::HandOver(r.m, kEditorModule);
}

ReadEnd RunReading(Session& r, bool stepFirst) {
  Reading& rd = r.reading;
  bool step = stepFirst;
  for (;;) {
    if (!step && !(rd.newMessages && rd.direction == '-')) {
      switch (ShowMessage(r, core::CurrentMessage(r.s))) {
        case Shown::kAbort:
          return ReadEnd::kAbort;
        case Shown::kQuit:
          return ReadEnd::kQuitGlobal;
        case Shown::kSkip:
        case Shown::kUnreadable:
          break;
        case Shown::kShown:
          if ((rd.newMessages || rd.direction == 0) && AfterMessage(r)) return ReadEnd::kMenu;
          break;
      }
    }
    step = false;
    if (rd.direction == 0 || !Step(r)) return ReadEnd::kDone;
  }
}

}  // namespace messages::reader
