// A random-access file of fixed-length records (BASIC's OPEN ... FOR RANDOM),
// records numbered from 1, opened by its DOS name.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

#include "core/platform/dos_names.h"
#include "core/platform/unique_fd.h"

namespace platform {

class RecordFile {
 public:
  using Where = std::source_location;
  // kReadOnly opens an existing file for reading only: a missing file (or a
  // directory of that name) is error 53, and nothing is created.
  enum Access { kReadWrite, kReadOnly };
  // The file is created when missing (kReadWrite), with the permission bits
  // `createMode`.
  RecordFile(const DosFiles& files, std::string_view dosName, size_t recordLength,
             Access access = kReadWrite, unsigned createMode = 0644, Where where = Where::current());
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  size_t recordLength() const { return recordLength_; }
  // The DOS name it was opened by.
  const std::string& dosName() const { return dosName_; }
  // Whole records in the file (a torn last record does not count).
  long RecordCount(Where where = Where::current()) const;
  uint64_t Length(Where where = Where::current()) const;
  // Record `n` (from 1). A record past the end reads as zero bytes; a torn last
  // record reads as far as it goes, padded with zero bytes.
  std::string Get(long n, Where where = Where::current()) const;
  // Records `first` .. `first` + `count` - 1 in one read, as far as the file goes.
  std::string GetRecords(long first, long count, Where where = Where::current()) const;
  // Writes record `n`, padded with zero bytes or cut to the record length; writing
  // past the end extends the file. A write that fails part-way (a full disk) is
  // undone before the error is thrown: the file is as it was.
  void Put(long n, std::string_view bytes, Where where = Where::current());
  // Writes whole records from `first` on in one write (the last padded with zero
  // bytes), undone as Put's when the disk cannot hold them all.
  void PutRecords(long first, std::string_view bytes, Where where = Where::current());
  // Cuts the file to `records` whole records.
  void Truncate(long records, Where where = Where::current());
  void Flush(Where where = Where::current());

 private:
  // Puts `held` back at `at` and cuts the file to `lengthBefore` when it grew.
  void Restore(off_t at, const std::string& held, uint64_t lengthBefore);

  std::string dosName_;
  std::filesystem::path path_;
  size_t recordLength_;
  UniqueFd fd_;
};

}  // namespace platform
