// Locks on the bytes of a shared file, for boards where several callers are on at
// once: whoever reads a record, changes it and writes it back holds the lock on its
// bytes meanwhile, so no other node's change is lost between the read and the write.
// Readers take no lock; every write is of whole records, so a reader sees a record as
// it was or as it is now.
//
// The locks belong to the lock object's own open file (not to the process), so two
// holders in one program exclude each other as two programs do, and closing some
// other descriptor of the file lets go of nothing.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "core/platform/unique_fd.h"

namespace platform {

class DosFiles;

// How long a lock is waited for before the board gives up with an error: long
// beyond any one save or rewrite, short beside a caller's patience.
inline constexpr double kLockWaitSeconds = 10;

class RecordLock {
 public:
  using Where = std::source_location;
  // Locks `length` bytes of `dosName` from byte `offset` (0 = to the end of the
  // file and beyond, for a change that may grow it). The file is created, with
  // `createMode`, when missing. A holder that does not let go within `seconds` is
  // error 70, naming the file.
  RecordLock(const DosFiles& files, std::string_view dosName, uint64_t offset, uint64_t length,
             double seconds = kLockWaitSeconds, unsigned createMode = 0644, Where where = Where::current());
  ~RecordLock();
  RecordLock(RecordLock&& other) noexcept = default;
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  RecordLock& operator=(RecordLock&&) = delete;

  // Record `record` (from 1) of a file of `recordLength`-byte records.
  static RecordLock Record(const DosFiles& files, std::string_view dosName, size_t recordLength,
                           long record, double seconds = kLockWaitSeconds, unsigned createMode = 0644,
                           Where where = Where::current());
  // The whole file, also what is appended to it.
  static RecordLock Whole(const DosFiles& files, std::string_view dosName,
                          double seconds = kLockWaitSeconds, unsigned createMode = 0644,
                          Where where = Where::current());

 private:
  UniqueFd fd_;
};

}  // namespace platform
