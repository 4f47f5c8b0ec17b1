// The records of the message files: the base header line, the message header, the
// end marker, the new-message notice, and the field rules they share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/base/fixed_field.h"

namespace messages {

// Ends every line of message text and starts every header record and the end marker.
inline constexpr char kSoftLineEnd = '\x8D';

inline constexpr size_t kMessageRecordLength = 250;  // .MSG and .NET
inline constexpr size_t kIndexRecordLength = 8;      // .IDX, .LMR, INDEX.LMR
inline constexpr size_t kNoticeRecordLength = 80;    // INDEX.MSG, INDEX.NET
// Record numbers are 16-bit signed on the board: no .MSG record past this one.
inline constexpr long kMaxMessageRecord = 32767;

// An .IDX or .LMR record, and record 1 of INDEX.MSG, is one number.
inline constexpr core::FixedField kIndexNumberField{0, kIndexRecordLength, "recordNumber"};
inline constexpr core::FixedField kLastNoticeField{0, kNoticeRecordLength, "lastRecord"};
// `text` padded with blanks, or cut, to `length`.
std::string BlankRecord(std::string_view text, size_t length);

// .MSG record 1: the three forms the board writes, and how each is read back.
std::string EditorBaseHeader(long count, long level);   // " 12 <- Msg/lev -> 5"
std::string ReaderBaseHeader(long count, long level);   // " 12 <m & a>  5"
std::string NewBaseHeader(long level);                  // "0 < m&a >  5"
long BaseHeaderCount(std::string_view record);
// Whether record 1 holds a base header at all (its count, then "<"): anything else is
// a damaged record whose count says nothing.
bool IsBaseHeader(std::string_view record);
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

  // The fields, each where and as long as a save writes it, byte 0 to byte 249.
  static constexpr core::FixedField kLineEndField{0, 1, "lineEnd"}, kStatusField{1, 8, "status"},
      kSentField{9, 18, "sent"}, kAfterSentField{27, 2, "blanks"}, kToField{29, 38, "to"},
      kFromField{67, 37, "from"}, kNumberField{104, 5, "number"}, kLevelField{109, 2, "level"},
      kStemField{111, 8, "stem"}, kSenderCodeField{119, 10, "senderCode"}, kPathField{129, 20, "path"},
      kSubjectField{149, 70, "subject"}, kRecordCountField{219, 5, "recordCount"},
      kReceivedField{224, 10, "received"}, kReplyReferenceField{234, 10, "replyReference"},
      kTimesReadField{244, 5, "timesRead"}, kLastField{249, 1, "blank"};
  static constexpr core::FixedField kFields[] = {
      kLineEndField, kStatusField,     kSentField,         kAfterSentField, kToField,
      kFromField,    kNumberField,     kLevelField,        kStemField,      kSenderCodeField,
      kPathField,    kSubjectField,    kRecordCountField,  kReceivedField,  kReplyReferenceField,
      kTimesReadField, kLastField,
  };
  // A network copy's origin tag runs over the path into the subject.
  static constexpr core::FixedField kOriginTagField{129, 70, "originTag"};
  // The parts readers take: the date and the " at hh:mm:ss" of the sent field; the
  // first 36 characters of a name; 4 characters of the record count; the mm-dd-yy
  // of the first reading (the last two of the ten keep what was there).
  static constexpr core::FixedField kSentDateField = kSentField.first(6);
  static constexpr core::FixedField kSentTimeField = kSentField.after(6);
  static constexpr size_t kShownNameLength = 36;
  static constexpr core::FixedField kRecordCountRead = kRecordCountField.first(4);
  static constexpr core::FixedField kReceivedDateField = kReceivedField.first(8);

  bool startsWithSoftLineEnd() const { return bytes_[kLineEndField.offset] == kSoftLineEnd; }
  std::string status() const { return core::FieldText(bytes_, kStatusField); }
  // Erased messages (and the end marker) have a status beginning with "I".
  bool isErased() const { return bytes_[kStatusField.offset] == 'I'; }
  std::string sent() const { return core::FieldText(bytes_, kSentField); }
  std::string sentDate() const { return core::FieldText(bytes_, kSentDateField); }  // yymmdd
  std::string to() const { return core::FieldText(bytes_, kToField); }
  std::string from() const { return core::FieldText(bytes_, kFromField); }
  long number() const { return core::FieldNumber(bytes_, kNumberField); }
  std::string levelText() const { return core::FieldText(bytes_, kLevelField); }
  std::string stem() const { return core::FieldText(bytes_, kStemField); }
  std::string directoryPath() const { return core::FieldText(bytes_, kPathField); }
  // A message from the network carries its origin tag from offset 129.
  bool hasOriginTag() const { return bytes_[kOriginTagField.offset] == '+'; }
  std::string subject() const { return core::FieldText(bytes_, kSubjectField); }
  long recordCount() const { return core::FieldNumber(bytes_, kRecordCountRead); }
  std::string received() const { return core::FieldText(bytes_, kReceivedField); }
  bool isPrivate() const;  // To is not "*ALL*"
  std::string replyReference() const { return core::FieldText(bytes_, kReplyReferenceField); }
  long timesRead() const { return core::FieldNumber(bytes_, kTimesReadField); }

  void setStatus(bool active);  // byte 141 and "*ACTIVE*" or "INACTIVE"
  // Puts `value` over the field (the rest of the field as it was).
  void set(core::FixedField field, std::string_view value) { core::OverlayField(bytes_, field, value); }

 private:
  std::string bytes_;
};

// One 80-byte record of INDEX.MSG.
class NewMessageNotice {
 public:
  NewMessageNotice();  // 80 blanks
  explicit NewMessageNotice(std::string_view bytes);

  const std::string& bytes() const { return bytes_; }

  static constexpr core::FixedField kAddresseeField{0, 5, "addressee"}, kKindField{5, 1, "kind"},
      kLevelDigitField{6, 1, "levelDigit"}, kStemField{7, 8, "stem"}, kNumberField{15, 5, "number"},
      kDateField{20, 6, "date"}, kToLastNameField{26, 15, "toLastName"},
      kFromLastNameField{41, 15, "fromLastName"}, kRestrictionField{56, 1, "restriction"},
      kSubjectField{57, 23, "subject"};
  static constexpr core::FixedField kFields[] = {
      kAddresseeField,  kKindField,         kLevelDigitField,  kStemField,        kNumberField,
      kDateField,       kToLastNameField,   kFromLastNameField, kRestrictionField, kSubjectField,
  };

  long addressee() const { return core::FieldNumber(bytes_, kAddresseeField); }
  char levelDigit() const { return bytes_[kLevelDigitField.offset]; }
  std::string stem() const { return core::FieldText(bytes_, kStemField); }
  std::string numberText() const { return core::FieldText(bytes_, kNumberField); }
  long number() const { return core::FieldNumber(bytes_, kNumberField); }
  std::string date() const { return core::FieldText(bytes_, kDateField); }
  std::string toLastName() const { return core::FieldText(bytes_, kToLastNameField); }
  std::string fromLastName() const { return core::FieldText(bytes_, kFromLastNameField); }
  char restriction() const { return bytes_[kRestrictionField.offset]; }
  std::string subject() const { return core::FieldText(bytes_, kSubjectField); }

  void set(core::FixedField field, std::string_view value) { core::OverlayField(bytes_, field, value); }

 private:
  std::string bytes_;
};

static_assert(core::FieldsFill(MessageHeader::kFields, kMessageRecordLength));
static_assert(core::FieldsFill(NewMessageNotice::kFields, kNoticeRecordLength));

}  // namespace messages
