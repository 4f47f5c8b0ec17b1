// The word search over a range of books: each verse's text is searched as the
// caller reads it (across the ends of blocks, without its verse number), and each
// verse is reported at most once. What a report shows (a reference, the verse, a
// stored entry) is the searching module's business.
#pragma once

#include <functional>
#include <string_view>

#include "scripture/scripture_reader.h"

namespace scripture {

// A verse the search found.
struct VerseFound {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  TextPosition marker;  // the verse's marker: ReadVersesFrom starts there for its text
};

// What the search asks of its module at each step; empty hooks are skipped.
struct WordSearchSteps {
  // Before a book's blocks are read ("Searching - " + its name).
  std::function<void(int book)> bookBegins;
  // Before the verses that begin in each block are searched; true stops the search
  // (the abort key).
  std::function<bool()> stop;
  // Each verse found, in text order. It may read verses (the text file stays open).
  std::function<void(const VerseFound&)> found;
};

struct WordSearchResult {
  int found = 0;
  bool stopped = false;
};

// Searches books `firstBook` .. `lastBook` (swapped when the last comes first) for
// `word`, without regard to case (ASCII letters, as the board upper-cases). A
// phrase that runs from one verse into the next is not found: each verse stands
// alone. Closes any open text file first and leaves the last one searched open.
WordSearchResult SearchWord(ScriptureFiles& sf, std::string_view word, int firstBook,
                            int lastBook, const WordSearchSteps& steps, Where where = Where::current());

}  // namespace scripture
