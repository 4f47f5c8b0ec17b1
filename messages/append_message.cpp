#include "messages/append_message.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/base/numbers.h"
#include "core/user_record.h"
#include "messages/notices.h"
#include "messages/text_records.h"

namespace messages {
namespace {


// The length of a copy file; one that is not there yet has none.
uint64_t CopyFileLength(const platform::DosFiles& files, std::string_view name) {
  return files.IsFile(name) ? files.FileLength(name) : 0;
}

void Add(AppendPlan& plan, std::string_view file, size_t recordLength, long record,
         std::string bytes) {
  plan.writes.push_back({std::string(file), recordLength, record, std::move(bytes)});
}

}  // namespace

long MendCopyTail(platform::DosFiles& files, std::string_view name) {
  if (!files.IsFile(name)) return 0;
  platform::RecordFile copy(files, name, kMessageRecordLength);
  const long last = copy.RecordCount();
  // The last record that begins with the soft line end is the last header (text
  // records never begin with it); a message is never longer than this.
  const long lowest = std::max(1L, last - kMaxMessageRecords);
  long header = last;
  while (header >= lowest && copy.Get(header)[0] != kSoftLineEnd) --header;
  if (header < lowest) return 0;  // no header near the end: not a copy file to mend
  long count = MessageHeader(copy.Get(header)).recordCount();
  long keep = count < 1 || header + count - 1 > last ? header - 1 : header + count - 1;
  // A torn last record (a part of 250 bytes) goes too.
  if (keep == last && copy.Length() == uint64_t(last) * kMessageRecordLength) return 0;
  copy.Truncate(keep);
  copy.Flush();
  return last - keep;
}

long CopyRecordCount(uint64_t length, size_t recordLength) {
  if (length < recordLength) return 0;
  return static_cast<long>(core::RoundHalfEven(static_cast<double>(length) /
                                               static_cast<double>(recordLength)));
}

MessageHeader BuildHeader(const NewMessage& message, long number, long level,
                          std::string_view stem, long textRecords) {
  MessageHeader h;
  h.setStatus(true);
  h.set(MessageHeader::kSentField, message.stamp);
  h.set(MessageHeader::kToField, message.to);
  h.set(MessageHeader::kFromField, message.from);
  h.set(MessageHeader::kNumberField, core::Signed(number));
  h.set(MessageHeader::kLevelField, core::Signed(level));
  h.set(MessageHeader::kStemField, stem);
  h.set(MessageHeader::kSenderCodeField, core::Signed(message.senderCode));
  h.set(MessageHeader::kPathField, message.directoryPath);
  h.set(MessageHeader::kSubjectField, message.replyReference + message.subject);
  h.set(MessageHeader::kRecordCountField, core::Signed(textRecords + 1));
  if (message.to != "*ALL*") {
    h.set(MessageHeader::kReceivedField, "[sent]");
    h.set(MessageHeader::kReplyReferenceField, message.replyReference);
    h.set(MessageHeader::kTimesReadField, "1");
  }
  return h;
}

NewMessageNotice BuildNotice(const NewMessage& message, long number, long level,
                             std::string_view stem) {
  NewMessageNotice n;
  n.set(NewMessageNotice::kAddresseeField, core::Bare(message.addresseeNumber));
  n.set(NewMessageNotice::kKindField, "S");
  n.set(NewMessageNotice::kLevelDigitField, core::Bare(level));
  n.set(NewMessageNotice::kStemField, stem);
  n.set(NewMessageNotice::kNumberField, core::Bare(number));
  n.set(NewMessageNotice::kDateField, message.noticeDate);
  n.set(NewMessageNotice::kToLastNameField,
        message.to == "*ALL*" ? std::string("*ALL*") : message.addresseeLastName);
  n.set(NewMessageNotice::kFromLastNameField, message.senderLastName);
  n.set(NewMessageNotice::kRestrictionField, message.restriction.substr(0, 1));
  n.set(NewMessageNotice::kSubjectField, message.subject);
  return n;
}

AppendPlan PlanAppend(platform::DosFiles& files, const MessageDirs& dirs,
                      const MessageBase& base, const NewMessage& message) {
  AppendPlan plan;
  const std::string& stem = base.stem();
  long level = base.level();
  long n = base.count() + 1;
  long h = base.HeaderRecord(n);
  std::vector<std::string> text = PackTextRecords(message.lines);
  long t = static_cast<long>(text.size());
  if (t + 1 > kMaxMessageRecords) throw SaveRefused(kTooLongText);
  if (n >= kMaxMessageRecord || h < 2 || h + t + 1 > kMaxMessageRecord) {
    throw SaveRefused(kBaseFullText);
  }
  plan.number = n;
  plan.headerRecord = h;
  plan.textRecords = t;

  const std::string& msgPath = base.msg().dosName();
  const std::string netPath = BaseFileName(dirs.netDir, stem, ".NET");
  long netCount = CopyRecordCount(CopyFileLength(files, netPath), kMessageRecordLength);

  Add(plan, msgPath, kMessageRecordLength, 1,
      BlankRecord(EditorBaseHeader(n, level), kMessageRecordLength));
  std::string netText;
  for (long i = 0; i < t; ++i) {
    std::string record = BlankRecord(text[static_cast<size_t>(i)], kMessageRecordLength);
    Add(plan, msgPath, kMessageRecordLength, h + 1 + i, record);
    netText += record;
  }
  MessageHeader header = BuildHeader(message, n, level, stem, t);
  Add(plan, msgPath, kMessageRecordLength, h, header.bytes());
  Add(plan, msgPath, kMessageRecordLength, h + t + 1, EndMarkerRecord());

  // The network copy, header and text, in one write once the message stands in the
  // base: the copy file never holds text without its header in front.
  MessageHeader netHeader = header;
  std::string tag = message.replyReference.empty() ? "+GLW " : "+GLWr ";
  tag += message.networkName + "+";
  netHeader.set(MessageHeader::kOriginTagField, tag);
  Add(plan, netPath, kMessageRecordLength, netCount + 1, netHeader.bytes() + netText);

  if (!message.privateMail) {
    NewMessageNotice notice = BuildNotice(message, n, level, stem);
    NoticeFile notices(files, dirs.messageDir);
    long record = notices.NextRecord();
    // The notice before the counter that points at it.
    Add(plan, notices.file().dosName(), kNoticeRecordLength, record, notice.bytes());
    Add(plan, notices.file().dosName(), kNoticeRecordLength, 1, NoticeCounterRecord(record));
    const std::string indexNet = dirs.netDir + "INDEX.NET";
    long indexNetCount = CopyRecordCount(CopyFileLength(files, indexNet), kNoticeRecordLength);
    NewMessageNotice copy = notice;
    copy.set(NewMessageNotice::kNumberField, "+GLW+");
    Add(plan, indexNet, kNoticeRecordLength, indexNetCount + 1, copy.bytes());
  }

  Add(plan, base.idx().dosName(), kIndexRecordLength, n + 1,
      BlankRecord(core::Bare(h + t + 1), kIndexRecordLength));

  // The addressee's waiting-mail counter; an addressee past the end of the user
  // file is not there to tell, and writing would make a record out of nothing.
  if (message.addresseeNumber > 0 && files.Exists("USER.DAT")) {
    core::UserFile users(files);
    if (message.addresseeNumber <= users.RecordCount()) {
      core::UserRecord user = users.Read(message.addresseeNumber);
      // A count past the field keeps its leading digits, as the board stores them.
      if (message.privateMail) {
        user.SetNumber(core::UserRecord::kPrivateMailCount, user.privateMailCount() + 1);
      } else {
        user.SetNumber(core::UserRecord::kNewMessageCount, user.newMessageCount() + 1);
      }
      Add(plan, "USER.DAT", core::kUserRecordLength, message.addresseeNumber, user.bytes());
    }
  }
  return plan;
}

void ApplyWrites(platform::DosFiles& files, MessageBase& base, const AppendPlan& plan,
                 size_t limit, bool flush) {
  std::map<std::string, std::unique_ptr<platform::RecordFile>> others;
  size_t count = std::min(limit, plan.writes.size());
  for (size_t i = 0; i < count; ++i) {
    const RecordWrite& w = plan.writes[i];
    platform::RecordFile* file;
    if (w.file == base.msg().dosName()) {
      file = &base.msg();
    } else if (w.file == base.idx().dosName()) {
      file = &base.idx();
    } else {
      auto& slot = others[w.file];
      if (!slot) slot = std::make_unique<platform::RecordFile>(files, w.file, w.recordLength);
      file = slot.get();
    }
    if (w.bytes.size() > w.recordLength) {
      file->PutRecords(w.record, w.bytes);
    } else {
      file->Put(w.record, w.bytes);
    }
  }
  if (count == plan.writes.size()) base.SetCount(plan.number);
  if (flush) {
    base.Flush();
    for (auto& [path, file] : others) file->Flush();
  }
}

long AppendMessage(platform::DosFiles& files, const MessageDirs& dirs,
                   std::string_view stem, long level, const NewMessage& message,
                   const std::function<void()>& beforeRepair) {
  // Callers on other nodes save into the same base and the same notice files. The
  // base's lock is held from the check that finds the next number until the last
  // record is written, and the shared files' locks over the writes to them; always
  // taken in this order, so two saves never wait for each other in a circle.
  auto base = std::make_unique<MessageBase>(files, dirs.messageDir, stem);
  base->Lock();
  base->Check(level, RepairVariant::kEditor, beforeRepair);
  // A save that does not fit is refused before any file is locked (a lock makes
  // the file it locks).
  PlanAppend(files, dirs, *base, message);
  std::vector<platform::RecordLock> shared;
  if (!message.privateMail) {
    shared.push_back(platform::RecordLock::Whole(files, dirs.messageDir + "INDEX.MSG"));
    shared.push_back(platform::RecordLock::Whole(files, dirs.netDir + "INDEX.NET"));
  }
  shared.push_back(platform::RecordLock::Whole(files, BaseFileName(dirs.netDir, stem, ".NET")));
  if (message.addresseeNumber > 0 && files.Exists("USER.DAT"))
    shared.push_back(core::UserFile(files).LockRecord(message.addresseeNumber));
  // A save broken off before (a killed program) may have left part of a message at
  // the copy's end; the network-mail module would take it for a message.
  MendCopyTail(files, BaseFileName(dirs.netDir, stem, ".NET"));
  AppendPlan plan = PlanAppend(files, dirs, *base, message);
  ApplyWrites(files, *base, plan);
  return plan.number;
}

}  // namespace messages
