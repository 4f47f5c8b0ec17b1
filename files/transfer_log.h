// The transfer logs DOWNLOAD.LOG, UPLOAD.LOG and PUPLOAD.LOG: 80-byte records, record
// 1 holding the number of the last record in use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/dos_names.h"

namespace files {

inline constexpr size_t kTransferLogRecordLength = 80;

// The direction words of the three logs.
inline constexpr std::string_view kDownloadLog = "DOWNLOAD", kUploadLog = "UPLOAD",
                                  kPrivateUploadLog = "PUPLOAD";

struct TransferLogRecord {
  long forUser = 0;          // the addressee of a private upload; 0 otherwise
  std::string fileName;      // 13 characters
  uint64_t fileLength = 0;   // logged in kilobytes, rounded
  std::string date;          // yymmdd
  std::string speed;         // the speed text
  std::string lastName;      // 12 characters
  long userNumber = 0;
  std::string tail;          // downloads: the time prepared; uploads: the description

  // The record's 80 bytes.
  std::string Bytes() const;
  // Reads the fields back from a record (the length as kilobytes times 1024).
  static TransferLogRecord FromBytes(std::string_view bytes);
};

// The log file of a direction word ("DOWNLOAD" -> "DOWNLOAD.LOG").
std::string TransferLogName(std::string_view directionWord);

// Appends `record` to the log: the entry goes to the record after the last in use,
// and only then is record 1 moved on, so a failure between the two leaves the log
// as it was. A new log is first given "1" and blanks.
void AppendTransferLog(platform::DosFiles& files, std::string_view directionWord,
                       const TransferLogRecord& record);

// The number of the last record in use (1 for a new or empty log).
long LastTransferLogRecord(platform::DosFiles& files, std::string_view directionWord);

}  // namespace files
