// The word search on a small translation whose first three books hold the cases:
// a phrase cut by a block's end, a word twice in a verse, a verse that runs on into
// the next block, the tail of a chapter sharing a block with the next chapter, and
// digits in a verse's text and in verse numbers.
#include "scripture/word_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/numbers.h"
#include "scripture/tests/scripture_fixture.h"

namespace scripture::testing {
namespace {

using ::testing::ElementsAre;

class Search : public ScriptureDir {
 protected:
  void SetUp() override {
    ScriptureDir::SetUp();
    SmallTranslation t = MakeTranslation({
        {"GEN ",
         {C + M + "1 In the beginning God created" + M + "2 And God saw that God was good" + M +
              "3 and there was light",
          // Verse 4 runs on into the next block, cut at a blank as the files are.
          M + "4 And the Lord's evening and the",
          "morning were the first day, and the LORD rested" + M + "5 the Lord spake" + M +
              "6 the end of the Lord's chapter" + C + M + "1 chapter two: the lord again"}},
        {"EXO ", {C + M + "1 God spake unto Moses"}},
        {"LEV ", {C + M + "1 nothing here for 40 days"}},
    });
    Write("TST.IDX", t.index);
    Write("TST1.RND", t.text);
    LoadBookTable(*sf_, "TST");
  }

  // "book chapter:verse" of every verse found.
  std::vector<std::string> Found(std::string_view word, int first = 1, int last = 66) {
    std::vector<std::string> refs;
    WordSearchSteps steps;
    steps.found = [&](const VerseFound& v) {
      refs.push_back(sf_->table.books[static_cast<size_t>(v.book)].name + core::Bare(v.chapter) +
                     ":" + core::Bare(v.verse));
    };
    WordSearchResult r = SearchWord(*sf_, word, first, last, steps);
    EXPECT_EQ(r.found, static_cast<int>(refs.size()));
    EXPECT_FALSE(r.stopped);
    return refs;
  }
};

TEST_F(Search, EachVerseOnceWithItsChapterAndAnyCase) {
  // Twice in verse 2, reported once.
  EXPECT_THAT(Found("God", 1, 2), ElementsAre("GEN 1:1", "GEN 1:2", "EXO 1:1"));
  // Verse 4 holds the word in both its blocks and is reported once; "LORD" in the part
  // that ran on, before the "Lord" of verse 5: both are found whatever case is typed;
  // verse 6 lies before chapter 2's mark in its block.
  for (const char* word : {"Lord", "LORD", "lord"}) {
    EXPECT_THAT(Found(word, 1, 1), ElementsAre("GEN 1:4", "GEN 1:5", "GEN 1:6", "GEN 2:1")) << word;
  }
  EXPECT_THAT(Found(""), ElementsAre());
}

// A verse is searched as it reads: across the end of a block, without the padding
// there, and without its number.
TEST_F(Search, AVerseReadsAsOneTextWithoutItsNumber) {
  struct Case {
    std::string word;
    std::vector<std::string> found;
  } cases[] = {
      {"evening and the morning were", {"GEN 1:4"}},  // across the block's end
      {"the morning", {"GEN 1:4"}},
      {"the      morning", {}},                         // the padding is not text
      {"4", {"LEV 1:1"}},                              // "40", not verse 4
      {"1", {}},
      {"5 the", {}},
      {" in the", {"GEN 1:1"}},                        // a verse's first word
      {"light" + M + "4", {}},                          // from one verse into the next
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Found(c.word, 1, 3), c.found) << c.word;
  }
}

TEST_F(Search, ABackwardRangeIsSearchedInBookOrder) {
  std::vector<int> books;
  WordSearchSteps steps;
  steps.bookBegins = [&](int b) { books.push_back(b); };
  EXPECT_EQ(SearchWord(*sf_, "god", 3, 1, steps).found, 3);
  EXPECT_THAT(books, ElementsAre(1, 2, 3));
}

TEST_F(Search, StopBeforeABlockEndsTheSearchThere) {
  int blocks = 0;
  WordSearchSteps steps;
  steps.stop = [&] { return ++blocks == 2; };
  WordSearchResult r = SearchWord(*sf_, "the", 1, 66, steps);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.found, 2) << "verses 1 and 3 of the first block";
}

TEST_F(Search, AFoundVerseReadsFromItsMarker) {
  std::vector<std::string> texts;
  WordSearchSteps steps;
  steps.found = [&](const VerseFound& v) {
    std::string text;
    Reference ref{v.book, v.chapter, v.verse, std::nullopt, {}};
    VerseSink sink{[&](const std::string& p) { text += p; }, [] {}};
    EXPECT_TRUE(ReadVersesFrom(*sf_, ref, v.marker, sink));
    texts.push_back(text);
  };
  SearchWord(*sf_, "lord", 1, 1, steps);
  EXPECT_THAT(texts, ElementsAre("4 And the Lord's evening and the morning were the first day, and the LORD rested ",
                                 "5 the Lord spake ", "6 the end of the Lord's chapter ",
                                 "1 chapter two: the lord again "));
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace scripture::testing
