/*
 * Runs an interactive Bible session around one main prompt, from which the caller looks up
 * references, searches for words, changes translation or quits to the games menu. The choices
 * share the Seeker's state: the open translation files, the translation's code and the stored
 * verses. A lookup checks the typed reference and streams verse text through a sink into
 * VerseLines; a search walks a range of books and prints, stores or lists its finds through hooks.
 * Stored verses outlast their search and are offered for review before the next main prompt. The
 * book table must be loaded before either, as names and positions come from it.
 */
#include "scripture/seeker.h"

#include <algorithm>

#include "core/base/key_codes.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "scripture/verse_lines.h"
#include "scripture/word_search.h"

namespace scripture {
namespace {

constexpr std::string_view kGamesMenu = "WPLAY.OVL";
constexpr int kLookupMargin = 4;
using core::kBell;

int Width(core::Module& m) { return m.s.terminalWidth() > 0 ? m.s.terminalWidth() : 80; }

const std::string& BookName(Seeker& k, int book) {
  return k.sf.table.books[static_cast<size_t>(book)].name;
}

// Single keys, upper-cased, until one of `accepted` comes; others are not echoed.
std::string AcceptKey(core::Module& m, std::string_view accepted) {
  for (;;) {
    const std::string key = core::Upper(core::GetKey(m));
    if (key.size() == 1 && accepted.find(key[0]) != std::string_view::npos) return key;
  }
}

std::string ReadLine(core::Module& m, std::string_view prompt) {
  core::Prompt(m, prompt);
  return core::LineInput(m);
}

VerseLines LookupLines(Seeker& k, std::string line) {
  return VerseLines{Width(k.m), kLookupMargin, std::move(line),
                    [&m = k.m](const std::string& l) { core::Send(m, l); }};
}

// The sink's functions hold `lines` by reference, so the VerseLines must outlive the read.
// `verseEnd` stays null, so nothing separates the verses of a range.
VerseSink SinkInto(VerseLines& lines) {
  return VerseSink{[&lines](const std::string& p) { AddVersePiece(lines, p); },
                   [&lines] { EndVerseLines(lines); }};
}

// A book for the search, asked until one matches; 0 when the caller answers Enter.
int AskBook(Seeker& k, std::string_view prompt) {
  // MatchBook has already told the caller about the spelling when it returns 0, so the loop simply
  // asks again.
  for (;;) {
    const std::string answer = core::Upper(ReadLine(k.m, prompt));
    if (answer.empty()) return 0;
    if (answer == "?") {
      SendBookList(k);
      continue;
    }
    if (int book = MatchBook(k.sf, answer)) return book;
  }
}

// Once the list holds kStoredVerseLimit entries, further ones are dropped while the search goes
// on. `toldFull` belongs to the caller, which limits the notice to once per search.
void AddStored(Seeker& k, StoredVerse entry, bool& toldFull) {
  if (k.stored.size() < kStoredVerseLimit) {
    k.stored.push_back(std::move(entry));
  } else if (!toldFull) {
    toldFull = true;
    core::Send(k.m, "");
    core::Send(k.m, "Memory is full - no more verses can be stored");
  }
}

void SendElapsed(core::Module& m, double start, int found) {
  const long seconds = core::ElapsedSeconds(start, m.clock.Timer());
  core::Send(m, "");
  core::Send(m, " Done searching in" + core::Signed(seconds) + " seconds, with" + core::Signed(found) +
                    " references found" + std::string(1, kBell));
}

}  // namespace

Seeker::Seeker(core::Module& mod)
    : m(mod), sf(mod.files, core::ScriptureDirectory(mod.s), [&mod](const std::string& l) { core::Send(mod, l); }) {}

core::ModuleInfo SeekerInfo() { return core::ModuleInfo{"SEEKER", "SEEKER - Bible Search Error"}; }

void RunSeeker(core::Module& m) {
  core::Send(m, "Welcome to SEEKER online Bible Search & Referance program  (vs. 5.4)");
  core::Send(m, "");
  core::Send(m,
             "This program will allow you to get Bible Referances as well as search for words, phrases, "
             "partial words or phrases.  Remember, it will find referances or words from partial words, "
             "so you need not know how the entire word is spelt!");
  Seeker k(m);
  LoadBookTable(k.sf, k.translation);
  // The loop has no exit condition; quitting goes through HandOver in MainPrompt.
  for (;;) MainPrompt(k);
}

void MainPrompt(Seeker& k) {
  core::Module& m = k.m;
  if (k.tableJustOpened) core::Send(m, "");
  k.tableJustOpened = false;
  if (!k.stored.empty()) ReviewStoredVerses(k);
  core::Send(m, "");
  core::Prompt(m, k.translation + " SEEKER - (R)eference, (S)earch, (T)ranslation ");
  // Enter counts as quitting: "\r" and "Q" both fall through to the last branch.
  const std::string key = AcceptKey(m, "RSTQ\r");
  if (key == "R") {
    core::Send(m, "Reference");
    ReferenceLookup(k);
  } else if (key == "S") {
    core::Send(m, "Search");
    WordSearch(k);
  } else if (key == "T") {
    core::Send(m, "Translation");
    ChooseTranslation(k);
  } else {
    core::Send(m, "Quit");
    core::HandOver(m, kGamesMenu);
  }
}

// Only the KJV comes with the board; a translation whose index is not there is said
// so, and the one in use stays open.
void ChooseTranslation(Seeker& k) {
  core::Module& m = k.m;
  core::Send(m, "Current translation is " + k.translation);
  std::string choice = core::Upper(ReadLine(m, "Enter your preference (KJV-NAS-NIV-RSV-NKJ) "));
  // An answer other than these four, an empty line or a typing slip included, selects the default.
  if (choice != "NAS" && choice != "NIV" && choice != "RSV" && choice != "NKJ") {
    choice = std::string(kDefaultTranslation);
  }
  // This test must precede LoadBookTable, which closes the open index and empties the table before
  // it opens the new one.
  if (!m.files.Exists(IndexFileName(k.sf.directory, choice))) {
    core::Send(m, "Translation not available");
    return;
  }
  LoadBookTable(k.sf, choice);
  // Set after the load, so the code does not change when loading throws.
  k.translation = choice;
  k.tableJustOpened = true;
}

void SendBookList(Seeker& k) {
  // Both values are clamped before the cast, since a negative int would become a huge size_t. On
  // an 80-column screen a line ends once it is longer than 72 characters, and an entry that would
  // carry it past 80 starts the next.
  const size_t width = static_cast<size_t>(std::max(1, Width(k.m)));
  const size_t longest = static_cast<size_t>(std::max(0, Width(k.m) - 8));
  for (const std::string& line : BookListLines(k.sf.table, 0, 3, longest, width)) core::Send(k.m, line);
}

void ReferenceLookup(Seeker& k) {
  core::Module& m = k.m;
  for (;;) {
    // Closing at the top of each round means no text file stays open while the caller types.
    CloseTextFile(k.sf);
    core::Send(m, "");
    const std::string reference = core::Upper(ReadLine(m, "Enter reference (? for Book list) "));
    if (reference.empty()) return;
    if (reference == "?") {
      SendBookList(k);
      continue;
    }
    const std::optional<Reference> ref = LookupReference(k.sf, reference);
    // LookupReference has already sent the reason for the refusal.
    if (!ref) continue;
    std::string start;
    if (ref->lastVerse) {
      // A range: the reference on a line of its own, then the verses as one text.
      core::Send(m, core::RightTrim(reference));
    } else {
      // "JOHN 3:16" leaves "JOHN 3:", and the verse text completes it, because a piece begins
      // right after the verse marker and so opens with the verse's own number. A reference without
      // ":" does not get this far: its verse reads as 0, which LookupReference refuses.
      start = reference.substr(0, reference.find(':') + 1);
    }
    VerseLines lines = LookupLines(k, start);
    ReadVerses(k.sf, *ref, SinkInto(lines));
  }
}

// The search's hooks: "Searching - " before each book, the key poll armed before each
// block (the next line written takes a waiting key), and each verse found reported as
// the mode asks.
void WordSearch(Seeker& k) {
  core::Module& m = k.m;
  std::string word;
  int first = 0;
  int last = 0;
  // Enter at the first book goes back to the word; Enter at the last book goes back to the first
  // book and keeps the word. An empty word leaves the search.
  while (first == 0 || last == 0) {
    if (first == 0) {
      word = ReadLine(m, "Enter the word or phrase you wish to look for:  ");
      if (word.empty()) return;
    }
    first = AskBook(k, "Begin search with which book of the Bible  (? for list)  ");
    if (first == 0) continue;
    last = AskBook(k, "Finish the search with which book  (? for list)  ");
  }
  core::Prompt(m, "Search  and (P)rint (S)tore (L)ist references as verses are found?  ");
  enum Mode { kList, kPrint, kStore } mode = kList;
  const std::string key = AcceptKey(m, "LPSQ\r");
  if (key == "L") {
    core::Send(m, "List Refs");
  } else if (key == "P") {
    core::Send(m, "Print Verse");
    mode = kPrint;
  } else if (key == "S") {
    mode = kStore;  // no echo: the empty line below ends the prompt
  } else {
    core::Send(m, "Quit");  // and the search lists
  }

  bool toldFull = false;
  // The search word stands before the verses a search stores, on a line of its own.
  if (mode == kStore) AddStored(k, StoredVerse{"\"" + word + "\"", std::string::npos}, toldFull);

  const double start = m.clock.Timer();
  core::Send(m, "");
  core::Send(m, " - Press A to Abort search - ");
  // The stop hook compares this key with "A", so one left from an earlier prompt must not pass for
  // an abort.
  m.key.clear();
  WordSearchSteps steps;
  steps.bookBegins = [&](int book) {
    core::Send(m, "");
    core::Send(m, "Searching - " + BookName(k, book));
  };
  steps.stop = [&] {
    m.abortCheck = 1;
    return m.key == "A";
  };
  steps.found = [&](const VerseFound& v) {
    const std::string& name = BookName(k, v.book);
    if (mode == kPrint) {
      VerseLines lines = LookupLines(k, name + core::Signed(v.chapter) + ":");
      // The slot can stay empty: this scan starts at the verse's own marker and does not look at
      // it.
      ReadVersesFrom(k.sf, Reference{v.book, v.chapter, v.verse, std::nullopt, {}}, v.marker,
                     SinkInto(lines));
      return;
    }
    if (mode == kStore) {
      // For John 3:16 the text is "KJV JOHN 3:16" and the book part 8, the length of "KJV JOHN";
      // ReviewStoredVerses cuts the text there.
      const std::string book = k.translation + " " + core::RightTrim(name);
      AddStored(k, StoredVerse{book + " " + core::Bare(v.chapter) + ":" + core::Bare(v.verse), book.size()},
                toldFull);
    }
    // List and store mode both come here, so a stored verse is also shown as it is found.
    core::Prompt(m, core::Signed(v.chapter) + ":" + core::Bare(v.verse) + ",");
  };
  const WordSearchResult result = SearchWord(k.sf, word, first, last, steps);
  // Disarms the poll set by the stop hook before more lines are written.
  m.abortCheck = 0;
  if (result.stopped) {
    m.key.clear();
    core::Send(m, "");
    core::Send(m, "** Abort **");
  }
  // An aborted search reports its time and count too.
  SendElapsed(m, start, result.found);
}

// Entries of one book run on one line: the first whole, the others from their chapter.
void ReviewStoredVerses(Seeker& k) {
  core::Module& m = k.m;
  // The search words that head each search's verses are no verses.
  const auto verses = std::count_if(k.stored.begin(), k.stored.end(),
                                    [](const StoredVerse& e) { return e.bookPart != std::string::npos; });
  core::Send(m, "You have " + core::Signed(static_cast<long long>(verses)) + " Verses stored");
  core::Send(m, "");
  core::Prompt(m, "View any of them now? ");
  core::AskYesNo(m);
  if (m.key == "Y") {
    core::Send(m, "Here is what is stored...");
    const StoredVerse* opener = nullptr;
    for (const StoredVerse& entry : k.stored) {
      // The npos test keeps a search word from joining a run. Entries are compared with the run's
      // first one, so "KJV JOHN 3:16" and "KJV JOHN 4:1" print as "KJV JOHN 3:16, 4:1,". The
      // translation is part of the compared text, so the same book in another translation starts a
      // new line.
      const bool sameBook = opener && entry.bookPart != std::string::npos &&
                            entry.bookPart == opener->bookPart &&
                            entry.text.compare(0, entry.bookPart, opener->text, 0, opener->bookPart) == 0;
      if (sameBook) {
        core::Prompt(m, entry.text.substr(entry.bookPart) + ",");
        continue;
      }
      if (opener) core::Send(m, "");
      // This points into the vector, so the list must not change during the loop.
      opener = &entry;
      core::Prompt(m, entry.text + ",");
    }
    core::Send(m, "");
  }
  core::Prompt(m, "Clear the verses stored in Memory? ");
  core::AskYesNo(m);
  // Any other answer keeps the list, and the review returns at the next main prompt.
  if (m.key == "Y") k.stored.clear();
}

}  // namespace scripture
