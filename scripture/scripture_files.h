// The scripture files: the index <code>.IDX (30-byte records) and the text files
// <code><n>.RND (1024-byte blocks), as views over their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/fixed_field.h"

namespace scripture {

inline constexpr size_t kIndexRecordLength = 30;
inline constexpr size_t kBlockLength = 1024;
inline constexpr int kBookCount = 66;
inline constexpr int kSlotsPerRecord = 10;
// Opens every mark in the text; never part of ordinary text.
inline constexpr char kVerseMarker = '\x8D';
// The byte after the marker that makes it a chapter mark.
inline constexpr char kChapterSign = '@';
// The longest book name, its final blank included.
inline constexpr size_t kMaxBookName = 18;

// A TranslationCode is three capital letters; KJV is the default.
inline constexpr std::string_view kDefaultTranslation = "KJV";

// The scripture directory is a plain prefix (it ends in a backslash or is empty).
std::string IndexFileName(std::string_view directory, std::string_view code);
std::string TextFileName(std::string_view directory, std::string_view code, int fileNumber);

// 16-bit little-endian signed integers, as the records hold them.
int16_t GetInt16(std::string_view bytes, size_t offset);
void PutInt16(std::string& bytes, size_t offset, int16_t value);

// The header record of a book.
class BookHeader {
 public:
  // The fields: the name (with its final blank, the "*" after it at offset 18 at the
  // latest), the record of the next book's header, the book's first text block and
  // one past its last (16-bit numbers), its chapter count and its text file's number
  // (a byte each), and three bytes nobody reads.
  static constexpr core::FixedField kNameField{0, kMaxBookName + 1, "name"}, kNextHeaderField{19, 2, "nextHeader"},
      kFirstBlockField{21, 2, "firstBlock"}, kEndBlockField{23, 2, "endBlock"},
      kChapterCountField{25, 1, "chapterCount"}, kTextFileField{26, 1, "textFile"}, kUnreadField{27, 3, "unread"};
  static constexpr core::FixedField kFields[] = {kNameField,         kNextHeaderField, kFirstBlockField, kEndBlockField,
                                                 kChapterCountField, kTextFileField,   kUnreadField};

  BookHeader();  // 30 zero bytes
  explicit BookHeader(std::string_view bytes);  // padded with zeros or cut to 30

  const std::string& bytes() const { return bytes_; }

  // The text before the "*" (the name with its final blank); false when the record
  // holds no "*" within the name field.
  bool HasName() const;
  std::string name() const;
  int nextHeader() const { return GetInt16(bytes_, kNextHeaderField.offset); }
  int firstBlock() const { return GetInt16(bytes_, kFirstBlockField.offset); }
  int endBlock() const { return GetInt16(bytes_, kEndBlockField.offset); }  // one past the last block
  int chapterCount() const { return static_cast<unsigned char>(bytes_[kChapterCountField.offset]); }
  int textFileNumber() const { return static_cast<unsigned char>(bytes_[kTextFileField.offset]); }

  // `name` ends in its blank; "*" is written after it.
  void SetName(std::string_view name);
  void SetNextHeader(int record) { PutInt16(bytes_, kNextHeaderField.offset, static_cast<int16_t>(record)); }
  void SetFirstBlock(int block) { PutInt16(bytes_, kFirstBlockField.offset, static_cast<int16_t>(block)); }
  void SetEndBlock(int block) { PutInt16(bytes_, kEndBlockField.offset, static_cast<int16_t>(block)); }
  void SetChapterCount(int n) { bytes_[kChapterCountField.offset] = static_cast<char>(n); }
  void SetTextFileNumber(int n) { bytes_[kTextFileField.offset] = static_cast<char>(n); }

 private:
  std::string bytes_;
};
static_assert(core::FieldsFill(BookHeader::kFields, kIndexRecordLength));

// Where a chapter starts and how many verses it has.
struct ChapterSlot {
  int block = 0;       // the TextBlock (from 0) that holds the chapter mark
  int verseCount = 0;  // 1..255
  bool operator==(const ChapterSlot&) const = default;
};

// Ten slots of 3 bytes.
class ChapterRecord {
 public:
  // A slot's fields, from the slot's start (slot s starts at 3 * s): the text block
  // of the chapter mark (a 16-bit number) and the verse count (a byte).
  static constexpr core::FixedField kBlockField{0, 2, "block"}, kVerseCountField{2, 1, "verseCount"};
  static constexpr core::FixedField kSlotFields[] = {kBlockField, kVerseCountField};
  static constexpr size_t kSlotLength = 3;

  ChapterRecord();  // 30 zero bytes
  explicit ChapterRecord(std::string_view bytes);

  const std::string& bytes() const { return bytes_; }
  ChapterSlot slot(int s) const;
  void SetSlot(int s, ChapterSlot slot);

 private:
  std::string bytes_;
};
static_assert(core::FieldsFill(ChapterRecord::kSlotFields, ChapterRecord::kSlotLength) &&
              ChapterRecord::kSlotLength * kSlotsPerRecord == kIndexRecordLength);

// The record that holds chapter `chapter` of the book whose header is `headerRecord`:
// H + 1 + (c - 1) / 10 as a real number, halves to the even neighbour. Files laid out
// by this rule are read by it, even where it puts two chapters in one slot 5.
long ChapterRecordNumber(long headerRecord, int chapter);
inline int ChapterSlotIndex(int chapter) { return (chapter - 1) % kSlotsPerRecord; }

// A 1024-byte block of text: marks open with the verse marker; trailing blanks are
// padding.
class TextBlock {
 public:
  explicit TextBlock(std::string_view bytes) : bytes_(bytes) {}

  std::string_view bytes() const { return bytes_; }
  // Offset of the next verse marker at or after `from`, or npos.
  size_t NextMarker(size_t from) const;
  // Offset of the block's chapter mark, or npos.
  size_t ChapterMark() const;
  bool HoldsChapterMark() const { return ChapterMark() != std::string_view::npos; }
  // The number of the mark whose marker stands at `offset`: 0 for a chapter mark,
  // else the verse number (leading blanks skipped, then digits; none gives 0).
  int MarkNumber(size_t offset) const;

 private:
  std::string_view bytes_;
};

}  // namespace scripture
