// A translation's index and text file as they may be found (a sysop's own build, a
// damaged copy), with a reference and a word typed by a caller: the book table, the
// reference check, the verses and the word search.
#include <stdexcept>

#include "core/platform/dos_files.h"
#include "fuzz/fuzz_input.h"
#include "scripture/scripture_files.h"
#include "scripture/scripture_reader.h"
#include "scripture/word_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::BoardDir dir;
  const auto pieces = fuzzing::Pieces(fuzzing::Text(data, size), "\x01\x02", 4);
  dir.Clear();
  dir.Write(scripture::IndexFileName("", "KJV"), pieces[0]);
  if (pieces.size() > 1) dir.Write(scripture::TextFileName("", "KJV", 1), pieces[1]);
  const std::string reference = pieces.size() > 2 ? std::string(pieces[2]) : "JOHN 3:16";
  const std::string word = pieces.size() > 3 ? std::string(pieces[3]) : "LORD";
  platform::DosFiles files(dir.path());
  size_t written = 0;
  scripture::ScriptureFiles sf(files, "", [&](const std::string& line) { written += line.size(); });
  try {
    scripture::LoadBookTable(sf, "KJV");
    (void)scripture::BookList(sf.table);
    (void)scripture::MatchBook(sf, reference);
    if (auto ref = scripture::LookupReference(sf, reference)) {
      scripture::VerseSink sink{[&](const std::string& piece) { written += piece.size(); }, [] {}};
      (void)scripture::ReadVerses(sf, *ref, sink);
    }
    if (!word.empty()) {
      scripture::WordSearchSteps steps;
      int reported = 0;
      steps.stop = [&] { return reported > 200; };
      steps.found = [&](const scripture::VerseFound&) { ++reported; };
      (void)scripture::SearchWord(sf, word, 1, 66, steps);
    }
  } catch (const std::runtime_error&) {
    // A missing or broken index is an error the module logs.
  }
  return 0;
}
