// Saving a message: its records in the base, its copies for the network-mail
// module, its notice, and the addressee's waiting-mail counter.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform/dos_files.h"
#include "messages/message_base.h"

namespace messages {

// What the editor hands over for a save.
struct NewMessage {
  bool privateMail = false;        // private-mail mode: no notice, the 1-digit counter
  std::string stamp;               // "yymmdd at hh:mm:ss", when addressing began
  std::string to;                  // "FIRST LAST,N" or "*ALL*"
  std::string from;                // "FIRST LAST,N"
  std::string replyReference;      // ReplyReference(n), or empty
  std::string subject;             // as typed
  long addresseeNumber = 0;        // 0 for "*ALL*" or an unknown addressee
  std::string addresseeLastName;   // "*ALL*" for everyone
  std::string senderLastName;
  long senderCode = 0;             // carried at header offset 119
  std::string directoryPath;       // the catalogue path of the base
  std::string restriction;         // the base's restriction code
  std::string networkName;         // the board's name on the network
  std::string noticeDate;          // yymmdd of the save
  std::vector<std::string> lines;  // stored lines: text, a blank, a soft line end
};

// Where the base's files and the network-mail copies live (DOS path prefixes).
struct MessageDirs {
  std::string messageDir;
  std::string netDir;
};

// A save refused before anything is written: the .MSG file would pass its last
// addressable record, or the message would take more records than its header's
// count can say (readers take four characters of it).
struct SaveRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};
inline constexpr const char* kBaseFullText = "Message base is full - message not saved.";
inline constexpr const char* kTooLongText = "Message is too long - message not saved.";
inline constexpr long kMaxMessageRecords = 999;

// One record write of a save, in the order the save makes them.
struct RecordWrite {
  std::string file;  // DOS name
  size_t recordLength = 0;
  long record = 0;
  std::string bytes;
};

struct AppendPlan {
  long number = 0;       // the new message's number
  long headerRecord = 0;
  long textRecords = 0;  // T: the message takes T + 1 records
  std::vector<RecordWrite> writes;
};

// Cuts a base's .NET copy file back to its last whole message, when a save broken
// off part way left text without its header, a header without all its text, or a
// torn record at its end. Returns the records cut.
long MendCopyTail(platform::DosFiles& files, std::string_view name);

// The record count of a copy file: its length over the record length, to the
// nearest whole number; 0 below one record.
long CopyRecordCount(uint64_t length, size_t recordLength);

// The header a save writes to .MSG (without the network origin tag).
MessageHeader BuildHeader(const NewMessage& message, long number, long level,
                          std::string_view stem, long textRecords);
NewMessageNotice BuildNotice(const NewMessage& message, long number, long level,
                             std::string_view stem);

// Works out every write of saving `message` into `base` (checked just before, with
// the editor's variant), reading what it needs but writing nothing. Throws
// SaveRefused when the message would not fit.
AppendPlan PlanAppend(platform::DosFiles& files, const MessageDirs& dirs,
                      const MessageBase& base, const NewMessage& message);

// Makes the writes of `plan` in order (the first `limit` only, when given), through
// `base`'s own files for its .MSG and .IDX.
void ApplyWrites(platform::DosFiles& files, MessageBase& base, const AppendPlan& plan,
                 size_t limit = static_cast<size_t>(-1), bool flush = true);

// The whole save: open and check the base (editor's variant), plan, write, and
// flush every file written, so the message is on disk when this returns. Returns
// the new message's number.
long AppendMessage(platform::DosFiles& files, const MessageDirs& dirs,
                   std::string_view stem, long level, const NewMessage& message,
                   const std::function<void()>& beforeRepair = {});

}  // namespace messages
