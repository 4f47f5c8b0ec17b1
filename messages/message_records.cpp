/*
 * Builds and parses the fixed-length text records of the message files. The three base header
 * lines differ in wording but all put the count first and the level after the first ">", so one
 * set of parsers reads them all; they come back unpadded, and the caller fits them with
 * BlankRecord. Headers and notices are padded or cut on construction, so accessors can index their
 * bytes directly.
 */
#include "messages/message_records.h"

#include <algorithm>

#include "core/base/fixed_field.h"
#include "core/base/numbers.h"

namespace messages {

std::string BlankRecord(std::string_view text, size_t length) {
  return core::PadRight(text, length);
}

std::string EditorBaseHeader(long count, long level) {
  return core::Signed(count) + " <- Msg/lev ->" + core::Signed(level);
}

std::string ReaderBaseHeader(long count, long level) {
  return core::Signed(count) + " <m & a> " + core::Signed(level);
}

std::string NewBaseHeader(long level) { return "0 < m&a > " + core::Signed(level); }

long BaseHeaderCount(std::string_view record) {
  return static_cast<long>(core::ValInt(record));
}

bool IsBaseHeader(std::string_view record) {
  // A number (blanks before it) and then the "<" every form of the header has.
  size_t at = record.find_first_not_of(' ');
  if (at < record.size() && (record[at] == '-' || record[at] == '+')) ++at;
  const size_t digits = at;
  while (at < record.size() && record[at] >= '0' && record[at] <= '9') ++at;
  // An empty or all-blank record ends here too: both positions are then npos.
  if (at == digits) return false;
  const size_t lt = record.find('<', at);
  // Only blanks may stand between number and "<": "0 < m&a >" passes with the "<" at 2, "12 x <"
  // fails.
  return lt != std::string_view::npos && lt < 24 && record.find_first_not_of(' ', at) == lt;
}

long BaseHeaderLevel(std::string_view record, long fallback) {
  size_t gt = record.find('>');
  if (gt == std::string_view::npos) return fallback;
  return static_cast<long>(core::ValInt(record.substr(gt + 1, 4)));
}

std::string EndMarkerRecord() {
  return BlankRecord(std::string(1, kSoftLineEnd) + "INACTIVE", kMessageRecordLength);
}

bool IsEndMarker(std::string_view record) {
  // The marker carries no record count; an erased header always has one.
  return record.size() > MessageHeader::kRecordCountField.offset && record[0] == kSoftLineEnd &&
         core::FieldText(record, MessageHeader::kStatusField) == "INACTIVE" &&
         core::FieldNumber(record, MessageHeader::kRecordCountRead) < 1;
}

std::string ReplyReference(long repliedNumber) {
  return "#" + core::Signed(repliedNumber) + " ";
}

std::string ShownName(std::string_view nameField) {
  std::string name = core::RightTrim(nameField.substr(0, MessageHeader::kShownNameLength));
  // The cut comes first, so a ",0" beyond character 36 is missed. "ANN LEE,10" stays as it is.
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, ",0") == 0) return "Sysop";
  return name;
}

MessageHeader::MessageHeader() : bytes_(kMessageRecordLength, ' ') {
  set(kLineEndField, std::string(1, kSoftLineEnd));
}

MessageHeader::MessageHeader(std::string_view bytes)
    : bytes_(BlankRecord(bytes, kMessageRecordLength)) {}

bool MessageHeader::isPrivate() const { return core::FieldText(bytes_, kToField.first(5)) != "*ALL*"; }

void MessageHeader::setStatus(bool active) {
  set(kLineEndField, std::string(1, kSoftLineEnd));
  set(kStatusField, active ? "*ACTIVE*" : "INACTIVE");
}

NewMessageNotice::NewMessageNotice() : bytes_(kNoticeRecordLength, ' ') {}

NewMessageNotice::NewMessageNotice(std::string_view bytes)
    : bytes_(BlankRecord(bytes, kNoticeRecordLength)) {}

}  // namespace messages
