// A file of fixed-length records opened for reading only: a missing file is error 53
// and is never created, and runs of records come in one read. A failure names the
// line of the module that asked (each call takes its caller's place).
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "core/platform/dos_files.h"

namespace scripture {

class ReadOnlyRecords {
 public:
  using Where = std::source_location;
  ReadOnlyRecords(const platform::DosFiles& files, std::string_view dosName,
                  size_t recordLength, Where where = Where::current());
  ReadOnlyRecords(const ReadOnlyRecords&) = delete;
  ReadOnlyRecords& operator=(const ReadOnlyRecords&) = delete;

  size_t recordLength() const { return file_.recordLength(); }
  // Whole records in the file.
  long RecordCount(Where where = Where::current()) const;
  // Record `n` (from 1); records before 1 or past the end read as zero bytes.
  std::string Get(long n, Where where = Where::current()) const;
  // Records `first` .. `first + count - 1` in one buffer, read the same way.
  std::string GetRun(long first, long count, Where where = Where::current()) const;

 private:
  platform::RecordFile file_;
};

}  // namespace scripture
