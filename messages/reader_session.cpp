/*
 * Gives the reader's routines their shared helpers, which work on one Session and keep little
 * state of their own. OpenCurrentBase fills r.base and the stored message count. HeaderOf reads
 * through r.base, so it may be called only between an open and the next CloseBase. The asking and
 * key helpers take their answers from the module's last key or line. NoticesNewestFirst walks the
 * notice file backward, and NoticeTargets tells such a walk whether a notice still has its
 * message.
 */
#include "messages/reader_session.h"

#include <algorithm>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/local_console.h"
#include "core/supervision.h"

namespace messages::reader {

std::string CurrentStem(Session& r) { return core::RightTrim(r.s.messageBaseName()); }

MessageBase& OpenCurrentBase(Session& r) {
  core::Module& m = r.m;
  // The new base is opened before the old one is destroyed by the assignment. A reference returned
  // by an earlier call is dead afterwards.
  r.base = OpenBase(m.files, core::MessageDirectory(r.s), CurrentStem(r), core::MessageBaseLevel(r.s),
                    RepairVariant::kReader,
                    [&m] { core::Send(m, "Please wait....loading message index"); });
  // The count stays in the session after CloseBase, so a prompt can show it while no base is open.
  core::MessageBaseCount(r.s) = static_cast<int32_t>(r.base->count());
  if (r.s.viewCallerSwitch() != 0 && r.s.portNumber() != 0) {
    m.console.SetStatusLine(r.s.firstName() + " " + r.s.lastName() + "," +
                            core::Bare(r.s.userRecordNumber()) + " in " + CurrentStem(r) +
                            " Msg base at " + TimeText(r));
  }
  return *r.base;
}

void CloseBase(Session& r) { r.base.reset(); }

bool InHomeBase(Session& r) {
  std::string home = core::RightTrim(r.s.homeBaseName());
  // A blank home base name matches nothing, not even a blank current stem.
  return !home.empty() && home == CurrentStem(r);
}

bool ExpiryMark(Session& r, char mark) {
  return r.s.expiryDate().find(mark) != std::string::npos;
}

bool ReadOnly(Session& r) {
  return ExpiryMark(r, '*') || core::RightTrim(r.s.lastName()) == "ONLOOKER";
}

std::string CallerName(Session& r) { return r.s.firstName() + " " + r.s.lastName(); }

std::string AskLine(Session& r, std::string_view text) {
  core::Prompt(r.m, text);
  return core::LineInput(r.m);
}

std::string AskKey(Session& r, std::string_view text) {
  core::Prompt(r.m, text);
  core::GetKey(r.m);
  return core::Upper(r.m.key);
}

bool AskYes(Session& r, std::string_view text) {
  core::Prompt(r.m, text);
  core::AskYesNo(r.m);
  return r.m.key == "Y";
}

std::string CheckKeys(Session& r) {
  core::CheckKeyboard(r.m);
  std::string k = r.m.key;
  // The key that ends the pause is swallowed: an "A" pressed to go on after Ctrl-S does not abort
  // the listing.
  if (k == std::string(1, kCtrlS)) {
    core::GetKey(r.m);
    return "";
  }
  return k;
}

std::string TodayYYMMDD(Session& r) { return core::RecordDate(r.m); }

std::string TodayShort(Session& r) { return core::ShortDate(TodayYYMMDD(r)); }

std::string TimeText(Session& r) { return core::ClockText(long(r.m.clock.Timer())); }

// The comma is cut first, so "JOHN DOE,3" becomes "JOHN DOE" and then "DOE". A name without a
// blank, such as "*ALL*", stays whole.
std::string ShortName(std::string_view nameField) {
  std::string name = core::RightTrim(nameField);
  size_t comma = name.find(',');
  if (comma != std::string::npos) name.resize(comma);
  if (name.compare(0, 5, "SYSOP") == 0) return name;
  size_t blank = name.find(' ');
  if (blank != std::string::npos) name.erase(0, blank + 1);
  return core::RightTrim(name);
}

// Writes over what stands there and lengthens the line with blanks when needed. `column` must be
// at least 1. An eight-character date at column 6 fills columns 6 to 13.
void PutColumn(std::string& line, size_t column, std::string_view text) {
  size_t at = column - 1;
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

void ReportUnreadable(Session& r, long n) {
  core::Send(r.m, "Message" + core::Signed(n) + " is damaged and cannot be read.");
}

}  // namespace messages::reader

namespace messages::reader {

bool NoticeTargets::Exists(const NewMessageNotice& notice) {
  std::string stem = core::RightTrim(notice.stem());
  if (stem.empty() || notice.number() < 1) return false;
  // The stem becomes part of a file name, so blanks, control characters, bytes from 127 up, path
  // separators and dots are refused before the disk is touched.
  for (unsigned char c : stem) {
    if (c <= ' ' || c >= 127 || c == '\\' || c == '/' || c == '.') return false;
  }
  // A stem seen before keeps its first result, including -1 for a missing base, which no number
  // from 1 up can meet. Messages added later are not noticed by this object.
  auto [it, fresh] = counts_.try_emplace(stem, -1);
  if (fresh) {
    std::string name = BaseFileName(dir_, stem, ".MSG");
    if (files_.Exists(name) && !files_.IsDirectory(name)) {
      platform::RecordFile msg(files_, name, kMessageRecordLength, platform::RecordFile::kReadOnly);
      it->second = BaseHeaderCount(msg.Get(1));
    }
  }
  return notice.number() <= it->second;
}

void NoticesNewestFirst(NoticeFile& notices, long from,
                        const std::function<bool(long record, const NewMessageNotice&)>& each) {
  // Records are read in blocks but handed over singly. From 1000 the blocks are 489 to 1000 and
  // then 2 to 488; record 1 is never handed over, and a start below 2 calls nothing.
  constexpr long kChunk = 512;
  // A counter record that says more than the file holds must not send the walk
  // through records that are not there.
  from = std::min(from, notices.file().RecordCount());
  for (long high = from; high >= 2; high -= kChunk) {
    long low = std::max(2L, high - kChunk + 1);
    std::string bytes = notices.file().GetRecords(low, high - low + 1);
    // A short read is filled with zero bytes, so the substr below stays within the string.
    bytes.resize(static_cast<size_t>(high - low + 1) * kNoticeRecordLength, '\0');
    for (long i = high; i >= low; --i) {
      size_t at = static_cast<size_t>(i - low) * kNoticeRecordLength;
      if (!each(i, NewMessageNotice(std::string_view(bytes).substr(at, kNoticeRecordLength))))
        return;
    }
  }
}

}  // namespace messages::reader

namespace messages::reader {

std::optional<MessageHeader> HeaderOf(Session& r, long n, long* record) {
  return r.base->WholeHeader(n, record);
}

}  // namespace messages::reader
