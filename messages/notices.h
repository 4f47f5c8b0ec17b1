// INDEX.MSG, the board-wide list of new-message notices, its per-caller survey mark
// INDEX.LMR, and a base's discussion topic.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dos_files.h"
#include "messages/message_records.h"

namespace messages {

class NoticeFile {
 public:
  NoticeFile(platform::DosFiles& files, std::string_view messageDir);

  // The last record in use, from record 1 (0 for a new file).
  long LastRecord() const;
  NewMessageNotice Read(long record) const;
  // The record the next notice goes to: 2 in a new file (record 1 all zero bytes),
  // otherwise the last in use plus one.
  long NextRecord() const;
  // Writes the notice to NextRecord(), then record 1, so a cut-off leaves no
  // counted record unwritten.
  long Append(const NewMessageNotice& notice);
  platform::RecordFile& file() { return file_; }

 private:
  platform::RecordFile file_;
};

// Record 1 of INDEX.MSG pointing at `lastRecord`.
std::string NoticeCounterRecord(long lastRecord);

// INDEX.LMR: the value of INDEX.MSG record 1 when the caller last ended a global
// survey; 0 when never.
long GetSurveyMark(platform::DosFiles& files, std::string_view messageDir,
                   long userRecordNumber);
void SetSurveyMark(platform::DosFiles& files, std::string_view messageDir,
                   long userRecordNumber, long mark);

// The base's discussion topic, line by line; nothing when there is none. A file
// under 10 bytes counts as none and is deleted.
std::optional<std::vector<std::string>> ReadTopic(platform::DosFiles& files,
                                                  std::string_view messageDir,
                                                  std::string_view stem);

}  // namespace messages
