// A file opened for binary reading (BASIC's OPEN ... FOR BINARY, read only): its
// length, and runs of bytes read into the caller's buffer from any position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <source_location>
#include <string_view>

#include "core/platform/dos_names.h"
#include "core/platform/unique_fd.h"

namespace platform {

class BinaryFile {
 public:
  using Where = std::source_location;
  // A missing file (or a directory of that name) is error 53.
  BinaryFile(const DosFiles& files, std::string_view dosName, Where where = Where::current());
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  uint64_t Length(Where where = Where::current()) const;
  // Up to `count` bytes from byte `offset` (from 0) into `into`; fewer at the end of
  // the file. Returns how many were read.
  size_t ReadAt(uint64_t offset, char* into, size_t count, Where where = Where::current()) const;

 private:
  std::filesystem::path path_;
  UniqueFd fd_;
};

}  // namespace platform
