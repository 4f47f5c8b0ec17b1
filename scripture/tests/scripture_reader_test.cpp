// The reader on a small hand-made translation "TST": GEN (26 chapters, header at
// record 1), JOHN (21 chapters), 1 JOHN and B4..B39 in text file 1, B40..B66 in file 2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "scripture/scripture_builder.h"
#include "scripture/tests/scripture_fixture.h"

namespace scripture::testing {
namespace {

using ::testing::ElementsAre;

// Words up to `length` characters, ending in a letter.
std::string Filler(size_t length) {
  // The first round adds four characters and each later one five, so the result never exceeds the
  // length asked for: Filler(1000) is 200 words in 999 characters.
  std::string s;
  while (s.size() + 5 <= length) s += s.empty() ? "word" : " word";
  return s;
}

class Reader : public ScriptureDir {
 protected:
  // Blocks are laid down first, and each chapter slot takes the block number that add returned;
  // only then are the files written and the table loaded. Block cuts whatever goes past 1024
  // bytes, so a longer chapter text would lose its end without notice.
  void SetUp() override {
    ScriptureDir::SetUp();
    std::vector<FixtureBook> books;
    std::string file1, file2;
    auto add = [](std::string& file, const std::string& block) {
      file += Block(block);
      return static_cast<int>(file.size() / kBlockLength) - 1;
    };

    FixtureBook gen{"GEN ", 0, 0, 1, {}};
    for (int c = 1; c <= 26; ++c) {
      std::string ch = core::Bare(c);
      std::string text = C + M + "1 Gen " + ch + " one" + M + "2 Gen " + ch + " two";
      if (c == 8) text += M + "3 Gen 8 three";
      int verses = c == 7 ? 3 : c == 8 ? 3 : 2;  // chapter 7's slot promises a verse it lacks
      gen.slots.push_back({add(file1, text), verses});
    }
    gen.endBlock = static_cast<int>(file1.size() / kBlockLength);
    books.push_back(gen);

    FixtureBook john{"JOHN ", gen.endBlock, 0, 1, {}};
    for (int c = 1; c <= 21; ++c) {
      std::string ch = core::Bare(c);
      if (c == 3) {
        std::string text = C;
        for (int v = 1; v <= 36; ++v) text += M + core::Bare(v) + " John three " + core::Bare(v);
        john.slots.push_back({add(file1, text), 36});
      } else if (c == 4) {
        // Chapter 4's second verse shares a block with chapter 5.
        john.slots.push_back({add(file1, C + M + "1 " + Filler(1000)), 2});
        // This block belongs to two chapters: chapter 4's slot points at the block before it,
        // chapter 5's at this one, although it opens with a verse of chapter 4.
        int b = add(file1, M + "2 four two" + C + M + "1 five one" + M + "2 five two");
        john.slots.push_back({b, 2});
        // Chapter 5 is already written; the loop's own step goes on to 6.
        c = 5;
      } else if (c == 6) {
        // Verse 2 runs on into the next block, with blanks at the first block's end.
        std::string head = C + M + "1 six one" + M + "2 ";
        // The first 15 bytes, 984 of filler and 14 of the last phrase make 1013, so Block pads 11
        // blanks that the reader must not pass on.
        std::string text = head + Filler(1000 - head.size()) + " start of text";
        john.slots.push_back({add(file1, text), 3});
        add(file1, "rest of text" + M + "3 six three");
      } else {
        std::string text = C + M + "1 John " + ch + " one" + M + "2 John " + ch + " two";
        john.slots.push_back({add(file1, text), 2});
      }
    }
    john.endBlock = static_cast<int>(file1.size() / kBlockLength);
    books.push_back(john);

    for (int b = 3; b <= 66; ++b) {
      std::string& file = b < 40 ? file1 : file2;
      std::string ch = core::Bare(b);
      int block = add(file, C + M + "1 Book " + ch + " one" + M + "2 Book " + ch + " two");
      std::string name = b == 3 ? "1 JOHN " : "B" + ch + " ";
      books.push_back({name, block, block + 1, b < 40 ? 1 : 2, {{block, 2}}});
    }
    Write("TST.IDX", IndexBytes(books));
    Write("TST1.RND", file1);
    file2_ = file2;
    Write("TST2.RND", file2);
    LoadBookTable(*sf_, "TST");
  }
  std::string file2_;
};

TEST_F(Reader, BookTableNamesAndHeaders) {
  // BookList counts from 0 while table.books counts from 1, so names[0] and books[1] are both GEN.
  auto names = BookList(sf_->table);
  ASSERT_EQ(names.size(), 66u);
  EXPECT_EQ(names[0], "GEN ");
  EXPECT_EQ(names[1], "JOHN ");
  EXPECT_EQ(names[65], "B66 ");
  EXPECT_EQ(sf_->table.books[1].headerRecord, 1);
  // GEN: header and 26 chapters in records 2..5 (chapter 26 lies in record 4).
  EXPECT_EQ(sf_->table.books[2].headerRecord, 5);
}

TEST_F(Reader, MatchBookTakesTheFirstNameThatBeginsTheText) {
  struct Case {
    const char* typed;
    int book;
  };
  // Names are compared with their final blank, so GEN1:1 and GENESIS 1:1 do not match GEN, while
  // GEN alone does, as if a blank followed it. A leading blank is not skipped.
  for (Case c : {Case{"GEN 1:1", 1}, Case{"GEN 1:1   ", 1}, Case{"GEN", 1}, Case{"JOHN 3:16", 2},
                 Case{"1 JOHN 1:1", 3}, Case{"B39 1:1", 39}, Case{"GEN1:1", 0}, Case{" GEN 1:1", 0},
                 Case{"GENESIS 1:1", 0}, Case{"", 0}}) {
    lines_.clear();
    EXPECT_EQ(MatchBook(*sf_, c.typed), c.book) << c.typed;
    EXPECT_EQ(lines_.size(), c.book == 0 ? 1u : 0u) << c.typed;
  }
  lines_.clear();
  MatchBook(*sf_, "GENESIS 1:1  ");
  EXPECT_THAT(lines_, ElementsAre("Check book spelling -->GENESIS 1:1 "));
}

TEST_F(Reader, RefusalLinesByteForByte) {
  struct Case {
    const char* reference;
    const char* line;
  };
  // A missing chapter or verse counts as 0 and is refused like one too high, and the end of a
  // range is checked as well as its start. 1E9 is read as a number, and twenty digits are refused
  // rather than wrapped into range. The blank after JOHN in the chapter line is the name's own.
  for (Case c : {Case{"JOHN 30:1", " 21 Chapters in JOHN "}, Case{"JOHN 0:1", " 21 Chapters in JOHN "},
                 Case{"JOHN", " 21 Chapters in JOHN "},
                 Case{"JOHN 3:40", " 36 verses in JOHN chapter 3"},
                 Case{"JOHN 3:10-40", " 36 verses in JOHN chapter 3"},
                 Case{"JOHN 3:0", " 36 verses in JOHN chapter 3"},
                 Case{"JOHN 3", " 36 verses in JOHN chapter 3"},
                 Case{"1 JOHN 1", " 2 verses in 1 JOHN chapter 1"},
                 Case{"JOHN 3:1E9", " 36 verses in JOHN chapter 3"},
                 Case{"JOHN 99999999999999999999:1", " 21 Chapters in JOHN "},
                 Case{"JON 3:16", "Check book spelling -->JON 3:16 "}}) {
    lines_.clear();
    EXPECT_FALSE(LookupReference(*sf_, c.reference)) << c.reference;
    EXPECT_THAT(lines_, ElementsAre(c.line)) << c.reference;
  }
}

TEST_F(Reader, ReferencesReadLikeNumbers) {
  struct Case {
    const char* reference;
    int chapter, first;
    std::optional<int> last;
  };
  // Blanks between digits are dropped, so 1 6 is 16. Fractions round to the nearest whole number
  // and halves to the even one: 2.5 gives 2 and 3.5 gives 4. Without a hyphen lastVerse stays
  // empty; an end before the start is kept as typed.
  for (Case c : {Case{"JOHN 3:16", 3, 16, {}}, Case{"JOHN 3:16   ", 3, 16, {}},
                 Case{"JOHN  3 : 1 6", 3, 16, {}}, Case{"JOHN 3:16-18", 3, 16, 18},
                 Case{"JOHN 3:16-3", 3, 16, 3}, Case{"JOHN 2.5:1", 2, 1, {}},
                 Case{"JOHN 3.5:1", 4, 1, {}}}) {
    auto ref = LookupReference(*sf_, c.reference);
    ASSERT_TRUE(ref) << c.reference;
    EXPECT_EQ(ref->book, 2);
    EXPECT_EQ(ref->chapter, c.chapter) << c.reference;
    EXPECT_EQ(ref->firstVerse, c.first) << c.reference;
    EXPECT_EQ(ref->lastVerse, c.last) << c.reference;
  }
  EXPECT_TRUE(lines_.empty());
}

TEST_F(Reader, VerseRanges) {
  EXPECT_THAT(Pieces("JOHN 3:16-18"),
              ElementsAre("16 John three 16 ", "17 John three 17 ", "18 John three 18 "));
  EXPECT_THAT(Pieces("JOHN 3:16-3"), ElementsAre("16 John three 16 "));
  EXPECT_THAT(Pieces("JOHN 3:16   "), ElementsAre("16 John three 16 "));
  EXPECT_THAT(Pieces("JOHN 3:35-36"), ElementsAre("35 John three 35 ", "36 John three 36 "));
  // The range goes on from where verse 1 ended, not from the block's start, where the
  // tail of chapter 4 holds another verse 2.
  EXPECT_THAT(Pieces("JOHN 5:1-2"), ElementsAre("1 five one ", "2 five two "));
  // Chapter 4's slot points at the block before; the scan crosses into the next one and takes the
  // verse 2 ahead of chapter 5's mark.
  EXPECT_THAT(Pieces("JOHN 4:2"), ElementsAre("2 four two "));
}

TEST_F(Reader, VerseRunningIntoTheNextBlockComesAsTwoPieces) {
  auto pieces = Pieces("JOHN 6:2");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(pieces[0].starts_with("2 word word"));
  // The padding at the block's end shrinks to the single blank that closes each piece.
  EXPECT_TRUE(pieces[0].ends_with("word start of text ")) << pieces[0];
  EXPECT_EQ(pieces[1], "rest of text ");
  EXPECT_THAT(Pieces("JOHN 6:2-3").back(), "3 six three ");
}

TEST_F(Reader, EveryChapterOfABookWithHeaderAtRecordOneReadsItsOwnText) {
  // Chapters 16 and 26 share record 4 slot 5; the slot holds chapter 16.
  for (int c = 1; c <= 26; ++c) {
    std::string ch = core::Bare(c);
    EXPECT_THAT(Pieces("GEN " + ch + ":1-2"), ElementsAre("1 Gen " + ch + " one ", "2 Gen " + ch + " two "))
        << "chapter " << c;
  }
  // The shared slot holds chapter 16's block, 15, so the lookup must go on to find chapter 26 in
  // block 25 and return that.
  auto ref = LookupReference(*sf_, "GEN 26:2");
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->slot, (ChapterSlot{25, 2}));
  lines_.clear();
  EXPECT_FALSE(LookupReference(*sf_, "GEN 26:3"));
  EXPECT_THAT(lines_, ElementsAre(" 2 verses in GEN chapter 26"));
}

TEST_F(Reader, MissingVerseIsReportedAndTheScanStopsAtTheChapterEnd) {
  // Chapter 7's slot promises 3 verses; chapter 8's verse 3 must not stand in for it.
  bool found = true;
  // found starts as true, so false shows that the lookup accepted verse 3 and the read then missed
  // it.
  EXPECT_TRUE(Pieces("GEN 7:3", &found).empty());
  EXPECT_FALSE(found);
  EXPECT_THAT(lines_, ElementsAre("GEN 7:3 not found"));
  // A range delivers what there is before the gap.
  lines_.clear();
  EXPECT_THAT(Pieces("GEN 7:2-3", &found), ElementsAre("2 Gen 7 two "));
  EXPECT_FALSE(found);
  EXPECT_THAT(lines_, ElementsAre("GEN 7:3 not found"));
}

// The reference is built by hand, as a lookup would refuse verse 3 of a chapter with two. No
// chapter mark follows this block, so the book's endBlock has to stop the scan.
TEST_F(Reader, MissingVerseAtTheEndOfTheLastBookStopsAtItsLastBlock) {
  // Verse 3 of B66's only chapter, read from a slot that points at its block.
  Reference ref{66, 1, 3, {}, {sf_->table.books[66].header.firstBlock(), 3}};
  std::vector<std::string> pieces;
  VerseSink sink{[&](const std::string& p) { pieces.push_back(p); }, [] {}};
  EXPECT_FALSE(ReadVerses(*sf_, ref, sink));
  EXPECT_TRUE(pieces.empty());
  EXPECT_THAT(lines_, ElementsAre("B66 1:3 not found"));
}

TEST_F(Reader, SecondTextFileIsOpenedOnlyForItsBooks) {
  std::filesystem::remove(root_ / "SCRIPT" / "TST2.RND");
  EXPECT_THAT(Pieces("B39 1:2"), ElementsAre("2 Book 39 two "));
  EXPECT_EQ(sf_->textFileNumber, 1);
  EXPECT_THAT(Pieces("GEN 1:1"), ElementsAre("1 Gen 1 one "));
  // The lookup must stay two lines below this one: anything put between them makes callLine wrong.
  const int callLine = __LINE__ + 2;
  try {
    LookupReference(*sf_, "B40 1:1");
    FAIL() << "the missing second file was not opened";
  } catch (const core::BoardError& e) {
    EXPECT_EQ(e.code(), core::kFileNotFound);
    EXPECT_EQ(e.line(), callLine) << "the line of the reading module's call";
  }
  Write("TST2.RND", file2_);
  EXPECT_THAT(Pieces("B40 1:1"), ElementsAre("1 Book 40 one "));
  EXPECT_EQ(sf_->textFileNumber, 2);
}

TEST_F(Reader, OpeningATranslationClosesTheOtherOnesTextFile) {
  Pieces("GEN 1:1");
  ASSERT_EQ(sf_->textFileNumber, 1);
  // Loading the same translation again closes the text file too; -1 stands for none open.
  LoadBookTable(*sf_, "TST");
  EXPECT_EQ(sf_->textFileNumber, -1);
}

// The error names the reading module's own line, where it asked for the table.
TEST_F(ScriptureDir, IndexThatCannotBeReadIsABoardError) {
  int callLine = 0;
  // Gives the error code, or 0 when nothing was thrown. An empty index writes no file, so that
  // case has to run first, before BAD.IDX exists.
  auto codeOf = [&](const std::string& index) {
    if (!index.empty()) Write("BAD.IDX", index);
    try {
      // The call must be on the very next line.
      callLine = __LINE__ + 1;
      LoadBookTable(*sf_, "BAD");
    } catch (const core::BoardError& e) {
      EXPECT_EQ(e.line(), callLine);
      EXPECT_THAT(std::string(e.file()), ::testing::EndsWith("scripture_reader_test.cpp"));
      return e.code();
    }
    return 0;
  };
  EXPECT_EQ(codeOf(""), core::kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(root_ / "SCRIPT" / "BAD.IDX"));  // not created
  // Ten books, then the chain runs off the end of the file.
  std::vector<FixtureBook> ten;
  // Each book takes a header and one chapter record, so ten fill records 1 to 20; the tenth header
  // points to record 21, which is not there, with 56 books still to read.
  for (int b = 1; b <= 10; ++b) ten.push_back({"B" + core::Bare(b) + " ", 0, 1, 1, {{0, 1}}});
  EXPECT_EQ(codeOf(IndexBytes(ten)), core::kInputPastEnd);
  EXPECT_EQ(codeOf(std::string(300, 'x')), core::kBadRecordNumber);  // no "*" in a header
  EXPECT_TRUE(lines_.empty());
}

TEST(ScriptureFormats, ChapterRecordAndSlot) {
  struct Case {
    long header;
    int chapter;
    long record;
    int slot;
  };
  // The cases fit header + 1 + (chapter - 1) / 10, rounded with halves to the even number: header
  // 1 with chapter 16 gives 3.5 and so 4, with chapter 26 it gives 4.5 and so 4 too. Both use slot
  // 5, (chapter - 1) mod 10, hence the clash; under header 2 chapters 6 and 16 clash instead.
  for (Case c : {Case{1, 1, 2, 0}, Case{1, 5, 2, 4}, Case{1, 6, 2, 5}, Case{1, 7, 3, 6},
                 Case{1, 10, 3, 9}, Case{1, 11, 3, 0}, Case{1, 16, 4, 5}, Case{1, 26, 4, 5},
                 Case{2, 6, 4, 5}, Case{2, 16, 4, 5}, Case{2, 26, 6, 5}}) {
    EXPECT_EQ(ChapterRecordNumber(c.header, c.chapter), c.record) << c.header << " " << c.chapter;
    EXPECT_EQ(ChapterSlotIndex(c.chapter), c.slot) << c.chapter;
  }
}

TEST(ScriptureFormats, RecordFieldsAtTheirOffsets) {
  BookHeader h;
  h.SetName("1 JOHN ");
  h.SetNextHeader(0x1234);
  h.SetFirstBlock(-2);
  h.SetEndBlock(300);
  h.SetChapterCount(150);
  h.SetTextFileNumber(200);
  const std::string& b = h.bytes();
  EXPECT_EQ(b.substr(0, 8), "1 JOHN *");
  // Numbers are stored low byte first: 0x1234 as 34 12, -2 as FE FF, 300 as 2C 01. Chapter count
  // and file number take one byte each, read back unsigned, so 150 and 200 survive.
  EXPECT_EQ(b.substr(19, 8), std::string("\x34\x12\xFE\xFF\x2C\x01\x96\xC8", 8));
  BookHeader back(b);
  EXPECT_EQ(back.name(), "1 JOHN ");
  EXPECT_EQ(back.firstBlock(), -2);
  EXPECT_EQ(back.chapterCount(), 150);
  EXPECT_EQ(back.textFileNumber(), 200);

  ChapterRecord r;
  r.SetSlot(9, {513, 176});
  // Slot 9 starts at byte 9 * 3 = 27: the block 513 is 2 * 256 + 1, low byte first, then the verse
  // count 176 in one byte.
  EXPECT_EQ(r.bytes().substr(27, 3), std::string("\x01\x02\xB0", 3));
  EXPECT_EQ(r.slot(9), (ChapterSlot{513, 176}));
}


// The book list as both readers lay it out, at the widths a caller may choose: no
// line wider than the screen, and every name whole on one line, in the books' order.
TEST(BookListLines, NamesAreNeverBrokenAndLinesFitTheScreen) {
  BookTable table;
  std::vector<std::string> names;
  for (int b = 1; b <= kBookCount; ++b) {
    names.emplace_back(KjvBookNames()[static_cast<size_t>(b - 1)]);
    table.books[static_cast<size_t>(b)].name = names.back() + " ";
  }
  struct Layout {
    const char* reader;
    size_t column, gap;
    size_t (*longest)(size_t width);
  };
  const Layout layouts[] = {
      {"scripture search", 0, 3, [](size_t w) { return w - 8; }},
      {"message editor", 20, 0, [](size_t w) { return w * 3 / 4; }},
  };
  for (const Layout& l : layouts) {
    for (size_t width : {32u, 40u, 80u, 132u}) {
      SCOPED_TRACE(std::string(l.reader) + " at " + std::to_string(width));
      std::vector<std::string> seen;
      for (const std::string& line : BookListLines(table, l.column, l.gap, l.longest(width), width)) {
        EXPECT_LE(line.size(), width) << line;
        // Names hold single blanks ("1 CHRONICLES"); two blanks or more part them.
        size_t at = 0;
        // Cuts the line at runs of two or more blanks. After trailing blanks find_first_not_of
        // gives npos, which ends the loop without adding an empty name.
        while (at < line.size()) {
          size_t end = line.find("  ", at);
          seen.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
          if (end == std::string::npos) break;
          at = line.find_first_not_of(' ', end);
        }
      }
      EXPECT_EQ(seen, names);
    }
  }
}

}  // namespace
}  // namespace scripture::testing
