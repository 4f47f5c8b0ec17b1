// The records of the message files: the base header line, the message header, the
// end marker, the new-message notice, and the field rules they share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace messages {

// Ends every line of message text and starts every header record and the end marker.
inline constexpr char kSoftLineEnd = '\x8D';

inline constexpr size_t kMessageRecordLength = 250;  // .MSG and .NET
inline constexpr size_t kIndexRecordLength = 8;      // .IDX, .LMR, INDEX.LMR
inline constexpr size_t kNoticeRecordLength = 80;    // INDEX.MSG, INDEX.NET
// Record numbers are 16-bit signed on the board: no .MSG record past this one.
inline constexpr long kMaxMessageRecord = 32767;

// The field rules of every fixed record: a value longer than its field is cut at
// the field's end; a shorter one leaves the rest of the field as it was.
void PutField(std::string& record, size_t offset, size_t length, std::string_view value);
std::string GetField(std::string_view record, size_t offset, size_t length);
// The number at the start of a field, read as the board reads numbers (0 if none).
long FieldNumber(std::string_view record, size_t offset, size_t length);
// `text` padded with blanks, or cut, to `length`.
std::string BlankRecord(std::string_view text, size_t length);

// .MSG record 1: the three forms the board writes, and how each is read back.
std::string EditorBaseHeader(long count, long level);   // " 12 <- Msg/lev -> 5"
std::string ReaderBaseHeader(long count, long level);   // " 12 <m & a>  5"
std::string NewBaseHeader(long level);                  // "0 < m&a >  5"
long BaseHeaderCount(std::string_view record);
// The level in the up to four characters after the first ">"; `fallback` when the
// record holds no ">".
long BaseHeaderLevel(std::string_view record, long fallback);

// The end marker: byte 141 and "INACTIVE", blank padded.
std::string EndMarkerRecord();
bool IsEndMarker(std::string_view record);

// "#" + signed number + blank: what a reply carries before its subject.
std::string ReplyReference(long repliedNumber);

// A To or From field as the reader shows it: its first 36 characters without
// trailing blanks, or "Sysop" when it ends in ",0".
std::string ShownName(std::string_view nameField);

// The first record of a message, 250 bytes.
class MessageHeader {
 public:
  MessageHeader();  // byte 141 and blanks
  explicit MessageHeader(std::string_view bytes);  // padded with blanks or cut to 250

  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }

  static constexpr size_t kStatus = 1, kSent = 9, kTo = 29, kFrom = 67, kNumber = 104,
                          kLevel = 109, kStem = 111, kSenderCode = 119, kPath = 129,
                          kSubject = 149, kRecordCount = 219, kReceived = 224,
                          kReplyReference = 234, kTimesRead = 244;

  bool startsWithSoftLineEnd() const { return bytes_[0] == kSoftLineEnd; }
  std::string status() const { return GetField(bytes_, kStatus, 8); }
  // Erased messages (and the end marker) have a status beginning with "I".
  bool isErased() const { return bytes_[kStatus] == 'I'; }
  std::string sent() const { return GetField(bytes_, kSent, 18); }
  std::string sentDate() const { return GetField(bytes_, kSent, 6); }  // yymmdd
  std::string to() const { return GetField(bytes_, kTo, 38); }
  std::string from() const { return GetField(bytes_, kFrom, 37); }
  long number() const { return FieldNumber(bytes_, kNumber, 5); }
  std::string levelText() const { return GetField(bytes_, kLevel, 2); }
  std::string stem() const { return GetField(bytes_, kStem, 8); }
  std::string directoryPath() const { return GetField(bytes_, kPath, 20); }
  // A message from the network carries its origin tag from offset 129.
  bool hasOriginTag() const { return bytes_[kPath] == '+'; }
  std::string subject() const { return GetField(bytes_, kSubject, 70); }
  // Readers take four characters of the five.
  long recordCount() const { return FieldNumber(bytes_, kRecordCount, 4); }
  std::string received() const { return GetField(bytes_, kReceived, 10); }
  bool isPrivate() const;  // To is not "*ALL*"
  std::string replyReference() const { return GetField(bytes_, kReplyReference, 10); }
  long timesRead() const { return FieldNumber(bytes_, kTimesRead, 5); }

  void setStatus(bool active);  // byte 141 and "*ACTIVE*" or "INACTIVE"
  void set(size_t offset, size_t length, std::string_view value) {
    PutField(bytes_, offset, length, value);
  }

 private:
  std::string bytes_;
};

// One 80-byte record of INDEX.MSG.
class NewMessageNotice {
 public:
  NewMessageNotice();  // 80 blanks
  explicit NewMessageNotice(std::string_view bytes);

  const std::string& bytes() const { return bytes_; }

  static constexpr size_t kAddressee = 0, kKind = 5, kLevelDigit = 6, kStem = 7,
                          kNumber = 15, kDate = 20, kToLastName = 26,
                          kFromLastName = 41, kRestriction = 56, kSubject = 57;

  long addressee() const { return FieldNumber(bytes_, kAddressee, 5); }
  char levelDigit() const { return bytes_[kLevelDigit]; }
  std::string stem() const { return GetField(bytes_, kStem, 8); }
  std::string numberText() const { return GetField(bytes_, kNumber, 5); }
  long number() const { return FieldNumber(bytes_, kNumber, 5); }
  std::string date() const { return GetField(bytes_, kDate, 6); }
  std::string toLastName() const { return GetField(bytes_, kToLastName, 15); }
  std::string fromLastName() const { return GetField(bytes_, kFromLastName, 15); }
  char restriction() const { return bytes_[kRestriction]; }
  std::string subject() const { return GetField(bytes_, kSubject, 23); }

  void set(size_t offset, size_t length, std::string_view value) {
    PutField(bytes_, offset, length, value);
  }

 private:
  std::string bytes_;
};

}  // namespace messages
