// The edit menu's B: scripture looked up by reference and shown, then inserted into
// the message as ordinary lines; or a word searched for over a range of books.
// Only the King James text is read here.
#include <optional>
#include <string>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/local_console.h"
#include "core/session_board.h"
#include "messages/editor.h"
#include "messages/message_records.h"
#include "scripture/scripture_reader.h"
#include "scripture/verse_lines.h"
#include "scripture/word_search.h"

namespace messages::editor {
namespace {

constexpr int kVerseMargin = 3;  // columns the verse lines keep free at the right
constexpr size_t kBookListColumn = 20;

// Clears centerFlag before each line, so a setting left by earlier output does not affect it.
void Say(core::Module& m, const std::string& text) {
  m.centerFlag = 0;
  core::Send(m, text);
}

void Ask(core::Module& m, const std::string& text) {
  m.centerFlag = 0;
  core::Prompt(m, text);
}

// One visit to the scripture command. The book table in sf_ is shared by the reference and search
// paths, so Run loads it before either starts.
class ScriptureCommand {
 public:
  explicit ScriptureCommand(Editor& e)
      : e_(e), m_(e.m), sf_(m_.files, core::ScriptureDirectory(m_.s), [this](const std::string& line) {
          Say(m_, line);
        }) {}

  void Run() {
    scripture::LoadBookTable(sf_, "KJV");
    for (;;) {
      Ask(m_, "(R)eference or (S)earch  ?  ");
      const std::string k = core::Upper(core::GetKey(m_));
      if (k.empty()) continue;  // the sysop's menu was used
      if (k == "N" || k == "\r") return;
      if (k == "R") {
        ReferenceLoop();
      } else if (k == "S") {
        Say(m_, "Search");
        WordSearch();
      } else {
        Say(m_, "Reference");
      }
    }
  }

 private:
  void BookList() {
    // A terminalWidth below 1 counts as 1. At 80 columns, width * 3 / 4 passes 60.
    const size_t width = size_t(std::max<int>(1, m_.s.terminalWidth()));
    for (const std::string& line : scripture::BookListLines(sf_.table, kBookListColumn, 0, width * 3 / 4, width))
      if (!line.empty()) Say(m_, line);
  }

  // A book name, "?" for the list; 0 for an empty answer.
  int AskBook(const std::string& prompt) {
    for (;;) {
      Ask(m_, prompt);
      const std::string answer = core::Upper(core::LineInput(m_));
      if (answer.empty()) return 0;
      if (answer == "?") {
        BookList();
        continue;
      }
      // No match asks again, so 0 can only mean an empty answer.
      if (int book = scripture::MatchBook(sf_, answer); book > 0) return book;
    }
  }

  void ReferenceLoop() {
    for (;;) {
      // Each round starts with the text file closed, which also covers leaving by an empty answer
      // after verses were read.
      scripture::CloseTextFile(sf_);
      Say(m_, "");
      std::string reference;
      for (;;) {
        Ask(m_, "Enter reference (? for list) ");
        reference = core::Upper(core::LineInput(m_));
        if (reference != "?") break;
        BookList();
      }
      if (reference.empty()) return;
      std::optional<scripture::Reference> ref = scripture::LookupReference(sf_, reference);
      if (!ref) continue;
      // The verses are read twice: once to show them, and again to insert them if the caller
      // agrees and names a line.
      Deliver(*ref, reference, std::nullopt);
      Say(m_, "");
      Ask(m_, "Insert verse in message ? ");
      core::AskYesNo(m_);
      if (m_.key != "Y") continue;
      std::optional<size_t> after = AskInsertPosition();
      if (!after) continue;
      // When the message fills up, the lines that fitted stay in it and only the confirmation is
      // left out.
      if (Deliver(*ref, reference, after)) {
        Say(m_, "");
        Say(m_, "Verses inserted.");
      }
    }
  }

  std::optional<size_t> AskInsertPosition() {
    const long count = long(e_.draft.lines.size());
    for (;;) {
      Ask(m_, "Insert verse(s) AFTER (" + core::Signed(count) + " ) ");
      core::LineInput(m_);
      if (m_.inputLine.empty()) return std::nullopt;
      long k = long(core::ValInt(m_.inputLine));
      if (k >= 1 && k <= count) return size_t(k);
      Say(m_, "No such line");
    }
  }

  // Shows the verses, or (with `after`) inserts them after that line of the message,
  // each verse a paragraph of its own. False when the message filled up on the way.
  bool Deliver(const scripture::Reference& ref, const std::string& reference,
               std::optional<size_t> after) {
    size_t at = after.value_or(0);
    bool full = false;
    scripture::VerseLines lines;
    lines.width = m_.s.terminalWidth();
    lines.margin = kVerseMargin;
    lines.out = [&](const std::string& line) {
      if (!after) {
        Say(m_, line);
      } else if (!full) {
        full = !InsertLineAfter(e_, at, line);
        if (!full) ++at;
      }
    };
    // Without a lastVerse the text begins on the reference's own line, so "JOHN 3:16" leaves "JOHN
    // 3:" to build on. With no colon, npos + 1 wraps to 0 and the line starts empty.
    if (!ref.lastVerse) {
      lines.line = reference.substr(0, reference.find(':') + 1);
    } else if (after) {
      // The heading goes through the line builder so that it is inserted with the verses; the soft
      // line end keeps it apart from them.
      lines.line = reference + kSoftLineEnd;
    } else {
      Say(m_, core::RightTrim(reference));
    }
    scripture::VerseSink sink;
    sink.piece = [&](const std::string& piece) { scripture::AddVersePiece(lines, piece); };
    sink.end = [&] {
      // Sends out the last, partly filled line; with nothing left over, no blank line is added.
      if (!lines.line.empty()) scripture::EndVerseLines(lines);
    };
    // Set only for inserting; verses that are just shown run on without a forced break.
    if (after) sink.verseEnd = [&] { scripture::AddVersePiece(lines, std::string(1, kSoftLineEnd)); };
    scripture::ReadVerses(sf_, ref, sink);
    return !full;
  }

  void WordSearch() {
    Say(m_, m_.s.attr(12));
    for (;;) {
      Ask(m_, "Enter the word or phrase to look for: ");
      const std::string phrase = core::Upper(core::LineInput(m_));
      if (phrase.empty()) return;
      for (;;) {
        Say(m_, "");
        int first = AskBook("Begin search with which book of the Bible  (? for list)  ");
        // An empty first book goes back to the phrase, while an empty last book goes back to the
        // first one. After one search the command returns to its menu.
        if (first == 0) break;
        int last = AskBook("Finish the search with which book  (? for list)  ");
        if (last == 0) continue;
        Ask(m_, "Print the whole verse as it is found? ");
        core::AskYesNo(m_);
        Search(phrase, first, last, m_.key == "Y");
        return;
      }
    }
  }

  // The abort key, looked for before every block.
  bool AbortPressed() {
    std::string k = core::Upper(m_.console.KeyIn());
    // Both keys are consumed, and a waiting caller key replaces the one from the console. Anything
    // but A is discarded and the search goes on.
    if (core::CallerKeyWaiting(m_)) k = core::Upper(core::TakeCallerKey(m_));
    return k == "A";
  }

  void Search(const std::string& phrase, int first, int last, bool print) {
    scripture::WordSearchSteps steps;
    steps.bookBegins = [&](int book) {
      Say(m_, "");
      Say(m_, "Searching - " + sf_.table.books[size_t(book)].name);
    };
    steps.stop = [&] { return AbortPressed(); };
    steps.found = [&](const scripture::VerseFound& v) {
      if (!print) {
        Ask(m_, core::Signed(v.chapter) + ":" + core::Bare(v.verse) + ",");
        return;
      }
      // Each hit gets a line builder of its own, so no text carries over from the verse before.
      // Its first line opens with the book name and chapter.
      scripture::VerseLines lines;
      lines.width = m_.s.terminalWidth();
      lines.margin = kVerseMargin;
      lines.out = [&](const std::string& line) { Say(m_, line); };
      lines.line = core::RightTrim(sf_.table.books[size_t(v.book)].name) + core::Signed(v.chapter) + ":";
      scripture::Reference ref;
      ref.book = v.book;
      ref.chapter = v.chapter;
      // lastVerse is left unset, as a hit is a single verse.
      ref.firstVerse = v.verse;
      scripture::VerseSink sink;
      sink.piece = [&](const std::string& piece) { scripture::AddVersePiece(lines, piece); };
      sink.end = [&] { scripture::EndVerseLines(lines); };
      // Reading starts from the marker the search supplied with the hit, with no LookupReference
      // call.
      scripture::ReadVersesFrom(sf_, ref, v.marker, sink);
    };
    scripture::WordSearchResult result = scripture::SearchWord(sf_, phrase, first, last, steps);
    // A stopped search shows no count, though the hits found so far are already on the screen.
    if (result.stopped) {
      Say(m_, "** Abort **" + m_.s.attr(12));
      return;
    }
    Say(m_, "");
    Say(m_, "Done searching -" + core::Signed(result.found) + " references found\a");
  }

  Editor& e_;
  core::Module& m_;
  // Must stay declared after m_: members are set up in this order, and sf_ is built from m_. Its
  // callback also holds this object's address, so the object must not be copied or moved.
  scripture::ScriptureFiles sf_;
};

}  // namespace

// The command is built inside the step, so errors while opening the files or loading the table are
// caught as well. Verse lines inserted before an error stay in the draft.
void InsertScripture(Editor& e) {
  // A scripture file missing or broken costs the caller the scripture, not the message.
  KeepMessageThrough(e, "Scripture is not available on this board just now.",
                     [&] { ScriptureCommand(e).Run(); });
}

}  // namespace messages::editor
