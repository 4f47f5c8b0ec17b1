/*
 * Turns transfer log entries into fixed 80-byte records and back, and appends them to the log that
 * a direction word names. An append holds the log's lock while it reads the counter in record 1,
 * writes the entry behind the last one in use and moves the counter. Readers take the last record
 * number from the same counter, so record 1 is never an entry itself.
 */
#include "files/transfer_log.h"

#include <algorithm>

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/platform/record_lock.h"

namespace files {
namespace {

std::string RightAligned(std::string_view text, size_t width) {
  // The cut to width comes first, so the subtraction below cannot go under zero; "3" in width 5
  // gets four blanks before it.
  std::string t(text.substr(0, width));
  return std::string(width - t.size(), ' ') + t;
}

}  // namespace

std::string TransferLogRecord::Bytes() const {
  std::string r(kTransferLogRecordLength, ' ');
  core::SetFieldText(r, kForUser, core::Bare(forUser));
  core::SetFieldText(r, kPrivateMark, forUser > 0 ? "S" : "X");
  core::SetFieldText(r, kFileName, fileName);
  // Halves go to the even kilobyte: 1536 bytes are logged as 2, and so are 2560.
  core::SetFieldText(r, kFileLength,
                     RightAligned(core::Bare(core::RoundHalfEven(double(fileLength) / 1024.0)), kFileLength.length));
  core::SetFieldText(r, kDate, date);
  core::SetFieldText(r, kSpeed, speed);
  core::SetFieldText(r, kLastName, lastName);
  core::SetFieldText(r, kUserNumber, core::Bare(userNumber));
  core::SetFieldText(r, kTail, tail);
  return r;
}

TransferLogRecord TransferLogRecord::FromBytes(std::string_view b) {
  std::string r(b);
  // A short record is filled up with blanks, so that the columns of each field exist.
  r.resize(kTransferLogRecordLength, ' ');
  auto number = [&](core::FixedField f) { return core::ValInt(core::FieldText(r, f)); };
  auto text = [&](core::FixedField f) { return core::Trim(core::FieldText(r, f)); };
  TransferLogRecord t;
  t.forUser = long(number(kForUser));
  t.fileName = text(kFileName);
  t.fileLength = uint64_t(std::max(0LL, number(kFileLength))) * 1024;
  // Left untrimmed, so year, month and day stay at offsets 0, 2 and 4, where WaitingLine cuts them
  // out.
  t.date = core::FieldText(r, kDate);
  t.speed = text(kSpeed);
  t.lastName = text(kLastName);
  t.userNumber = long(number(kUserNumber));
  t.tail = text(kTail);
  return t;
}

std::string TransferLogName(std::string_view directionWord) { return std::string(directionWord) + ".LOG"; }

namespace {

// The last record in use as record 1 counts it; a count beyond the file's end (a
// damaged or foreign counter) stops at the last record there is, so the next entry
// never lands far past the end.
long LastInUse(platform::RecordFile& log) {
  const long long counted = core::ValInt(log.Get(1));
  return long(std::clamp<long long>(counted, 1, std::max<long long>(1, log.RecordCount())));
}

}  // namespace

long LastTransferLogRecord(platform::DosFiles& files, std::string_view directionWord) {
  std::string name = TransferLogName(directionWord);
  // Entries start at record 2, so the answer 1 means that there are none.
  if (!files.Exists(name)) return 1;
  platform::RecordFile log(files, name, kTransferLogRecordLength, platform::RecordFile::kReadOnly);
  if (log.RecordCount() == 0) return 1;
  return LastInUse(log);
}

void AppendTransferLog(platform::DosFiles& files, std::string_view directionWord, const TransferLogRecord& record) {
  // Callers on other nodes append to the same log and move the same record 1.
  platform::RecordLock lock = platform::RecordLock::Whole(files, TransferLogName(directionWord));
  platform::RecordFile log(files, TransferLogName(directionWord), kTransferLogRecordLength);
  if (log.RecordCount() == 0) log.Put(1, core::PadRight("1", kTransferLogRecordLength));
  const long last = LastInUse(log);
  // In a new log the counter says 1, the first entry goes to record 2, and the counter then
  // becomes 2.
  log.Put(last + 1, record.Bytes());
  log.Flush();
  log.Put(1, core::PadRight(core::Signed(last + 1), kTransferLogRecordLength));
  log.Flush();
}

}  // namespace files
