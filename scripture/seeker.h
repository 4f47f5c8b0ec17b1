// SEEKER: scripture references looked up and words searched for, in the translation
// the caller chooses; verses found may be stored for a review at the main prompt.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/module.h"
#include "scripture/scripture_reader.h"

namespace scripture {

// One entry of the stored list. Entries of the same translation and book are shown
// on one line, each after the first by its chapter and verse alone.
struct StoredVerse {
  std::string text;                   // "KJV JOHN 3:16"
  size_t bookPart = std::string::npos;  // length of "KJV JOHN"; npos: a line of its own
};

inline constexpr size_t kStoredVerseLimit = 2000;

// What the module keeps during a visit.
struct Seeker {
  explicit Seeker(core::Module& m);
  core::Module& m;
  std::string translation{kDefaultTranslation};
  ScriptureFiles sf;
  std::vector<StoredVerse> stored;
  bool tableJustOpened = true;  // an extra empty line before the next main prompt
};

core::ModuleInfo SeekerInfo();
// The module: welcome, then the main prompt until Q or Enter hands over to WPLAY.OVL.
void RunSeeker(core::Module& m);

// The parts of the module, each from the main prompt.
void MainPrompt(Seeker& k);
void ChooseTranslation(Seeker& k);
void ReferenceLookup(Seeker& k);
void WordSearch(Seeker& k);
void ReviewStoredVerses(Seeker& k);
// The book names laid out on lines a little narrower than the caller's screen.
void SendBookList(Seeker& k);

}  // namespace scripture
