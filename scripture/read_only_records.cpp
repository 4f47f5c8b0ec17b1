#include "scripture/read_only_records.h"

namespace scripture {

ReadOnlyRecords::ReadOnlyRecords(const platform::DosFiles& files, std::string_view dosName,
                                 size_t recordLength)
    : file_(files, dosName, recordLength, platform::RecordFile::kReadOnly) {}

long ReadOnlyRecords::RecordCount() const { return file_.RecordCount(); }

std::string ReadOnlyRecords::Get(long n) const { return GetRun(n, 1); }

std::string ReadOnlyRecords::GetRun(long first, long count) const {
  const size_t length = file_.recordLength();
  std::string out(static_cast<size_t>(count > 0 ? count : 0) * length, '\0');
  // Records before 1 stay zero bytes; the rest is read from where the file has them.
  const long skip = first < 1 ? 1 - first : 0;
  if (skip >= count) return out;
  const std::string got = file_.GetRecords(first + skip, count - skip);
  out.replace(static_cast<size_t>(skip) * length, got.size(), got);
  return out;
}

}  // namespace scripture
