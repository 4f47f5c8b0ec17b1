#include "scripture/word_search.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/board_error.h"
#include "core/numbers.h"

namespace scripture {
namespace {

constexpr size_t npos = std::string_view::npos;

// memmem, which compares many bytes a step, where string_view's find takes one.
size_t Find(std::string_view in, std::string_view what, size_t from) {
  if (from > in.size()) return npos;
  const void* at = ::memmem(in.data() + from, in.size() - from, what.data(), what.size());
  return at ? static_cast<size_t>(static_cast<const char*>(at) - in.data()) : npos;
}

}  // namespace

// The search looks for the word upper-cased in the upper-cased block. Looking for it
// as typed first and upper-cased only when that fails would report a verse with the
// typed form and skip the verses before it in the block that hold another case, so
// one comparison finds the earliest match of either form.
WordSearchResult SearchWord(ScriptureFiles& sf, std::string_view word, int firstBook,
                            int lastBook, const WordSearchSteps& steps) {
  if (lastBook < firstBook) std::swap(firstBook, lastBook);
  if (firstBook < 1 || lastBook > kBookCount) {
    throw core::BoardError(core::kSubscriptOutOfRange,
                           "books " + core::Bare(firstBook) + " to " + core::Bare(lastBook));
  }
  CloseTextFile(sf);
  WordSearchResult result;
  if (word.empty()) return result;
  const std::string wanted = core::Upper(word);

  for (int b = firstBook; b <= lastBook; ++b) {
    if (steps.bookBegins) steps.bookBegins(b);
    const BookHeader& header = sf.table.books[static_cast<size_t>(b)].header;
    OpenTextFile(sf, header.textFileNumber());
    const long first = header.firstBlock();
    const long count = header.endBlock() - first;
    if (first < 0 || count <= 0) continue;
    // The book's blocks in one read; a block past the file's end reads as zero bytes.
    std::string run = sf.text->GetRun(first + 1, count);
    core::UpperInPlace(run.data(), run.size());  // the marker and the digits stay as they are
    const std::string_view text(run);

    int chapters = 0;
    size_t reported = npos;  // the marker of the verse reported last
    for (long i = 0; i < count; ++i) {
      if (steps.stop && steps.stop()) {
        result.stopped = true;
        return result;
      }
      const size_t base = static_cast<size_t>(i) * kBlockLength;
      const std::string_view block = text.substr(base, kBlockLength);
      const size_t chapterMark = TextBlock(block).ChapterMark();
      if (chapterMark != npos) ++chapters;

      size_t from = 0;
      while (from < block.size()) {
        const size_t p = Find(block, wanted, from);
        if (p == npos) break;
        // The verse is the one whose marker last precedes the match, in this block
        // or an earlier one of the book.
        const size_t at = base + p;
        const size_t marker = at == 0 ? npos : text.rfind(kVerseMarker, at - 1);
        size_t markerBlock = marker != npos ? marker / kBlockLength : static_cast<size_t>(i);
        // A verse that runs on into this block may have been reported from the last.
        if (marker == npos || marker != reported) {
          reported = marker;
          VerseFound v;
          v.book = b;
          // A match before the block's chapter mark is the tail of the chapter before.
          v.chapter = chapterMark != npos && chapterMark + 1 > p ? chapters - 1 : chapters;
          if (marker != npos) {
            const size_t offset = marker % kBlockLength;
            v.verse = TextBlock(text.substr(markerBlock * kBlockLength, kBlockLength)).MarkNumber(offset);
            v.marker = TextPosition{static_cast<int>(first + static_cast<long>(markerBlock)), offset};
          } else {
            v.marker = TextPosition{static_cast<int>(first), 0};
          }
          ++result.found;
          if (steps.found) steps.found(v);
        }
        // Go on with the verse after the one reported: after its marker when it began
        // in this block, else from this block's first marker.
        const size_t next = markerBlock == static_cast<size_t>(i) && marker != npos
                                ? block.find(kVerseMarker, marker - base + 1)
                                : block.find(kVerseMarker);
        if (next == npos) break;
        from = std::max(next, p + 1);  // a word that begins with a marker still moves on
      }
    }
  }
  return result;
}

}  // namespace scripture
