/*
 * Turns a plain list of verses into the index and text files of a translation. ParseVerseList
 * checks the list and yields books of chapters of verses; BuildTranslation packs these into
 * fixed-length blocks, one writer per book, and records in the index where each book and chapter
 * begins; WriteTranslation puts the result on disk. The first two work in memory and throw a
 * runtime_error on input they can't accept, so bad input is refused before a file is touched.
 */
#include "scripture/scripture_builder.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/platform/file_replace.h"
#include "scripture/scripture_files.h"

namespace scripture {

namespace {

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

[[noreturn]] void FailAt(size_t line, const std::string& why) {
  Fail("line " + std::to_string(line) + ": " + why);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for an empty string, a non-digit or more than six characters; the length limit keeps
// stoi within an int. The caller's test for less than 1 then refuses both -1 and a written zero.
int Digits(std::string_view s) {
  if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), IsDigit)) return -1;
  return std::stoi(std::string(s));
}

// One block being filled, and the blocks of the text file before it.
class BlockWriter {
 public:
  explicit BlockWriter(std::string& file) : file_(file) {}

  // Counts the finished blocks in the file, which is also the index, from 0, of the block being
  // filled.
  int blockIndex() const { return static_cast<int>(file_.size() / kBlockLength); }
  size_t room() const { return kBlockLength - block_.size(); }
  bool empty() const { return block_.empty(); }

  // Blanks pad the block to its length.
  void Finish() {
    block_.resize(kBlockLength, ' ');
    file_ += block_;
    block_.clear();
    holdsChapterMark_ = false;
  }

  // A chapter begins a block of its own unless the block holds no chapter mark yet
  // and has room for the mark and the first verse's beginning.
  int ChapterMark() {
    // Finishing comes before the index is taken, so the number returned is that of the block that
    // receives the mark. Finish also clears the flag, so a chapter may begin in the block where
    // the last one's text ran out.
    if (holdsChapterMark_ || room() < 8) Finish();
    int block = blockIndex();
    block_ += kVerseMarker;
    block_ += kChapterSign;
    holdsChapterMark_ = true;
    return block;
  }

  // A verse: marker, number, blank, text. What does not fit runs on into the next
  // block, cut at a blank that follows a non-blank: the reader drops the blanks at a
  // block's end and joins the pieces with one, which gives the text back unchanged.
  void Verse(int number, std::string_view text) {
    std::string unit = std::string(1, kVerseMarker) + core::Bare(number) + " " + std::string(text);
    // For verse 12 the marker is at 0, the digits at 1 and 2 and the blank at 3, so keep is 3 and
    // the earliest cut falls right after the number.
    size_t keep = 1 + core::Bare(number).size();  // marker and number stay together
    std::string_view rest(unit);
    while (rest.size() > room()) {
      size_t cut = 0;
      // The search starts at room() itself because the blank at the cut is not stored: a piece of
      // exactly room() bytes still fits.
      for (size_t i = std::min(room(), rest.size() - 1); i >= keep && i > 0; --i) {
        if (rest[i] == ' ' && rest[i - 1] != ' ') {
          cut = i;
          break;
        }
      }
      // No usable blank within the room left: close the block and try again with a whole one. If
      // the block was already empty a retry would change nothing, so failing here is what ends the
      // loop.
      if (cut == 0) {
        if (empty()) Fail("verse " + core::Bare(number) + " holds a word longer than a block");
        Finish();
        continue;
      }
      block_ += rest.substr(0, cut);
      Finish();
      // Just one blank is dropped. Of a double blank the second stays at the front of the next
      // piece, and the reader's joining blank restores the pair.
      rest.remove_prefix(cut + 1);
      keep = 1;
    }
    block_ += rest;
  }

 private:
  std::string& file_;
  std::string block_;
  bool holdsChapterMark_ = false;
};

constexpr int kMaxInt16 = 32767;

}  // namespace

// Each line that isn't blank is a book abbreviation, chapter, colon and verse without blanks
// between them, then a blank and the text. Books keep the order of the list.
std::vector<SourceBook> ParseVerseList(std::string_view list) {
  std::vector<SourceBook> books;
  std::set<std::string> seen;
  size_t lineNumber = 0;
  while (!list.empty()) {
    size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are skipped after being counted, so error messages give the line's true place in
    // the list.
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;

    size_t blank = line.find(' ');
    std::string_view token = line.substr(0, blank);
    std::string text = blank == std::string_view::npos ? std::string()
                                                       : core::RightTrim(line.substr(blank + 1));
    // The token ends at the first blank, so colons in the verse text play no part.
    size_t colon = token.rfind(':');
    if (colon == std::string_view::npos) FailAt(lineNumber, "no chapter:verse");
    int verse = Digits(token.substr(colon + 1));
    // Walks back from the colon over the chapter's digits. In "1JN3:16" it stops after N, giving
    // chapter 3 and leaving the book's own leading digit in "1JN".
    size_t digits = colon;
    while (digits > 0 && IsDigit(token[digits - 1])) --digits;
    int chapter = Digits(token.substr(digits, colon - digits));
    std::string abbreviation(token.substr(0, digits));
    // Refusing chapter 0 also protects the order check below: for a new book it would equal the
    // count of chapters, and back() would be called on an empty vector.
    if (abbreviation.empty() || chapter < 1 || verse < 1) {
      FailAt(lineNumber, "not a reference: " + std::string(token));
    }
    if (text.find(kVerseMarker) != std::string::npos || text.find(kChapterSign) != std::string::npos) {
      FailAt(lineNumber, "the text holds a byte that marks chapters or verses");
    }

    if (books.empty() || books.back().abbreviation != abbreviation) {
      if (!seen.insert(abbreviation).second) FailAt(lineNumber, abbreviation + " comes twice");
      books.push_back(SourceBook{abbreviation, {}});
    }
    auto& chapters = books.back().chapters;
    // With two chapters read, 3 opens a new one and 2 continues the last; anything else is
    // refused. A new chapter is empty, so its first verse must be 1.
    if (chapter == static_cast<int>(chapters.size()) + 1) {
      chapters.emplace_back();
    } else if (chapter != static_cast<int>(chapters.size())) {
      FailAt(lineNumber, "chapter " + std::to_string(chapter) + " out of order");
    }
    if (verse != static_cast<int>(chapters.back().size()) + 1) {
      FailAt(lineNumber, "verse " + std::to_string(verse) + " out of order");
    }
    chapters.back().push_back(std::move(text));
  }
  return books;
}

const std::array<std::string_view, 66>& KjvBookNames() {
  static const std::array<std::string_view, 66> names = {
      "GENESIS", "EXODUS", "LEVITICUS", "NUMBERS", "DEUTERONOMY", "JOSHUA", "JUDGES", "RUTH",
      "1 SAMUEL", "2 SAMUEL", "1 KINGS", "2 KINGS", "1 CHRONICLES", "2 CHRONICLES", "EZRA",
      "NEHEMIAH", "ESTHER", "JOB", "PSALMS", "PROVERBS", "ECCLESIASTES", "SONG OF SOLOMON",
      "ISAIAH", "JEREMIAH", "LAMENTATIONS", "EZEKIEL", "DANIEL", "HOSEA", "JOEL", "AMOS",
      "OBADIAH", "JONAH", "MICAH", "NAHUM", "HABAKKUK", "ZEPHANIAH", "HAGGAI", "ZECHARIAH",
      "MALACHI", "MATTHEW", "MARK", "LUKE", "JOHN", "ACTS", "ROMANS", "1 CORINTHIANS",
      "2 CORINTHIANS", "GALATIANS", "EPHESIANS", "PHILIPPIANS", "COLOSSIANS",
      "1 THESSALONIANS", "2 THESSALONIANS", "1 TIMOTHY", "2 TIMOTHY", "TITUS", "PHILEMON",
      "HEBREWS", "JAMES", "1 PETER", "2 PETER", "1 JOHN", "2 JOHN", "3 JOHN", "JUDE",
      "REVELATION"};
  return names;
}

// Returns the reason the names can't be used, or an empty string when they can.
std::string CheckBookNames(const std::vector<std::string>& names) {
  if (names.size() != static_cast<size_t>(kBookCount)) {
    return "there are " + std::to_string(names.size()) + " names, not " +
           std::to_string(kBookCount);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    // The extra character is the blank that BuildTranslation appends to the name in the header.
    if (n.empty() || n.size() + 1 > kMaxBookName) return "\"" + n + "\" does not fit the header";
    if (n.find_first_of(":-*") != std::string::npos || n.back() == ' ' ||
        core::Upper(n) != n) {
      return "\"" + n + "\" is not a name callers can type";
    }
    // A caller's text matches the first name (with its blank) that begins it.
    for (size_t j = i + 1; j < names.size(); ++j) {
      // An earlier "JOHN" would hide a later "JOHN MARK" or a second "JOHN", but not "JOHNS",
      // since the blanks are compared too. A longer name may stand before a shorter one.
      if ((names[j] + " ").starts_with(n + " ")) {
        return "\"" + n + "\" hides the later book \"" + names[j] + "\"";
      }
    }
  }
  return {};
}

// Books and names are paired by position, and newFileBefore holds book numbers counted from 1.
BuiltTranslation BuildTranslation(const std::vector<SourceBook>& books,
                                  const std::vector<std::string>& names,
                                  const std::vector<int>& newFileBefore) {
  if (std::string why = CheckBookNames(names); !why.empty()) Fail(why);
  if (books.size() != static_cast<size_t>(kBookCount)) {
    Fail("the list holds " + std::to_string(books.size()) + " books, not " +
         std::to_string(kBookCount));
  }
  BuiltTranslation built;
  built.textFiles.emplace_back();
  std::vector<std::string> records;
  for (int b = 1; b <= kBookCount; ++b) {
    const SourceBook& book = books[static_cast<size_t>(b - 1)];
    // A break is ignored while the current file is still empty, so listing book 1 creates no empty
    // text file.
    if (std::find(newFileBefore.begin(), newFileBefore.end(), b) != newFileBefore.end() &&
        !built.textFiles.back().empty()) {
      built.textFiles.emplace_back();
    }
    if (built.textFiles.size() > 255) Fail("more than 255 text files");
    int chapters = static_cast<int>(book.chapters.size());
    if (chapters > 255) Fail(book.abbreviation + " has more than 255 chapters");

    // The writer keeps a reference to the last string in textFiles, so a new file must be added
    // before it is made; growing the vector later could move the string.
    BlockWriter writer(built.textFiles.back());
    int firstBlock = writer.blockIndex();
    std::vector<ChapterSlot> slots;
    for (const auto& verses : book.chapters) {
      if (verses.size() > 255) Fail(book.abbreviation + " has a chapter of more than 255 verses");
      slots.push_back({writer.ChapterMark(), static_cast<int>(verses.size())});
      for (size_t v = 0; v < verses.size(); ++v) writer.Verse(static_cast<int>(v) + 1, verses[v]);
    }
    // Filling up the last block makes the next book start on a block boundary, which blockIndex
    // relies on when it divides the file size.
    if (!writer.empty()) writer.Finish();
    if (writer.blockIndex() > kMaxInt16) Fail("a text file holds more blocks than the index can name");

    // The header, then the chapter records the reading rule needs; where the rule
    // gives two chapters one slot the earlier keeps it and the reader counts marks
    // for the later.
    long header = static_cast<long>(records.size()) + 1;
    // Becomes the distance from the header to the furthest chapter record. With 10 records so far
    // the header is 11; if the furthest chapter record is 14, three are needed and the next header
    // is 15.
    long chapterRecords = 0;
    for (int c = 1; c <= chapters; ++c) {
      chapterRecords = std::max(chapterRecords, ChapterRecordNumber(header, c) - header);
    }
    if (header + chapterRecords + 1 > kMaxInt16) Fail("the index grows too long");
    BookHeader h;
    h.SetName(names[static_cast<size_t>(b - 1)] + " ");
    h.SetNextHeader(static_cast<int>(header + chapterRecords + 1));
    h.SetFirstBlock(firstBlock);
    // One past the book's last block: a book that fills blocks 0 to 2 has end block 3.
    h.SetEndBlock(writer.blockIndex());
    h.SetChapterCount(chapters);
    // Counted from 1, matching the number WriteTranslation puts in the file's name.
    h.SetTextFileNumber(static_cast<int>(built.textFiles.size()));
    records.push_back(h.bytes());
    std::vector<ChapterRecord> chapterRecordList(static_cast<size_t>(chapterRecords));
    std::set<std::pair<long, int>> taken;
    for (int c = 1; c <= chapters; ++c) {
      long r = ChapterRecordNumber(header, c);
      if (!taken.insert({r, ChapterSlotIndex(c)}).second) continue;
      // Record numbers count from 1 and the list from 0, so the record right after the header is
      // element 0.
      chapterRecordList[static_cast<size_t>(r - header - 1)].SetSlot(
          ChapterSlotIndex(c), slots[static_cast<size_t>(c - 1)]);
    }
    for (const auto& r : chapterRecordList) records.push_back(r.bytes());
  }
  for (const auto& r : records) built.index += r;
  return built;
}

// The directory is joined to the code as it stands, so it must bring its own closing separator.
void WriteTranslation(const BuiltTranslation& built, platform::DosFiles& files,
                      std::string_view directory, std::string_view code) {
  // Holds pointers into built rather than copies of the texts. The index is entry 0, so text file
  // n is entry n and shares its number with its temporary copy.
  std::vector<std::pair<std::string, const std::string*>> out;
  out.emplace_back(std::string(directory) + std::string(code) + ".IDX", &built.index);
  for (size_t n = 0; n < built.textFiles.size(); ++n) {
    out.emplace_back(std::string(directory) + std::string(code) + std::to_string(n + 1) + ".RND",
                     &built.textFiles[n]);
  }
  // A DOS name has no room for a second extension: the new copies are <code>n.$$$.
  auto temporary = [&](size_t i) {
    return std::string(directory) + std::string(code) + (i == 0 ? "" : std::to_string(i)) + ".$$$";
  };
  // All new copies are written and closed before the first replacement, so an exception while
  // writing leaves the files under the final names as they were.
  for (size_t i = 0; i < out.size(); ++i) {
    platform::TextWriter w(files, temporary(i), platform::TextWriter::kOutput);
    w.Print(*out[i].second);
    w.Close();
  }
  for (size_t i = 0; i < out.size(); ++i) platform::ReplaceFile(files, temporary(i), out[i].first);
}

}  // namespace scripture
