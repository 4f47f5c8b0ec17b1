/*
 * Keeps new-message notices in fixed-length records, a survey mark per user record number, and
 * reads a base's topic text. Record 1 of the notice file is a counter, so notices start at record
 * 2. Append asks NextRecord for the slot and stores that same number in the counter, which
 * LastRecord then reads back.
 */
#include "messages/notices.h"

#include <algorithm>

#include "core/base/fixed_field.h"
#include "core/base/numbers.h"
#include "messages/message_base.h"

namespace messages {

NoticeFile::NoticeFile(platform::DosFiles& files, std::string_view messageDir)
    : file_(files, std::string(messageDir) + "INDEX.MSG", kNoticeRecordLength) {}

long NoticeFile::LastRecord() const { return core::FieldNumber(file_.Get(1), kLastNoticeField); }

NewMessageNotice NoticeFile::Read(long record) const {
  return NewMessageNotice(file_.Get(record));
}

long NoticeFile::NextRecord() const {
  std::string first = file_.Get(1);
  // An empty string passes this test too, so a first record read as nothing also counts as a new
  // file.
  if (std::all_of(first.begin(), first.end(), [](char c) { return c == '\0'; })) return 2;
  long last = core::FieldNumber(first, kLastNoticeField);
  // A counter that reads as nothing must not send the notice over record 1 or
  // over notices already there.
  if (last < 1) last = std::max(1L, file_.RecordCount());
  // A counter of 7 gives 8. A counter of 0 in a file of 5 records gives 6.
  return last + 1;
}

std::string NoticeCounterRecord(long lastRecord) {
  return BlankRecord(core::Bare(lastRecord), kNoticeRecordLength);
}

long NoticeFile::Append(const NewMessageNotice& notice) {
  long record = NextRecord();
  file_.Put(record, notice.bytes());
  // The first notice in a new file goes to record 2, and the counter then holds 2.
  file_.Put(1, NoticeCounterRecord(record));
  return record;
}

long GetSurveyMark(platform::DosFiles& files, std::string_view messageDir,
                   long userRecordNumber) {
  // User record number 0 means a caller without a record, so there is no mark to look up.
  if (userRecordNumber < 1) return 0;
  platform::RecordFile lmr(files, std::string(messageDir) + "INDEX.LMR", kIndexRecordLength);
  return core::FieldNumber(lmr.Get(userRecordNumber), kIndexNumberField);
}

void SetSurveyMark(platform::DosFiles& files, std::string_view messageDir,
                   long userRecordNumber, long mark) {
  if (userRecordNumber < 1) return;
  platform::RecordFile lmr(files, std::string(messageDir) + "INDEX.LMR", kIndexRecordLength);
  lmr.Put(userRecordNumber, BlankRecord(core::Signed(mark), kIndexRecordLength));
}

std::optional<std::vector<std::string>> ReadTopic(platform::DosFiles& files,
                                                  std::string_view messageDir,
                                                  std::string_view stem) {
  std::string name = BaseFileName(messageDir, stem, ".TOP");
  if (!files.Exists(name)) return std::nullopt;
  if (files.FileLength(name) < 10) {
    files.Delete(name);
    return std::nullopt;
  }
  return platform::ReadTextLines(files, name);
}

}  // namespace messages
