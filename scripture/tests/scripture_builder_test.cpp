// The builder: names, the verse list, the layout of the files it writes, and the text
// read back through the reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/base/numbers.h"
#include "scripture/scripture_builder.h"
#include "scripture/tests/scripture_fixture.h"

namespace scripture::testing {
namespace {

std::vector<std::string> KjvNames() {
  std::vector<std::string> names;
  for (auto n : KjvBookNames()) names.emplace_back(n);
  return names;
}

// CheckBookNames returns an empty string for a usable list, otherwise a text that tells the
// problem. A lookup takes the first name that begins what was typed, so JOHN as book 1 would
// answer for the JOHN later in the list, and SONG in place 21 for a longer name after it.
TEST(BookNames, KjvNamesFitAndHideNoLaterBook) {
  EXPECT_EQ(CheckBookNames(KjvNames()), "");
  struct Case {
    int book;
    const char* name;
    const char* problem;
  };
  for (Case c : {Case{1, "JOHN", "hides"}, Case{21, "SONG", "hides"},
                 Case{1, "A VERY LONG BOOK NAME", "does not fit"}, Case{1, "GEN:ESIS", "not a name"},
                 Case{1, "Genesis", "not a name"}}) {
    auto names = KjvNames();
    names[static_cast<size_t>(c.book - 1)] = c.name;
    EXPECT_THAT(CheckBookNames(names), ::testing::HasSubstr(c.problem)) << c.name;
  }
  // A name that only begins a later name without its blank hides nothing.
  auto names = KjvNames();
  names[0] = "JOHNS";
  EXPECT_EQ(CheckBookNames(names), "");
}

TEST(VerseList, MalformedListsNameTheirLine) {
  struct Case {
    const char* list;
    const char* problem;
  };
  // Chapters and verses must count up from 1 without gaps, and a book must stay in one run: Ge
  // after Ex is refused. The sign @ is refused in the text since, after a verse marker, it marks a
  // chapter.
  for (Case c : {Case{"Ge1:1 a\nGe1:3 c\n", "line 2: verse 3"}, Case{"Ge1:1 a\nGe3:1 c\n", "line 2: chapter 3"},
                 Case{"Ge1:2 a\n", "line 1: verse 2"}, Case{"Ge1 a\n", "line 1: no chapter"},
                 Case{"1:1 a\n", "line 1: not a reference"},
                 Case{"Ge1:1 a\nEx1:1 b\nGe2:1 c\n", "line 3: Ge comes twice"},
                 Case{"Ge1:1 mail@host\n", "line 1: the text holds"}}) {
    try {
      ParseVerseList(c.list);
      ADD_FAILURE() << c.list;
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.problem)) << c.list;
    }
  }
  // The blank and carriage return at a line's end are dropped and the empty line is skipped, but
  // the double blank inside the verse stays. The digit that opens 1Sm belongs to the abbreviation.
  auto books = ParseVerseList("1Sm1:1 one  two \r\n\n1Sm1:2 x\n2Sm1:1 y\n");
  ASSERT_EQ(books.size(), 2u);
  EXPECT_EQ(books[0].abbreviation, "1Sm");
  EXPECT_THAT(books[0].chapters[0], ::testing::ElementsAre("one  two", "x"));
}

// 66 books of made-up verses: long verses that run over blocks, double blanks, short
// chapters that share blocks, and books of many chapters.
std::string MadeUpList() {
  std::string list;
  const char* abbreviations[] = {"A", "B", "C"};
  for (int b = 1; b <= 66; ++b) {
    // The x parts the book number from the chapter: B1x1:1 is chapter 1 of book 1, where B11:1
    // would read as chapter 11.
    std::string ab = std::string(abbreviations[b % 3]) + core::Bare(b) + "x";
    // Fifty and thirty chapters go past the ten slots of one index record; the other books get 1
    // to 4.
    int chapters = b == 1 ? 50 : b == 19 ? 30 : 1 + b % 4;
    for (int c = 1; c <= chapters; ++c) {
      int verses = 1 + (b * 7 + c * 3) % 12;
      for (int v = 1; v <= verses; ++v) {
        std::string text = "Book " + core::Bare(b) + " chapter " + core::Bare(c) + " verse " + core::Bare(v) + ".";
        int words = (b * 31 + c * 17 + v * 13) % 120;
        for (int w = 0; w < words; ++w) text += w % 9 == 4 ? "  and" : " word" + core::Bare(w);
        list += ab + core::Bare(c) + ":" + core::Bare(v) + " " + text + "\n";
      }
    }
  }
  return list;
}

class Built : public ScriptureDir {
 protected:
  // newFileBefore lists the books that open a new text file: {40} puts books 1 to 39 in file 1 and
  // the rest in file 2. The files must be written before LoadBookTable, which reads them back from
  // the directory.
  void Build(const std::vector<int>& newFileBefore) {
    books_ = ParseVerseList(MadeUpList());
    built_ = BuildTranslation(books_, KjvNames(), newFileBefore);
    WriteTranslation(built_, *files_, "SCRIPT\\", "TST");
    LoadBookTable(*sf_, "TST");
  }
  std::vector<SourceBook> books_;
  BuiltTranslation built_;
};

TEST_F(Built, LayoutKeepsBooksAndChaptersInTheirBlocks) {
  Build({40});
  ASSERT_EQ(built_.textFiles.size(), 2u);
  int expectedFirst = 0;
  for (int b = 1; b <= 66; ++b) {
    const BookHeader& h = sf_->table.books[static_cast<size_t>(b)].header;
    // Blocks are numbered from 0 in each text file, so the count restarts where file 2 begins.
    // endBlock is one past a book's last block and thus the next book's first.
    if (b == 40) expectedFirst = 0;
    EXPECT_EQ(h.textFileNumber(), b < 40 ? 1 : 2);
    EXPECT_EQ(h.firstBlock(), expectedFirst) << "book " << b;  // each book from a block of its own
    EXPECT_EQ(h.chapterCount(), static_cast<int>(books_[static_cast<size_t>(b - 1)].chapters.size()));
    expectedFirst = h.endBlock();
  }
  for (const std::string& file : built_.textFiles) {
    ASSERT_EQ(file.size() % kBlockLength, 0u);
    for (size_t at = 0; at < file.size(); at += kBlockLength) {
      std::string_view block(file.data() + at, kBlockLength);
      // An index slot gives a block and a verse count but no place inside the block, so two
      // chapters starting in one block could not be told apart.
      size_t first = TextBlock(block).ChapterMark();
      EXPECT_TRUE(first == std::string_view::npos ||
                  block.find(std::string_view(C), first + 1) == std::string_view::npos)
          << "block " << at / kBlockLength << " holds two chapter marks";
    }
  }
  EXPECT_EQ(static_cast<long>(built_.index.size()) % 30, 0);
}

TEST_F(Built, EveryVerseReadsBackAsItsSource) {
  Build({40, 60});
  size_t verses = 0;
  for (int b = 1; b <= 66; ++b) {
    const auto& book = books_[static_cast<size_t>(b - 1)];
    std::string name = sf_->table.books[static_cast<size_t>(b)].name;
    for (size_t c = 1; c <= book.chapters.size(); ++c) {
      const auto& chapter = book.chapters[c - 1];
      for (size_t v = 1; v <= chapter.size(); ++v, ++verses) {
        std::string ref = name + core::Bare(static_cast<long>(c)) + ":" + core::Bare(static_cast<long>(v));
        // The reader ends each piece with a blank that the source lacks, hence the trim.
        ASSERT_EQ(core::RightTrim(Joined(Pieces(ref))), core::Bare(static_cast<long>(v)) + " " + chapter[v - 1])
            << ref;
      }
      // The whole chapter as one range.
      std::string all;
      for (size_t v = 1; v <= chapter.size(); ++v) all += core::Bare(static_cast<long>(v)) + " " + chapter[v - 1] + " ";
      std::string range = name + core::Bare(static_cast<long>(c)) + ":1-" + core::Bare(static_cast<long>(chapter.size()));
      ASSERT_EQ(Joined(Pieces(range)), all) << range;
    }
  }
  EXPECT_TRUE(lines_.empty());
  EXPECT_GT(verses, 1000u);
}

TEST(Builder, RefusesWhatTheFilesCannotHold) {
  auto books = ParseVerseList(MadeUpList());
  auto names = KjvNames();
  EXPECT_THROW(BuildTranslation(std::vector<SourceBook>(books.begin(), books.end() - 1), names, {}),
               std::runtime_error);
  auto many = books;
  // The chapter count is one byte in the header, so 255 is the most it holds.
  many[0].chapters.resize(256, {"text"});
  EXPECT_THROW(BuildTranslation(many, names, {}), std::runtime_error);
  auto longWord = books;
  // Longer than a block of 1024 bytes and without a blank to break at.
  longWord[0].chapters[0][0] = std::string(1100, 'x');
  EXPECT_THROW(BuildTranslation(longWord, names, {}), std::runtime_error);
}

}  // namespace
}  // namespace scripture::testing
