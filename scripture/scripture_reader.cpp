#include "scripture/scripture_reader.h"

#include <algorithm>
#include <utility>

#include "core/base/board_error.h"
#include "core/base/numbers.h"

namespace scripture {

ScriptureFiles::ScriptureFiles(const platform::DosFiles& f, std::string dir, LineWriter send)
    : files(f), directory(std::move(dir)), sendLine(std::move(send)) {}

namespace {

constexpr size_t npos = std::string_view::npos;

// A number of a reference, read as the board reads numbers and rounded to a whole
// one; kept in a range where no chapter or verse lies so that rounding is safe.
int ReferenceNumber(std::string_view text) {
  double v = std::clamp(core::Val(text), -1e6, 1e6);
  return static_cast<int>(core::RoundHalfEven(v));
}

std::string AfterFirst(std::string_view text, char c) {
  size_t at = text.find(c);
  return at == npos ? std::string() : std::string(text.substr(at + 1));
}

const BookEntry& Book(const ScriptureFiles& sf, int book, Where where) {
  if (book < 1 || book > kBookCount) {
    throw core::BoardError(core::kSubscriptOutOfRange, "book " + core::Bare(book), where);
  }
  return sf.table.books[static_cast<size_t>(book)];
}

// How a block reads for the chapter count: does it hold a chapter mark.
bool HoldsChapterMark(std::string_view run, long i) {
  return TextBlock(run.substr(static_cast<size_t>(i) * kBlockLength, kBlockLength))
      .HoldsChapterMark();
}

// The chapter's slot found from the text alone: its block is the one holding the
// chapter's mark counted from the book's first block, its verse count the verse
// marks up to the next chapter mark or the book's end.
std::optional<ChapterSlot> CountChapter(const ScriptureFiles& sf, const BookHeader& header,
                                        int chapter, Where where) {
  long first = header.firstBlock();
  long blocks = header.endBlock() - first;
  if (first < 0 || blocks <= 0) return std::nullopt;
  std::string run = sf.text->GetRun(first + 1, blocks, where);
  int seen = 0;
  long at = 0;
  for (; at < blocks; ++at) {
    if (HoldsChapterMark(run, at) && ++seen == chapter) break;
  }
  if (at == blocks) return std::nullopt;
  ChapterSlot slot{static_cast<int>(first + at), 0};
  size_t pos = static_cast<size_t>(at) * kBlockLength;
  TextBlock markBlock(std::string_view(run).substr(pos, kBlockLength));
  pos += markBlock.ChapterMark() + 1;
  std::string_view text(run);
  while ((pos = text.find(kVerseMarker, pos)) != npos) {
    if (pos + 1 < text.size() && text[pos + 1] == kChapterSign) break;
    ++slot.verseCount;
    ++pos;
  }
  return slot;
}

// The slot the index gives for the chapter, or the one counted from the text when the
// index's block does not hold this chapter's mark (two chapters may share a slot).
std::optional<ChapterSlot> CheckedSlot(ScriptureFiles& sf, const BookEntry& entry,
                                       int chapter, Where where) {
  const BookHeader& header = entry.header;
  ChapterRecord record(sf.index->Get(ChapterRecordNumber(entry.headerRecord, chapter), where));
  ChapterSlot slot = record.slot(ChapterSlotIndex(chapter));
  OpenTextFile(sf, header.textFileNumber(), where);
  long first = header.firstBlock();
  if (first >= 0 && slot.block >= first && slot.block < header.endBlock()) {
    long blocks = slot.block - first + 1;
    std::string run = sf.text->GetRun(first + 1, blocks, where);
    int marks = 0;
    for (long i = 0; i < blocks; ++i) marks += HoldsChapterMark(run, i) ? 1 : 0;
    if (marks == chapter && HoldsChapterMark(run, blocks - 1)) return slot;
  }
  return CountChapter(sf, header, chapter, where);
}

// Hands a piece of verse text to the sink: trailing blanks dropped, one blank added.
// Blank padding between a verse's end and the next block is no piece at all.
void Deliver(const VerseSink& sink, std::string_view piece) {
  std::string text = core::RightTrim(piece);
  if (!text.empty()) sink.piece(text + " ");
}

}  // namespace

void LoadBookTable(ScriptureFiles& sf, std::string_view code, Where where) {
  CloseTextFile(sf);
  sf.index.reset();
  sf.table = BookTable{};
  std::string name = IndexFileName(sf.directory, code);
  sf.index = std::make_unique<ReadOnlyRecords>(sf.files, name, kIndexRecordLength, where);
  BookTable table;
  table.code = std::string(code);
  long records = sf.index->RecordCount(where);
  long record = 1;
  for (int b = 1; b <= kBookCount; ++b) {
    if (record < 1 || record > records) {
      throw core::BoardError(core::kInputPastEnd,
                             name + ": book " + core::Bare(b) + " has no header", where);
    }
    BookHeader header(sf.index->Get(record, where));
    if (!header.HasName()) {
      throw core::BoardError(core::kBadRecordNumber,
                             name + ": record " + core::Bare(record) + " is no book header", where);
    }
    table.books[static_cast<size_t>(b)] = BookEntry{header.name(), record, header};
    record = header.nextHeader();
  }
  sf.table = std::move(table);
}

namespace {

// The book whose name begins `text` and the length of the name as typed (with its
// blank). A name that ends in "S" is also known without it ("PSALM 23" for
// "PSALMS 23"), when no name matches as it stands.
std::pair<int, size_t> FindBook(const ScriptureFiles& sf, std::string_view text) {
  for (int b = 1; b <= kBookCount; ++b) {
    const std::string& name = sf.table.books[static_cast<size_t>(b)].name;
    if (!name.empty() && text.starts_with(name)) return {b, name.size()};
  }
  constexpr size_t kShortestPlural = 5;  // "AMOS " stays whole
  for (int b = 1; b <= kBookCount; ++b) {
    const std::string& name = sf.table.books[static_cast<size_t>(b)].name;
    if (name.size() <= kShortestPlural || name[name.size() - 2] != 'S') continue;
    const std::string singular = name.substr(0, name.size() - 2) + " ";
    if (text.starts_with(singular)) return {b, singular.size()};
  }
  return {0, 0};
}

}  // namespace

int MatchBook(ScriptureFiles& sf, std::string_view typed) {
  const int book = FindBook(sf, core::RightTrim(typed) + " ").first;
  if (book == 0) sf.sendLine(BookSpellingLine(typed));
  return book;
}

std::optional<Reference> LookupReference(ScriptureFiles& sf, std::string_view reference, Where where) {
  Reference ref;
  ref.book = MatchBook(sf, reference);
  if (ref.book == 0) return std::nullopt;
  const BookEntry& entry = Book(sf, ref.book, where);
  if (reference.find('-') != npos) ref.lastVerse = ReferenceNumber(AfterFirst(reference, '-'));
  // The chapter is read from the final blank of the name as typed on.
  const size_t typedName = FindBook(sf, core::RightTrim(reference) + " ").second;
  ref.chapter = ReferenceNumber(core::Mid(reference, typedName));
  // Without a ":" there is no verse, also for names that begin with a number
  // ("1 JOHN 3" asks for the verse count like "JOHN 3").
  ref.firstVerse = reference.find(':') != npos ? ReferenceNumber(AfterFirst(reference, ':')) : 0;
  int chapters = entry.header.chapterCount();
  if (ref.chapter < 1 || ref.chapter > chapters) {
    sf.sendLine(ChapterCountLine(chapters, entry.name));
    return std::nullopt;
  }
  std::optional<ChapterSlot> slot = CheckedSlot(sf, entry, ref.chapter, where);
  if (!slot) {
    sf.sendLine(VerseNotFoundLine(entry.name, ref.chapter, ref.firstVerse));
    return std::nullopt;
  }
  ref.slot = *slot;
  int verses = slot->verseCount;
  if (ref.firstVerse < 1 || ref.firstVerse > verses || (ref.lastVerse && *ref.lastVerse > verses)) {
    sf.sendLine(VerseCountLine(verses, entry.name, ref.chapter));
    return std::nullopt;
  }
  return ref;
}

bool ReadVerses(ScriptureFiles& sf, const Reference& ref, const VerseSink& sink, Where where) {
  OpenTextFile(sf, Book(sf, ref.book, where).header.textFileNumber(), where);
  std::string block = ReadBlock(sf, ref.slot.block, where);
  size_t mark = TextBlock(block).ChapterMark();
  TextPosition start{ref.slot.block, mark == npos ? 0 : mark};
  return ReadVersesFrom(sf, ref, start, sink, where);
}

bool ReadVersesFrom(ScriptureFiles& sf, const Reference& ref, TextPosition start,
                    const VerseSink& sink, Where where) {
  const BookEntry& entry = Book(sf, ref.book, where);
  OpenTextFile(sf, entry.header.textFileNumber(), where);
  const int bookFirst = entry.header.firstBlock();
  const int bookEnd = entry.header.endBlock();
  int last = ref.lastVerse && *ref.lastVerse > ref.firstVerse ? *ref.lastVerse : ref.firstVerse;

  int b = start.block;
  size_t at = start.offset;
  std::string bytes = ReadBlock(sf, b, where);
  bool startMark = true;  // a chapter mark where the scan starts is this chapter's
  for (int wanted = ref.firstVerse; wanted <= last; ++wanted) {
    // Find the wanted verse's marker; the chapter ends at the next chapter mark, and
    // the book at its last block.
    bool found = false;
    while (!found && b >= bookFirst && b < bookEnd) {
      TextBlock tb(bytes);
      size_t m = tb.NextMarker(at);
      if (m == npos) {
        if (++b < bookEnd) bytes = ReadBlock(sf, b, where);
        at = 0;
        continue;
      }
      int number = tb.MarkNumber(m);
      bool chapterMark = m + 1 < bytes.size() && bytes[m + 1] == kChapterSign;
      if (chapterMark && !(startMark && b == start.block && m == start.offset)) break;
      found = !chapterMark && number == wanted;
      at = found ? m : m + 1;
    }
    startMark = false;
    if (!found) {
      if (sink.end) sink.end();
      sf.sendLine(VerseNotFoundLine(entry.name, ref.chapter, wanted));
      return false;
    }
    // The text runs from after the marker to the next marker, across blocks if need be.
    size_t next = TextBlock(bytes).NextMarker(at + 1);
    Deliver(sink, std::string_view(bytes).substr(at + 1, next == npos ? npos : next - at - 1));
    while (next == npos && ++b < bookEnd) {
      bytes = ReadBlock(sf, b, where);
      next = TextBlock(bytes).NextMarker(0);
      Deliver(sink, std::string_view(bytes).substr(0, next));
    }
    if (sink.verseEnd) sink.verseEnd();
    at = next == npos ? 0 : next;
  }
  if (sink.end) sink.end();
  return true;
}

void OpenTextFile(ScriptureFiles& sf, int fileNumber, Where where) {
  if (sf.text && sf.textFileNumber == fileNumber) return;
  CloseTextFile(sf);
  sf.text = std::make_unique<ReadOnlyRecords>(
      sf.files, TextFileName(sf.directory, sf.table.code, fileNumber), kBlockLength, where);
  sf.textFileNumber = fileNumber;
}

void CloseTextFile(ScriptureFiles& sf) {
  sf.text.reset();
  sf.textFileNumber = -1;
}

std::string ReadBlock(const ScriptureFiles& sf, int block, Where where) {
  if (!sf.text) throw core::BoardError(core::kBadFileNumber, "no scripture text file is open", where);
  return sf.text->Get(static_cast<long>(block) + 1, where);
}

std::vector<std::string> BookList(const BookTable& table) {
  std::vector<std::string> names;
  for (int b = 1; b <= kBookCount; ++b) names.push_back(table.books[static_cast<size_t>(b)].name);
  return names;
}

std::vector<std::string> BookListLines(const BookTable& table, size_t column, size_t gap, size_t longest,
                                       size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& name : BookList(table)) {
    std::string entry = core::PadRight(name, std::max(column, name.size())) + std::string(gap, ' ');
    if (!line.empty() && core::RightTrim(line + entry).size() > width) {
      lines.push_back(core::RightTrim(line));
      line.clear();
    }
    line += entry;
    if (line.size() > longest) {
      lines.push_back(core::RightTrim(line));
      line.clear();
    }
  }
  lines.push_back(core::RightTrim(line));
  return lines;
}

std::string BookSpellingLine(std::string_view typed) {
  return "Check book spelling -->" + core::RightTrim(typed) + " ";
}

std::string ChapterCountLine(int chapterCount, std::string_view bookName) {
  return core::Signed(chapterCount) + " Chapters in " + std::string(bookName);
}

std::string VerseCountLine(int verseCount, std::string_view bookName, int chapter) {
  return core::Signed(verseCount) + " verses in " + std::string(bookName) + "chapter" +
         core::Signed(chapter);
}

std::string VerseNotFoundLine(std::string_view bookName, int chapter, int verse) {
  return std::string(bookName) + core::Bare(chapter) + ":" + core::Bare(verse) + " not found";
}

}  // namespace scripture
