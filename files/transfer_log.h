// The transfer logs DOWNLOAD.LOG, UPLOAD.LOG and PUPLOAD.LOG: 80-byte records, record
// 1 holding the number of the last record in use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/fixed_field.h"
#include "core/platform/dos_names.h"

namespace files {

inline constexpr size_t kTransferLogRecordLength = 80;

// The direction words of the three logs.
inline constexpr std::string_view kDownloadLog = "DOWNLOAD", kUploadLog = "UPLOAD",
                                  kPrivateUploadLog = "PUPLOAD";

struct TransferLogRecord {
  // The entry's fields; each stands once, here.
  static constexpr core::FixedField kForUser{0, 5, "forUser"};
  static constexpr core::FixedField kPrivateMark{5, 1, "privateMark"};  // "S" for a private upload, else "X"
  static constexpr core::FixedField kFileName{6, 13, "fileName"};
  static constexpr core::FixedField kFileLength{19, 5, "fileLength"};  // kilobytes, right-aligned
  static constexpr core::FixedField kDate{24, 6, "date"};
  static constexpr core::FixedField kSpeed{30, 5, "speed"};
  static constexpr core::FixedField kLastName{35, 12, "lastName"};
  static constexpr core::FixedField kUserNumber{47, 5, "userNumber"};
  static constexpr core::FixedField kTail{52, 28, "tail"};
  static constexpr std::array<core::FixedField, 9> kFields{
      kForUser, kPrivateMark, kFileName, kFileLength, kDate, kSpeed, kLastName, kUserNumber, kTail,
  };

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
static_assert(core::FieldsFill(TransferLogRecord::kFields, kTransferLogRecordLength));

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
