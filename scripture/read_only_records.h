// A file of fixed-length records opened for reading only: a missing file is error 53
// and is never created, and runs of records come in one read.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class DosFiles;
}  // namespace platform

namespace scripture {

class ReadOnlyRecords {
 public:
  ReadOnlyRecords(const platform::DosFiles& files, std::string_view dosName,
                  size_t recordLength);
  ~ReadOnlyRecords();
  ReadOnlyRecords(const ReadOnlyRecords&) = delete;
  ReadOnlyRecords& operator=(const ReadOnlyRecords&) = delete;

  size_t recordLength() const { return recordLength_; }
  // Whole records in the file.
  long RecordCount() const;
  // Record `n` (from 1); records before 1 or past the end read as zero bytes.
  std::string Get(long n) const;
  // Records `first` .. `first + count - 1` in one buffer, read the same way.
  std::string GetRun(long first, long count) const;

 private:
  std::string name_;
  size_t recordLength_;
  int fd_ = -1;
};

}  // namespace scripture
