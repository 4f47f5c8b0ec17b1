#include "scripture/word_search.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/base/board_error.h"
#include "core/base/numbers.h"

namespace scripture {
namespace {

constexpr size_t npos = std::string_view::npos;

// memmem, which compares many bytes a step, where string_view's find takes one.
size_t Find(std::string_view in, std::string_view what, size_t from) {
  if (from > in.size()) return npos;
  const void* at = ::memmem(in.data() + from, in.size() - from, what.data(), what.size());
  return at ? static_cast<size_t>(static_cast<const char*>(at) - in.data()) : npos;
}

// Where the verse's text begins: after its marker and its number. The number is no
// text (digits typed find digits in the text, never a verse number); the blank after
// it stays, so a word typed with a leading blank still finds a verse's first word.
size_t VerseTextStart(std::string_view run, size_t marker, size_t end) {
  size_t at = marker + 1;
  while (at < end && run[at] == ' ') ++at;
  while (at < end && run[at] >= '0' && run[at] <= '9') ++at;
  return at;
}

// The verse's text as a caller is shown it, upper-cased: the pieces between its
// marker and the next one, each without the blanks that pad a block and joined by
// one blank, so a phrase that runs on into the next block is found as it reads.
void VerseText(std::string_view run, size_t marker, size_t end, std::string& into) {
  into.clear();
  size_t at = VerseTextStart(run, marker, end);
  while (at < end) {
    const size_t blockEnd = std::min(end, (at / kBlockLength + 1) * kBlockLength);
    std::string_view piece = run.substr(at, blockEnd - at);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    into += piece;
    into += ' ';
    at = blockEnd;
  }
}

// Looks through one book's verses for the word. A verse within one block is its bytes
// there, without the padding after it: those are searched in place, from the next
// match in the book on (one pass over the book, as a search of whole blocks); only a
// verse that runs on into the next block is put together first.
class VerseMatcher {
 public:
  VerseMatcher(std::string_view run, std::string_view wanted) : run_(run), wanted_(wanted) {}

  bool Holds(size_t marker, size_t end) {
    const size_t start = VerseTextStart(run_, marker, end);
    const bool oneBlock = start >= end || start / kBlockLength == (end - 1) / kBlockLength;
    // The text as shown ends in one blank: a word that ends in one needs it there.
    if (oneBlock && wanted_.back() != ' ') {
      size_t textEnd = end;
      while (textEnd > start && run_[textEnd - 1] == ' ') --textEnd;
      if (hit_ != npos && hit_ < start) hit_ = Find(run_, wanted_, start);
      return hit_ != npos && hit_ + wanted_.size() <= textEnd;
    }
    VerseText(run_, marker, end, buffer_);
    return Find(buffer_, wanted_, 0) != npos;
  }

 private:
  std::string_view run_;
  std::string_view wanted_;
  size_t hit_ = 0;  // the next match at or after the verses looked at; npos: none left
  std::string buffer_;
};

}  // namespace

// The search compares the word upper-cased with the upper-cased text, so one
// comparison finds the word in whatever case it stands.
WordSearchResult SearchWord(ScriptureFiles& sf, std::string_view word, int firstBook,
                            int lastBook, const WordSearchSteps& steps, Where where) {
  if (lastBook < firstBook) std::swap(firstBook, lastBook);
  if (firstBook < 1 || lastBook > kBookCount) {
    throw core::BoardError(core::kSubscriptOutOfRange,
                           "books " + core::Bare(firstBook) + " to " + core::Bare(lastBook), where);
  }
  CloseTextFile(sf);
  WordSearchResult result;
  if (word.empty()) return result;
  const std::string wanted = core::Upper(word);

  for (int b = firstBook; b <= lastBook; ++b) {
    if (steps.bookBegins) steps.bookBegins(b);
    const BookHeader& header = sf.table.books[static_cast<size_t>(b)].header;
    OpenTextFile(sf, header.textFileNumber(), where);
    const long first = header.firstBlock();
    const long count = header.endBlock() - first;
    if (first < 0 || count <= 0) continue;
    // The book's blocks in one read; a block past the file's end reads as zero bytes.
    std::string run = sf.text->GetRun(first + 1, count, where);
    core::UpperInPlace(run.data(), run.size());  // the marker and the digits stay as they are
    const std::string_view text(run);

    int chapters = 0;
    VerseMatcher matcher(text, wanted);
    size_t marker = text.find(kVerseMarker);
    for (long i = 0; i < count; ++i) {
      if (steps.stop && steps.stop()) {
        result.stopped = true;
        return result;
      }
      // The verses whose markers stand in this block, each with all of its text.
      const size_t blockEnd = static_cast<size_t>(i + 1) * kBlockLength;
      for (size_t next; marker != npos && marker < blockEnd; marker = next) {
        next = text.find(kVerseMarker, marker + 1);
        if (marker + 1 < text.size() && text[marker + 1] == kChapterSign) {
          ++chapters;
          continue;
        }
        if (!matcher.Holds(marker, next == npos ? text.size() : next)) continue;
        const size_t markerBlock = marker / kBlockLength;
        const size_t offset = marker % kBlockLength;
        VerseFound v;
        v.book = b;
        v.chapter = chapters;
        v.verse = TextBlock(text.substr(markerBlock * kBlockLength, kBlockLength)).MarkNumber(offset);
        v.marker = TextPosition{static_cast<int>(first + static_cast<long>(markerBlock)), offset};
        ++result.found;
        if (steps.found) steps.found(v);
      }
    }
  }
  return result;
}

}  // namespace scripture
