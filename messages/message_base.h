// One message base: its .MSG and .IDX files, opened together, with the index check
// and repair every open runs, and the reading and updating of single messages.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dos_files.h"
#include "core/platform/record_lock.h"
#include "messages/message_records.h"

namespace messages {

// Who repairs: the reader rewrites .MSG record 1 in its own form; the editor leaves
// it as it is whenever the walk confirms the count in it.
enum class RepairVariant { kReader, kEditor };

// What the index check found and what the repair did.
struct CheckReport {
  bool newBase = false;        // .MSG was empty: made a new base
  bool indexEmpty = false;     // .IDX was empty
  bool repaired = false;       // the index did not match and was rebuilt
  long countBefore = 0;        // the count .MSG record 1 held
  long count = 0;              // the count after the check
  long droppedMessages = 0;    // counted in record 1 but with no whole message behind
  long damagedMessages = 0;    // kept with their numbers, their headers unreadable
  bool endMarkerWritten = false;
};

// The file names of a base: the message directory is a plain prefix ("" or ending
// in a backslash).
std::string BaseFileName(std::string_view messageDir, std::string_view stem,
                         std::string_view extension);

class MessageBase {
 public:
  // Opens (creating when absent) the base's .MSG and .IDX files; does not check.
  MessageBase(platform::DosFiles& files, std::string_view messageDir, std::string_view stem);

  // The index check, and the repair when it fails. `level` is the base's level
  // from the catalogue; `beforeRepair` is called once before a repair begins (the
  // reader shows its wait notice there).
  CheckReport Check(long level, RepairVariant variant,
                    const std::function<void()>& beforeRepair = {});

  const std::string& stem() const { return stem_; }
  // The count from .MSG record 1, as the last check or append left it.
  long count() const { return count_; }
  // The level the editor takes from .MSG record 1 (the catalogue's when absent).
  long level() const { return level_; }
  // .IDX record count + 1: the end marker's record.
  long EndRecord() const;

  // .IDX record n: the record of message n's header (n from 1 to count + 1).
  long HeaderRecord(long n) const;
  MessageHeader ReadHeader(long n) const;
  MessageHeader ReadHeaderAt(long record) const;
  void WriteHeader(long record, const MessageHeader& header);
  // Reads the header at `record` again, lets `change` alter it and writes it back,
  // with its record locked meanwhile: a reader counting a reading and the sysop
  // erasing on another node each keep the other's change. `change` sees the header
  // as it is now, and `header` (when given) gets what was written.
  void UpdateHeader(long record, const std::function<void(MessageHeader&)>& change,
                    MessageHeader* written = nullptr);
  // The text of the message whose header is at `record`, as lines (each without
  // its soft line end; a last partial line included).
  std::vector<std::string> ReadTextAt(long record) const;
  std::vector<std::string> ReadText(long n) const { return ReadTextAt(HeaderRecord(n)); }
  // The text records of the message at `record`, raw, in order (for a reader that
  // checks the keyboard before each one).
  std::vector<std::string> TextRecordsAt(long record) const;
  // Message n's header, when the index points at a record that holds a whole one;
  // its record number into `record`.
  std::optional<MessageHeader> WholeHeader(long n, long* record = nullptr) const;
  // The text records of `header` (at `record`), no more than its count says (a torn
  // header after it must not lend it the next one's); none when one of them is torn.
  std::optional<std::vector<std::string>> WholeTextAt(long record,
                                                      const MessageHeader& header) const;

  // Holds the base's lock from now until the base is closed: a save takes its
  // number and writes every record of the message under it. A repair takes it
  // for its own time when it is not held.
  void Lock();

  platform::RecordFile& msg() { return *msg_; }
  platform::RecordFile& idx() { return *idx_; }
  const platform::RecordFile& msg() const { return *msg_; }
  const platform::RecordFile& idx() const { return *idx_; }
  void SetCount(long count) { count_ = count; }
  void Flush();

 private:
  void WriteIndex(long k, long record);
  void Repair(long level, RepairVariant variant, CheckReport& report);
  // The first half of the check: true when the count and the index agree.
  // Whether `record` holds a whole header (not the end marker, not past the file).
  bool BeginsMessage(long record) const;
  bool Consistent(long level, RepairVariant variant, CheckReport& report);

  platform::DosFiles& files_;
  std::optional<platform::RecordLock> lock_;
  std::string stem_;
  std::unique_ptr<platform::RecordFile> msg_;
  std::unique_ptr<platform::RecordFile> idx_;
  long count_ = 0;
  long level_ = 0;
};

// Opens the base and runs the check: what every selection of a base and every save
// does first.
std::unique_ptr<MessageBase> OpenBase(platform::DosFiles& files, std::string_view messageDir,
                                      std::string_view stem, long level,
                                      RepairVariant variant,
                                      const std::function<void()>& beforeRepair = {},
                                      CheckReport* report = nullptr);

// The .LMR file: the highest message of the base each caller has been shown.
long GetLastRead(platform::DosFiles& files, std::string_view messageDir,
                 std::string_view stem, long userRecordNumber);
void SetLastRead(platform::DosFiles& files, std::string_view messageDir,
                 std::string_view stem, long userRecordNumber, long messageNumber);
// After a display of message n: the mark moves up to n, or down to n when it is
// above the base's count (the base was made anew).
void UpdateLastRead(platform::DosFiles& files, std::string_view messageDir,
                    std::string_view stem, long userRecordNumber, long messageNumber,
                    long count);

// A header that is no message header at all (a torn or overwritten record).
bool Unreadable(const MessageHeader& header);

// Whether a To or From field names `fullName` ("FIRST LAST"): the field's name part,
// up to its ",number", is that whole name. A blank name (a caller without a user
// record) is named by no field, and "ANN LEE" is not "ANN LEEDS".
bool NamesCaller(std::string_view nameField, std::string_view fullName);

// Counts one display of a message: times read plus one; when the reader is the
// addressee (NamesCaller) and the message still says "[sent]", the date of this
// reading (mm-dd-yy) in its place.
void CountReading(MessageHeader& header, std::string_view readerName,
                  std::string_view dateMmDdYy);

// Counts one display of the message whose header `header` is at `record` of `base`
// and writes the header back. When this display is the first reading of a private
// mail by its addressee, and the To field names user record `userRecordNumber`,
// that record of USER.DAT has one private mail less waiting (never below none), as
// the editor counted one more. True when the message was received now.
bool ReceivePrivateMail(platform::DosFiles& files, MessageBase& base, long record,
                        MessageHeader& header, std::string_view readerName,
                        std::string_view dateMmDdYy, long userRecordNumber);

// Whether a To field names the caller: by the user record number the editor found,
// or, for an addressee it did not find (",0"), by the full name.
bool AddressedTo(const MessageHeader& header, long userRecordNumber,
                 std::string_view fullName);

}  // namespace messages
