/*
 * Prints one-line summaries of messages, either from the headers of one base or from the notices
 * of all bases. Survey opens the current base and goes up or down by message number from the
 * caller's start. GlobalSurvey walks the notices from the newest back, hiding those the caller may
 * not see or whose message is gone. It splits new from old at the caller's stored survey mark and
 * moves that mark once the walk ends, however it ended.
 */
#include "core/base/fixed_field.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "messages/reader_routines.h"

namespace messages::reader {
namespace {

constexpr size_t kSurveyWidth = 79;

// The name columns are filled from left to right: a To name longer than 12 characters is written
// over from column 36 by the From name.
std::string SurveyLine(long n, const MessageHeader& h) {
  std::string line(kSurveyWidth, ' ');
  PutColumn(line, 1, core::Bare(n));
  std::string received = h.received();
  // "[sent]" must be tested first, since it would also pass the test for a field that is not
  // blank.
  PutColumn(line, 15, received.compare(0, 6, "[sent]") == 0 ? "[S]"
                      : received.compare(0, 2, "  ") != 0    ? "[R]"
                                                             : "   ");
  PutColumn(line, 18, core::RightTrim(core::FieldText(h.bytes(), MessageHeader::kTimesReadField)));
  PutColumn(line, 6, core::ShortDate(h.sentDate()));
  PutColumn(line, 24, ShortName(h.to().substr(0, 36)));
  PutColumn(line, 36, ShortName(h.from().substr(0, 36)));
  PutColumn(line, 50, core::RightTrim(h.subject()));
  return line.substr(0, kSurveyWidth);
}

// Notices already carry last names, so ShortName is not needed here.
std::string NoticeLine(const NewMessageNotice& n) {
  std::string line(kSurveyWidth, ' ');
  PutColumn(line, 1, core::RightTrim(n.stem()));
  PutColumn(line, 10, core::RightTrim(n.numberText()));
  PutColumn(line, 15, core::ShortDate(n.date()));
  PutColumn(line, 25, core::RightTrim(n.toLastName()));
  PutColumn(line, 37, core::RightTrim(n.fromLastName()));
  PutColumn(line, 51, core::RightTrim(n.subject()));
  return line.substr(0, kSurveyWidth);
}

// Notices of level-0 bases, of bases above the caller's level and of bases the
// caller's class may not enter are not shown.
bool NoticeShown(Session& r, const NewMessageNotice& n) {
  char digit = n.levelDigit();
  // A base of level 5 shows its notices from access level 5 up; level 0 hides them from everyone.
  if (digit == '0' || core::ValInt(std::string(1, digit)) > r.s.accessLevel()) return false;
  char c = n.restriction();
  const std::string& gender = r.s.genderClass();
  // A restriction of "X" admits the classes "X" and "P"; blank and "A" admit all.
  return c == ' ' || c == 'A' || gender == std::string(1, c) || gender == "P";
}

}  // namespace

Next Survey(Session& r) {
  core::Module& m = r.m;
  core::SessionState& s = r.s;
  CloseBase(r);
  for (;;) {
    std::string answer =
        AskLine(r, "Start survey on message (" + core::Signed(core::MessageBaseCount(s)) + " ) ##: ");
    long n = static_cast<long>(core::ValInt(answer));
    if (answer.empty() || n < 1) return Next::kMenu;
    // Only a closing minus turns the direction: "33-" lists 33, 32 and so on down to 1, while "33"
    // and "33+" go up.
    bool backward = answer.back() == '-';
    MessageBase& base = OpenCurrentBase(r);
    if (n > base.count()) {
      core::Send(m, "None that high, " + s.firstName() + ".");
      continue;
    }
    core::Send(m, "Survey of " + core::DirectoryPath(s) + CurrentStem(r) + " Base");
    core::Send(m, "");
    core::Send(m, "Msg    Date    Read      To          From          Subject");
    for (;;) {
      std::optional<MessageHeader> h = HeaderOf(r, n);
      // Erased messages are left out whatever the caller's level, and unreadable ones are passed
      // over without a report.
      if (h && !Erased(*h)) core::Send(m, SurveyLine(n, *h));
      n += backward ? -1 : 1;
      // The range is tested before the keyboard, so no key is taken once the last line is out.
      if (n < 1 || n > base.count()) break;
      if (CheckKeys(r) == "A") {
        core::Send(m, "** Abort **");
        return Next::kReadPrompt;
      }
    }
    core::Send(m, "");
    core::Send(m, "** End of Survey **");
    core::Send(m, "");
    return Next::kReadPrompt;
  }
}

void GlobalSurvey(Session& r) {
  core::Module& m = r.m;
  core::SessionState& s = r.s;
  NoticeFile notices(m.files, core::MessageDirectory(s));
  long last = notices.LastRecord();
  long mark = GetSurveyMark(m.files, core::MessageDirectory(s), s.userRecordNumber());
  // With no mark, or one beyond the last record (50 when the last is 40), the end-of-new question
  // falls on the last record itself.
  if (mark == 0 || mark > last) mark = last;
  core::Send(m, " BASE   Msg #   Date      TO          FROM         Subject");
  NoticeTargets targets(m.files, core::MessageDirectory(s));
  // The count starts at 2, so a 24-line screen gives a page of 22 and the question comes after 20
  // printed notices.
  long counter = 2;
  const long page = s.screenLines() - 2;
  NoticesNewestFirst(notices, last, [&](long i, const NewMessageNotice& n) {
    if (i < last) {
      if (CheckKeys(r) == "A") {
        core::Send(m, "** Abort **");
        return false;
      }
    }
    bool shown = NoticeShown(r, n) && targets.Exists(n);
    if (shown) {
      core::Send(m, NoticeLine(n));
      ++counter;
    }
    // The end of what is new is told where it is, even when its notice is not shown.
    if (i == mark) {
      counter = 2;
      return AskYes(r, "End of new Messages, Continue (Y/N)  ");
    }
    // A hidden notice neither counts towards the page nor raises a page question.
    if (!shown) return true;
    // In macro mode the count runs past the page without stopping, until the mark sets it back to
    // 2.
    if (i > mark && counter == page && s.macroMode() == 0) {
      counter = 2;
      return AskYes(r, "More new Messages, Continue (Y/N)  ");
    }
    if (i < mark && counter == page) {
      counter = 2;
      return AskYes(r, "Continue (Y/N)  ");
    }
    return true;
  });
  // `last` was read before the walk, so notices added meanwhile stay beyond the mark and are new
  // next time.
  SetSurveyMark(m.files, core::MessageDirectory(s), s.userRecordNumber(), last);
  core::Send(m, "** End of Global Survey **");
}

}  // namespace messages::reader
