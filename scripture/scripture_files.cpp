/*
 * Converts between the raw bytes of the index and text files and the numbers and names they hold.
 * Headers and chapter records own a copy sized to exactly 30 bytes, so their accessors use fixed
 * offsets without checking lengths; a text block only borrows its bytes. To find a chapter, a
 * caller computes its record number, reads its slot, then looks for the chapter mark in the block
 * the slot names.
 */
#include "scripture/scripture_files.h"

#include <algorithm>

#include "core/base/numbers.h"

namespace scripture {

std::string IndexFileName(std::string_view directory, std::string_view code) {
  return std::string(directory) + std::string(code) + ".IDX";
}

std::string TextFileName(std::string_view directory, std::string_view code, int fileNumber) {
  return std::string(directory) + std::string(code) + core::Bare(fileNumber) + ".RND";
}

// Both bytes pass through unsigned char, since a negative char would spread its sign bits over the
// result: 0x2C, 0x01 gives 44 + 256 = 300. The caller ensures that offset + 1 lies within the
// bytes.
int16_t GetInt16(std::string_view bytes, size_t offset) {
  auto lo = static_cast<unsigned char>(bytes[offset]);
  auto hi = static_cast<unsigned char>(bytes[offset + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

void PutInt16(std::string& bytes, size_t offset, int16_t value) {
  auto u = static_cast<uint16_t>(value);
  bytes[offset] = static_cast<char>(u & 0xFF);
  bytes[offset + 1] = static_cast<char>(u >> 8);
}

namespace {

std::string Sized(std::string_view bytes) {
  std::string b(bytes.substr(0, kIndexRecordLength));
  b.resize(kIndexRecordLength, '\0');
  return b;
}

// The name runs from offset 0 up to the "*", which stands within the name field.
constexpr size_t kNameEnd = BookHeader::kNameField.offset + BookHeader::kNameField.length;

}  // namespace

BookHeader::BookHeader() : bytes_(kIndexRecordLength, '\0') {}
BookHeader::BookHeader(std::string_view bytes) : bytes_(Sized(bytes)) {}

// A missing "*" gives npos, which is larger than kNameEnd, so one comparison covers both cases.
bool BookHeader::HasName() const {
  return bytes_.find('*') < kNameEnd;
}

std::string BookHeader::name() const {
  size_t star = bytes_.find('*');
  return star < kNameEnd ? bytes_.substr(0, star) : std::string();
}

// Cutting to 18 characters keeps the "*" at offset 18 at most, clear of the number at 19. Bytes of
// a longer earlier name may remain after it; name() stops at the first "*".
void BookHeader::SetName(std::string_view name) {
  std::string field = std::string(name.substr(0, kMaxBookName)) + "*";
  std::copy(field.begin(), field.end(), bytes_.begin() + kNameField.offset);
}

ChapterRecord::ChapterRecord() : bytes_(kIndexRecordLength, '\0') {}
ChapterRecord::ChapterRecord(std::string_view bytes) : bytes_(Sized(bytes)) {}

ChapterSlot ChapterRecord::slot(int s) const {
  const size_t at = kSlotLength * static_cast<size_t>(s);
  return {GetInt16(bytes_, at + kBlockField.offset),
          static_cast<unsigned char>(bytes_[at + kVerseCountField.offset])};
}

void ChapterRecord::SetSlot(int s, ChapterSlot slot) {
  const size_t at = kSlotLength * static_cast<size_t>(s);
  PutInt16(bytes_, at + kBlockField.offset, static_cast<int16_t>(slot.block));
  bytes_[at + kVerseCountField.offset] = static_cast<char>(slot.verseCount);
}

// With the header in record 1, chapter 16 gives 3.5 and chapter 26 gives 4.5; both round to record
// 4 and, with slot index 5 for both, share one slot.
long ChapterRecordNumber(long headerRecord, int chapter) {
  return core::RoundHalfEven(static_cast<double>(headerRecord) + 1.0 + (chapter - 1) / 10.0);
}

size_t TextBlock::NextMarker(size_t from) const {
  return bytes_.find(kVerseMarker, from);
}

size_t TextBlock::ChapterMark() const {
  const char mark[] = {kVerseMarker, kChapterSign};
  return bytes_.find(std::string_view(mark, 2));
}

int TextBlock::MarkNumber(size_t offset) const {
  size_t i = offset + 1;
  if (i < bytes_.size() && bytes_[i] == kChapterSign) return 0;
  while (i < bytes_.size() && bytes_[i] == ' ') ++i;
  int n = 0;
  // Verse counts stop at 255: digits past the sixth only keep the number in range.
  for (int digits = 0; i < bytes_.size() && bytes_[i] >= '0' && bytes_[i] <= '9'; ++i) {
    if (++digits <= 6) n = n * 10 + (bytes_[i] - '0');
  }
  return n;
}

}  // namespace scripture
