/*
 * Forwards reads to one read-only record file, passing the caller's source location along, and
 * lays the bytes that come back over a zero-filled buffer of the size asked for.
 */
#include "scripture/read_only_records.h"

namespace scripture {

ReadOnlyRecords::ReadOnlyRecords(const platform::DosFiles& files, std::string_view dosName,
                                 size_t recordLength, Where where)
    : file_(files, dosName, recordLength, platform::RecordFile::kReadOnly, 0644, where) {}

long ReadOnlyRecords::RecordCount(Where where) const { return file_.RecordCount(where); }

std::string ReadOnlyRecords::Get(long n, Where where) const { return GetRun(n, 1, where); }

std::string ReadOnlyRecords::GetRun(long first, long count, Where where) const {
  const size_t length = file_.recordLength();
  std::string out(static_cast<size_t>(count > 0 ? count : 0) * length, '\0');
  // Records before 1 stay zero bytes; the rest is read from where the file has them.
  const long skip = first < 1 ? 1 - first : 0;
  if (skip >= count) return out;
  // With first -1 and count 4, skip is 2: records 1 and 2 are read and laid behind two zero
  // records. A shorter result leaves the tail zero.
  const std::string got = file_.GetRecords(first + skip, count - skip, where);
  out.replace(static_cast<size_t>(skip) * length, got.size(), got);
  return out;
}

}  // namespace scripture
