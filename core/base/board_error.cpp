/*
 * Turns host errno values into the board's BASIC error numbers and throws them as BoardError,
 * together with the source position of the failing call.
 */
#include "core/base/board_error.h"

#include <cerrno>
#include <cstring>

namespace core {

// Only the pointer to the file name is kept; source_location names have static storage, so it
// stays valid.
BoardError::BoardError(int code, std::string what, std::source_location where)
    : std::runtime_error(std::move(what)),
      code_(code),
      line_(int(where.line())),
      file_(where.file_name()) {}

int ErrorCodeForErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EMFILE:
    case ENFILE:
    case EMLINK: return kDirectoryFull;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case EEXIST:
    case ENOTEMPTY: return kFileAlreadyExists;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case EISDIR: return kPathFileAccessError;
    case EBUSY:
    case ETXTBSY: return kPathFileAccessError;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
    case ETIMEDOUT: return kDeviceTimeout;
    // An errno not listed above is reported as a device I/O error, so each failure gets a number.
    default: return kDeviceIoError;
  }
}

void ThrowHostError(int err, const std::string& what, std::source_location where) {
  // `where` is passed on explicitly; BoardError's own default would name this line instead of the
  // caller's.
  throw BoardError(ErrorCodeForErrno(err), what + ": " + std::strerror(err), where);
}

}  // namespace core
