// BoardError: a file or device failure, carrying the BASIC error number the board
// logs and the source line of the call that failed.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace core {

// The error numbers of the platform's file and device services.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kInternalError = 51,  // a failure of the program itself, not of a file
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kDirectoryFull = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

class BoardError : public std::runtime_error {
 public:
  BoardError(int code, std::string what,
             std::source_location where = std::source_location::current());
  int code() const { return code_; }
  // Source line of the failing call, as the error log names it.
  int line() const { return line_; }
  const char* file() const { return file_; }

 private:
  int code_;
  int line_;
  const char* file_;
};

// The board's error number for a host errno (ENOENT -> 53, ENOSPC -> 61, ...).
int ErrorCodeForErrno(int err);

// Throws BoardError for errno `err`, naming `what`.
[[noreturn]] void ThrowHostError(int err, const std::string& what,
                                 std::source_location where = std::source_location::current());

}  // namespace core
