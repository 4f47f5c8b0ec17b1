// A file of fixed-length records opened for reading only: a missing file is error 53
// and is never created, and runs of records come in one read.
#pragma once

#include <string>
#include <string_view>

#include "core/platform/dos_files.h"

namespace scripture {

class ReadOnlyRecords {
 public:
  ReadOnlyRecords(const platform::DosFiles& files, std::string_view dosName,
                  size_t recordLength);
  ReadOnlyRecords(const ReadOnlyRecords&) = delete;
  ReadOnlyRecords& operator=(const ReadOnlyRecords&) = delete;

  size_t recordLength() const { return file_.recordLength(); }
  // Whole records in the file.
  long RecordCount() const;
  // Record `n` (from 1); records before 1 or past the end read as zero bytes.
  std::string Get(long n) const;
  // Records `first` .. `first + count - 1` in one buffer, read the same way.
  std::string GetRun(long first, long count) const;

 private:
  platform::RecordFile file_;
};

}  // namespace scripture
