#include "messages/message_base.h"

#include <algorithm>

#include "core/base/fixed_field.h"
#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/user_record.h"
#include "messages/text_records.h"

namespace messages {

std::string BaseFileName(std::string_view messageDir, std::string_view stem,
                         std::string_view extension) {
  std::string name(messageDir);
  name += core::RightTrim(stem);
  name += extension;
  return name;
}

MessageBase::MessageBase(platform::DosFiles& files, std::string_view messageDir,
                         std::string_view stem)
    : files_(files),
      stem_(core::RightTrim(stem)),
      msg_(std::make_unique<platform::RecordFile>(
          files, BaseFileName(messageDir, stem, ".MSG"), kMessageRecordLength)),
      idx_(std::make_unique<platform::RecordFile>(
          files, BaseFileName(messageDir, stem, ".IDX"), kIndexRecordLength)) {}

long MessageBase::HeaderRecord(long n) const {
  if (n < 1 || n > kMaxMessageRecord) return 0;
  return core::FieldNumber(idx_->Get(n), kIndexNumberField);
}

long MessageBase::EndRecord() const { return HeaderRecord(count_ + 1); }

MessageHeader MessageBase::ReadHeaderAt(long record) const {
  if (record < 2 || record > kMaxMessageRecord) {
    throw core::BoardError(core::kBadRecordNumber,
                           stem_ + ".MSG: no header at record " + core::Bare(record));
  }
  return MessageHeader(msg_->Get(record));
}

MessageHeader MessageBase::ReadHeader(long n) const { return ReadHeaderAt(HeaderRecord(n)); }

void MessageBase::WriteHeader(long record, const MessageHeader& header) {
  if (record < 2 || record > kMaxMessageRecord) {
    throw core::BoardError(core::kBadRecordNumber,
                           stem_ + ".MSG: no header at record " + core::Bare(record));
  }
  msg_->Put(record, header.bytes());
}

void MessageBase::UpdateHeader(long record, const std::function<void(MessageHeader&)>& change,
                               MessageHeader* written) {
  platform::RecordLock lock =
      platform::RecordLock::Record(files_, msg_->dosName(), kMessageRecordLength, record);
  MessageHeader now = ReadHeaderAt(record);
  change(now);
  WriteHeader(record, now);
  if (written) *written = now;
}

std::vector<std::string> MessageBase::TextRecordsAt(long record) const {
  std::vector<std::string> records;
  // The next header or the end marker ends the text; so does the end of the file,
  // in case a save was cut off before its end marker was written.
  long last = std::min(msg_->RecordCount(), kMaxMessageRecord);
  for (long r = record + 1; r <= last; ++r) {
    std::string text = msg_->Get(r);
    if (!text.empty() && text[0] == kSoftLineEnd) break;
    records.push_back(std::move(text));
  }
  return records;
}

std::optional<MessageHeader> MessageBase::WholeHeader(long n, long* record) const {
  long at = HeaderRecord(n);
  if (at < 2 || at > kMaxMessageRecord || at > msg_->RecordCount()) return std::nullopt;
  MessageHeader header = ReadHeaderAt(at);
  if (Unreadable(header)) return std::nullopt;
  if (record) *record = at;
  return header;
}

std::optional<std::vector<std::string>> MessageBase::WholeTextAt(
    long record, const MessageHeader& header) const {
  std::vector<std::string> records = TextRecordsAt(record);
  if (long(records.size()) > header.recordCount() - 1) records.resize(size_t(header.recordCount() - 1));
  for (const std::string& text : records)
    if (text.find('\0') != std::string::npos) return std::nullopt;
  return records;
}

std::vector<std::string> MessageBase::ReadTextAt(long record) const {
  TextJoin join;
  std::vector<std::string> lines;
  for (const std::string& text : TextRecordsAt(record)) {
    for (std::string& line : join.Feed(text)) lines.push_back(std::move(line));
  }
  if (!join.pending().empty()) lines.push_back(join.pending());
  return lines;
}

void MessageBase::WriteIndex(long k, long record) {
  idx_->Put(k, BlankRecord(core::Bare(record), kIndexRecordLength));
}

void MessageBase::Flush() {
  msg_->Flush();
  idx_->Flush();
}

void MessageBase::Lock() {
  if (!lock_) lock_.emplace(platform::RecordLock::Whole(files_, msg_->dosName()));
}

CheckReport MessageBase::Check(long level, RepairVariant variant,
                               const std::function<void()>& beforeRepair) {
  CheckReport report;
  if (Consistent(level, variant, report)) return report;
  if (beforeRepair) beforeRepair();
  // What looks broken may be another node's save half done: the repair waits for
  // that save and looks again once it is whole.
  std::optional<platform::RecordLock> lock;
  if (!lock_) lock.emplace(platform::RecordLock::Whole(files_, msg_->dosName()));
  report = CheckReport{};
  if (Consistent(level, variant, report)) return report;
  Repair(level, variant, report);
  return report;
}

bool MessageBase::BeginsMessage(long record) const {
  return record >= 2 && record <= msg_->RecordCount() && !Unreadable(MessageHeader(msg_->Get(record)));
}

bool MessageBase::Consistent(long level, RepairVariant variant, CheckReport& report) {
  level_ = level;
  bool consistent = false;
  report.newBase = msg_->Length() == 0;
  report.indexEmpty = idx_->Length() == 0;
  if (!report.newBase && !report.indexEmpty) {
    std::string first = msg_->Get(1);
    long count = BaseHeaderCount(first);
    if (variant == RepairVariant::kEditor) level_ = BaseHeaderLevel(first, level);
    report.countBefore = report.count = count;
    // The record after the last counted message is the end marker, never another
    // message: a damaged record 1 that counts too few would let the next save
    // overwrite the messages behind its count. A base header that says 0 is the
    // sysop's own: the base starts again.
    if (count == 0) {
      consistent = IsBaseHeader(first) || !BeginsMessage(HeaderRecord(1));
    } else if (count > 0 && count < kMaxMessageRecord) {
      long r = HeaderRecord(count);
      if (r >= 2 && r <= kMaxMessageRecord) {
        long next = r + MessageHeader(msg_->Get(r)).recordCount();
        consistent = next == HeaderRecord(count + 1) && !BeginsMessage(next);
      }
    }
  }
  if (consistent) count_ = report.count;
  return consistent;
}

void MessageBase::Repair(long level, RepairVariant variant, CheckReport& report) {
  report.repaired = true;
  if (msg_->Length() == 0) {
    // A new base.
    WriteIndex(1, 2);
    if (variant == RepairVariant::kReader) {
      msg_->Put(1, BlankRecord(NewBaseHeader(level), kMessageRecordLength));
    }
    report.count = count_ = 0;
    Flush();
    return;
  }
  const std::string first = msg_->Get(1);
  const long count = std::clamp(BaseHeaderCount(first), 0L, kMaxMessageRecord - 1);
  const bool startsAgain = count == 0 && IsBaseHeader(first);
  long fileRecords = std::min(msg_->RecordCount(), kMaxMessageRecord);
  // Walk every message the count names. Only a torn tail ends the walk early: a save
  // cut off before its header was written leaves the count one ahead of the
  // messages and the old end marker where the header was to go. A damaged header
  // keeps its number (its readers are told it is damaged) and the walk goes on
  // behind it, so no later message is lost and no number is given out twice.
  long p = 2;
  long k = 1;
  for (; p <= fileRecords && k < kMaxMessageRecord; ++k) {
    std::string record = msg_->Get(p);
    MessageHeader header(record);
    long c = header.recordCount();
    // Past the count record 1 gives (a damaged record 1 counts too few), the walk
    // goes on while whole headers carry the next numbers in order: those messages
    // are the base's and keep their numbers.
    if (k > count && (startsAgain || Unreadable(header) || header.number() != k)) break;
    if (record[0] == kSoftLineEnd && !Unreadable(header)) {
      if (p + c - 1 > fileRecords) break;  // its text was never all written
      WriteIndex(k, p);
      p += c;
      continue;
    }
    if (IsEndMarker(record)) break;
    // Behind a damaged header: its own record count when that lands before the next
    // record that begins a header, else that next header.
    long next = p + 1;
    while (next <= fileRecords && msg_->Get(next)[0] != kSoftLineEnd) ++next;
    WriteIndex(k, p);
    ++report.damagedMessages;
    if (c >= 1 && p + c < next) {
      p += c;
      continue;
    }
    // Messages whose headers lay in the damaged stretch keep their numbers too: the
    // header behind it says which number it carries.
    if (next <= fileRecords) {
      MessageHeader behind(msg_->Get(next));
      long number = behind.number();
      if (!Unreadable(behind) && number > k + 1 && number <= count) {
        while (k + 1 < number) {
          WriteIndex(++k, p);
          ++report.damagedMessages;
        }
      }
    }
    p = next;
  }
  long found = k - 1;
  WriteIndex(found + 1, p);
  report.droppedMessages = std::max(0L, count - found);
  report.count = count_ = found;

  long headerLevel = variant == RepairVariant::kEditor ? level_ : level;
  if (found == 0) {
    if (variant == RepairVariant::kReader || report.droppedMessages > 0) {
      msg_->Put(1, BlankRecord(NewBaseHeader(headerLevel), kMessageRecordLength));
    }
  } else if (variant == RepairVariant::kReader) {
    msg_->Put(1, BlankRecord(ReaderBaseHeader(found, level), kMessageRecordLength));
  } else if (found != count) {
    msg_->Put(1, BlankRecord(EditorBaseHeader(found, headerLevel), kMessageRecordLength));
  }
  // A save cut off after its header leaves the message whole but no end marker.
  if (found > 0 && !IsEndMarker(msg_->Get(p))) {
    msg_->Put(p, EndMarkerRecord());
    report.endMarkerWritten = true;
  }
  Flush();
}

std::unique_ptr<MessageBase> OpenBase(platform::DosFiles& files, std::string_view messageDir,
                                      std::string_view stem, long level,
                                      RepairVariant variant,
                                      const std::function<void()>& beforeRepair,
                                      CheckReport* report) {
  auto base = std::make_unique<MessageBase>(files, messageDir, stem);
  CheckReport r = base->Check(level, variant, beforeRepair);
  if (report) *report = r;
  return base;
}

long GetLastRead(platform::DosFiles& files, std::string_view messageDir,
                 std::string_view stem, long userRecordNumber) {
  if (userRecordNumber < 1) return 0;
  platform::RecordFile lmr(files, BaseFileName(messageDir, stem, ".LMR"), kIndexRecordLength);
  return core::FieldNumber(lmr.Get(userRecordNumber), kIndexNumberField);
}

void SetLastRead(platform::DosFiles& files, std::string_view messageDir,
                 std::string_view stem, long userRecordNumber, long messageNumber) {
  if (userRecordNumber < 1) return;
  platform::RecordFile lmr(files, BaseFileName(messageDir, stem, ".LMR"), kIndexRecordLength);
  lmr.Put(userRecordNumber, BlankRecord(core::Signed(messageNumber), kIndexRecordLength));
}

void UpdateLastRead(platform::DosFiles& files, std::string_view messageDir,
                    std::string_view stem, long userRecordNumber, long messageNumber,
                    long count) {
  long mark = GetLastRead(files, messageDir, stem, userRecordNumber);
  if (mark < messageNumber || mark > count) {
    SetLastRead(files, messageDir, stem, userRecordNumber, messageNumber);
  }
}

bool Unreadable(const MessageHeader& header) {
  std::string status = header.status();
  return !header.startsWithSoftLineEnd() || (status != "*ACTIVE*" && status != "INACTIVE") ||
         header.recordCount() < 1;
}

bool NamesCaller(std::string_view nameField, std::string_view fullName) {
  std::string name = core::RightTrim(nameField.substr(0, 36));
  name = core::RightTrim(name.substr(0, name.find(',')));
  std::string caller = core::Trim(fullName);
  return !caller.empty() && name == caller;
}

void CountReading(MessageHeader& header, std::string_view readerName,
                  std::string_view dateMmDdYy) {
  long times = header.timesRead() + 1;
  if (NamesCaller(header.to(), readerName) &&
      header.received().compare(0, 6, "[sent]") == 0) {
    header.set(MessageHeader::kReceivedDateField, dateMmDdYy);
  }
  header.set(MessageHeader::kTimesReadField, core::Signed(times));
}

bool ReceivePrivateMail(platform::DosFiles& files, MessageBase& base, long record,
                        MessageHeader& header, std::string_view readerName,
                        std::string_view dateMmDdYy, long userRecordNumber) {
  bool waiting = false;
  base.UpdateHeader(
      record,
      [&](MessageHeader& now) {
        waiting = now.received().compare(0, 6, "[sent]") == 0;
        CountReading(now, readerName, dateMmDdYy);
      },
      &header);
  base.Flush();
  bool received = waiting && header.received().compare(0, 6, "[sent]") != 0;
  // The editor counted the mail in the addressee's record only when it found them.
  if (!received || !AddressedTo(header, userRecordNumber, "") || !files.Exists("USER.DAT"))
    return received;
  core::UserFile users(files);
  if (userRecordNumber > users.RecordCount()) return received;
  users.Update(userRecordNumber, [](core::UserRecord& user) {
    if (user.privateMailCount() > 0)
      user.SetNumber(core::UserRecord::kPrivateMailCount, user.privateMailCount() - 1);
  });
  return received;
}

bool AddressedTo(const MessageHeader& header, long userRecordNumber,
                 std::string_view fullName) {
  std::string to = core::RightTrim(header.to());
  size_t comma = to.rfind(',');
  if (comma == std::string::npos || userRecordNumber < 1) return false;
  long number = long(core::ValInt(to.substr(comma + 1)));
  if (number > 0) return number == userRecordNumber;
  return !fullName.empty() && to.substr(0, comma) == fullName;
}

}  // namespace messages
