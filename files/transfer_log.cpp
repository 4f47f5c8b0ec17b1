#include "files/transfer_log.h"

#include <algorithm>

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/platform/record_lock.h"

namespace files {
namespace {

std::string RightAligned(std::string_view text, size_t width) {
  std::string t(text.substr(0, width));
  return std::string(width - t.size(), ' ') + t;
}

}  // namespace

std::string TransferLogRecord::Bytes() const {
  std::string r;
  r += core::PadRight(core::Bare(forUser), 5);
  r += forUser > 0 ? "S" : "X";
  r += core::PadRight(fileName, 13);
  r += RightAligned(core::Bare(core::RoundHalfEven(double(fileLength) / 1024.0)), 5);
  r += core::PadRight(date, 6);
  r += core::PadRight(speed, 5);
  r += core::PadRight(lastName, 12);
  r += core::PadRight(core::Bare(userNumber), 5);
  r += core::PadRight(tail, 28);
  return r;
}

TransferLogRecord TransferLogRecord::FromBytes(std::string_view b) {
  std::string r(b);
  r.resize(kTransferLogRecordLength, ' ');
  TransferLogRecord t;
  t.forUser = long(core::ValInt(r.substr(0, 5)));
  t.fileName = core::Trim(r.substr(6, 13));
  t.fileLength = uint64_t(std::max(0LL, core::ValInt(r.substr(19, 5)))) * 1024;
  t.date = r.substr(24, 6);
  t.speed = core::Trim(r.substr(30, 5));
  t.lastName = core::Trim(r.substr(35, 12));
  t.userNumber = long(core::ValInt(r.substr(47, 5)));
  t.tail = core::Trim(r.substr(52, 28));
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
  log.Put(last + 1, record.Bytes());
  log.Flush();
  log.Put(1, core::PadRight(core::Signed(last + 1), kTransferLogRecordLength));
  log.Flush();
}

}  // namespace files
