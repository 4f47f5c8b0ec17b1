// Reading a translation: the book table, book names, references and verse text.
// The index stays open with the table; at most one text file is open at a time.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scripture/read_only_records.h"
#include "scripture/scripture_files.h"

namespace platform {
class DosFiles;
}  // namespace platform

namespace scripture {

// Each reading operation takes its caller's place, so that a file that cannot be read
// is logged at the reading module's own line.
using Where = std::source_location;

// Writes one line to the caller (the reading module's SendLine).
using LineWriter = std::function<void(const std::string&)>;

// Receives verse text piece by piece; each piece ends in exactly one blank. `end`
// is told when the text is complete.
struct VerseSink {
  std::function<void(const std::string&)> piece;
  std::function<void()> end;
  // Told after the last piece of each verse (the editor ends a paragraph there).
  std::function<void()> verseEnd = nullptr;
};

struct BookEntry {
  std::string name;       // with its final blank
  long headerRecord = 0;  // record of the book's header in the index
  BookHeader header;
};

// Books 1..66 (element 0 unused) of the translation `code`.
struct BookTable {
  std::string code;
  std::array<BookEntry, kBookCount + 1> books{};
};

// The open files of one reading module.
struct ScriptureFiles {
  ScriptureFiles(const platform::DosFiles& files, std::string directory, LineWriter sendLine);

  const platform::DosFiles& files;
  std::string directory;  // systemText(10): a prefix ending in a backslash, or empty
  LineWriter sendLine;
  BookTable table;
  std::unique_ptr<ReadOnlyRecords> index;
  std::unique_ptr<ReadOnlyRecords> text;
  int textFileNumber = -1;  // the number of the open text file; -1 = none
};

// A checked reference.
struct Reference {
  int book = 0;
  int chapter = 0;
  int firstVerse = 0;
  std::optional<int> lastVerse;  // present when the reference holds a "-"
  ChapterSlot slot;              // where the chapter is, checked against the text
};

// Where a scan for verses starts: a block, and an offset in it.
struct TextPosition {
  int block = 0;
  size_t offset = 0;
};

// Opens the translation's index (closing any open one) and walks its 66 headers.
// An index that is missing or broken throws BoardError.
void LoadBookTable(ScriptureFiles& sf, std::string_view code, Where where = Where::current());

// The book (1..66) whose name begins the typed text, trailing blanks removed and one
// added (a name that ends in "S" also without it: "PSALM" for "PSALMS"); 0 after
// writing "Check book spelling -->" and the text.
int MatchBook(ScriptureFiles& sf, std::string_view typed);

// Checks a reference (the caller's line in capitals). A refusal has been written to
// the caller when the answer is empty.
std::optional<Reference> LookupReference(ScriptureFiles& sf, std::string_view reference,
                                         Where where = Where::current());

// Hands the verses `firstVerse` .. `lastVerse` (or the first alone) of the checked
// reference to the sink, starting at the chapter mark of `slot`'s block, then tells
// the sink the text is complete. A verse missing from the chapter ends the text
// there: the caller has been told the reference was not found, and the answer is
// false.
bool ReadVerses(ScriptureFiles& sf, const Reference& ref, const VerseSink& sink,
                Where where = Where::current());
// The same, scanning from `start` instead (the marker of a verse a search found).
bool ReadVersesFrom(ScriptureFiles& sf, const Reference& ref, TextPosition start,
                    const VerseSink& sink, Where where = Where::current());

// Opens the text file `fileNumber` unless it is the one open.
void OpenTextFile(ScriptureFiles& sf, int fileNumber, Where where = Where::current());
void CloseTextFile(ScriptureFiles& sf);
// Block `k` (from 0) of the open text file; blocks outside the file are zero bytes.
std::string ReadBlock(const ScriptureFiles& sf, int block, Where where = Where::current());

// The names of books 1..66 in order, each with its final blank.
std::vector<std::string> BookList(const BookTable& table);
// The book list as lines of the caller's screen: each book's entry is its name
// padded with blanks to `column` characters and followed by `gap` blanks; a line
// longer than `longest` ends there, and an entry that would take the line past
// `width` begins the next one, so a name is never broken. Trailing blanks are
// removed; the last line is what is left at the end (it may be empty).
std::vector<std::string> BookListLines(const BookTable& table, size_t column, size_t gap, size_t longest,
                                       size_t width);

// The lines of refusal, as the caller sees them.
std::string BookSpellingLine(std::string_view typed);
std::string ChapterCountLine(int chapterCount, std::string_view bookName);
std::string VerseCountLine(int verseCount, std::string_view bookName, int chapter);
std::string VerseNotFoundLine(std::string_view bookName, int chapter, int verse);

}  // namespace scripture
