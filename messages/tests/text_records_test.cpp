/*
 * Checks the pure text side of message storage: base header records, shown names, and the packing
 * of lines into records and back. The packing tests compare exact records from PackTextRecords, or
 * pass them through JoinAll, which plays the reader by padding each record and feeding it to one
 * TextJoin in order. Where a split or cut changes the blanks, WithoutBlanksAndEnds strips both
 * sides before they are compared. The last test repeats this round trip on generated texts.
 */
#include "messages/text_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "messages/message_records.h"

namespace messages {
namespace {

using testing::ElementsAre;

const std::string kEnd(1, kSoftLineEnd);

// One TextJoin must see the whole message, since a partial line is held from one record to the
// next.
std::vector<std::string> JoinAll(const std::vector<std::string>& records) {
  TextJoin join;
  std::vector<std::string> lines;
  for (const std::string& r : records) {
    for (auto& l : join.Feed(BlankRecord(r, kMessageRecordLength))) lines.push_back(l);
  }
  // A message that ends on a soft line end leaves only padding here, which is trimmed to nothing,
  // so no extra line appears.
  if (!join.pending().empty()) lines.push_back(join.pending());
  return lines;
}

// Splitting stores a blank twice and joining adds one and trims others, so only the remaining
// characters and their order can be compared.
std::string WithoutBlanksAndEnds(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != kSoftLineEnd) out += c;
  }
  return out;
}

TEST(BaseHeaderForms, AllThreeReadBackAsCountAndLevel) {
  struct Case {
    std::string record;
    std::string expectedText;
    long count, level;
  } cases[] = {
      {EditorBaseHeader(12, 5), " 12 <- Msg/lev -> 5", 12, 5},
      {ReaderBaseHeader(12, 5), " 12 <m & a>  5", 12, 5},
      {NewBaseHeader(5), "0 < m&a >  5", 0, 5},
      {EditorBaseHeader(300, 10), " 300 <- Msg/lev -> 10", 300, 10},
      {ReaderBaseHeader(7, 0), " 7 <m & a>  0", 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.record, c.expectedText);
    std::string padded = BlankRecord(c.record, kMessageRecordLength);
    EXPECT_EQ(BaseHeaderCount(padded), c.count) << c.record;
    // The fallback of -1 differs from every level in the table, so a level that was not found
    // cannot pass.
    EXPECT_EQ(BaseHeaderLevel(padded, -1), c.level) << c.record;
  }
  EXPECT_EQ(BaseHeaderLevel("no tag here", 3), 3);
}

TEST(ShownName, SysopForNumberZeroOtherwiseAsStored) {
  EXPECT_EQ(ShownName(BlankRecord("JOHN DOE,0", 38)), "Sysop");
  // 10 also ends in 0, so a test of the last digit alone would fail here.
  EXPECT_EQ(ShownName(BlankRecord("JOHN DOE,10", 38)), "JOHN DOE,10");
  EXPECT_EQ(ShownName(BlankRecord("*ALL*", 38)), "*ALL*");
  // Only the first 36 characters count: ",0" beyond them is not seen.
  EXPECT_EQ(ShownName(std::string(35, 'A') + ",0 "), std::string(35, 'A') + ",");
}

TEST(PackTextRecords, ShortLinesShareARecord) {
  std::vector<std::string> lines = {"Hello there " + kEnd, "second " + kEnd, "" , "x "};
  auto records = PackTextRecords(lines);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], "Hello there " + kEnd + "second " + kEnd + "x ");
  // The last line has no soft line end and comes from the trimmed pending text, so "x " returns as
  // "x".
  EXPECT_THAT(JoinAll(records), ElementsAre("Hello there ", "second ", "x"));
}

TEST(PackTextRecords, SplitLineEndsAtABlankAndIsReadAsOneLineWithTwoBlanks) {
  std::string first = std::string(200, 'a') + " " + kEnd;  // 202 characters
  std::string second = "alpha beta gamma delta epsilon zeta eta theta iota " + kEnd;
  auto records = PackTextRecords({first, second});
  ASSERT_EQ(records.size(), 2u);
  // The split blank ends the first record and starts the second.
  EXPECT_LE(records[0].size(), 249u);
  // After 202 characters the split may fall no later than position 46 of the second line. Its last
  // blank by then is at 45, so 46 characters are added and the record holds 248.
  EXPECT_EQ(records[0], first + "alpha beta gamma delta epsilon zeta eta theta ");
  EXPECT_EQ(records[1], " iota " + kEnd);
  EXPECT_THAT(JoinAll(records),
              ElementsAre(std::string(200, 'a') + " ",
                          "alpha beta gamma delta epsilon zeta eta theta  iota "));
}

TEST(PackTextRecords, RecordEndingOnALineEndLeavesNoPartialLine) {
  std::string line = std::string(247, 'b') + " " + kEnd;  // exactly 249
  auto records = PackTextRecords({line, "next " + kEnd});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], line);
  EXPECT_THAT(JoinAll(records), ElementsAre(std::string(247, 'b') + " ", "next "));
}

TEST(PackTextRecords, LineWithoutUsableBlankGoesWholeIntoTheNextRecord) {
  std::string first = std::string(200, 'a') + " " + kEnd;
  std::string word = std::string(80, 'w') + " " + kEnd;
  auto records = PackTextRecords({first, word});
  // The only blank in the second line is at 80, beyond the limit of 46, so nothing of it joins the
  // first record.
  EXPECT_THAT(records, ElementsAre(first, word));
}

TEST(PackTextRecords, LineLongerThanARecordIsCutWithoutLosingACharacter) {
  std::string longWord(600, 'z');
  auto records = PackTextRecords({longWord + " " + kEnd});
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], std::string(249, 'z'));
  EXPECT_EQ(records[1], std::string(249, 'z'));
  // 602 characters less two cuts of 249 leave 104: 102 letters, the blank and the soft line end.
  EXPECT_EQ(records[2], std::string(102, 'z') + " " + kEnd);
  auto lines = JoinAll(records);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(WithoutBlanksAndEnds(lines[0]), longWord);
}

TEST(PackTextRecords, RecordNeverStartsWithASoftLineEnd) {
  // The first line takes 245 characters, so a split must fall by position 3, but the second line's
  // blank is at 4. It is carried over whole and gets a blank in front, which reads back as the
  // line " ".
  auto records = PackTextRecords({std::string(243, 'c') + " " + kEnd, kEnd + "odd " + kEnd});
  for (const auto& r : records) {
    ASSERT_FALSE(r.empty());
    EXPECT_NE(r[0], kSoftLineEnd);
  }
  EXPECT_THAT(JoinAll(records), ElementsAre(std::string(243, 'c') + " ", " ", "odd "));
}

// Any lines at all: every record fits with its last byte blank, none starts with a
// soft line end, and reading back loses no character.
TEST(PackTextRecords, RandomTextsKeepEveryCharacter) {
  // The fixed seed gives the same texts on every run, so a reported round can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> lines;
    std::string all;
    int count = 1 + int(rng() % 12);
    for (int i = 0; i < count; ++i) {
      std::string line;
      int words = int(rng() % 20);
      for (int w = 0; w < words; ++w) {
        // About one word in ten may reach 399 letters, enough to force cuts inside a word.
        int len = rng() % 10 == 0 ? int(rng() % 400) : int(1 + rng() % 12);
        line += std::string(size_t(len), char('a' + rng() % 26));
        line += ' ';
      }
      if (line.empty()) line = " ";
      // Lines left without a soft line end run on into the following one.
      if (rng() % 3 != 0) line += kEnd;
      all += line;
      lines.push_back(line);
    }
    auto records = PackTextRecords(lines);
    std::string read;
    for (const auto& r : records) {
      ASSERT_LE(r.size(), 249u);
      ASSERT_FALSE(r.empty());
      ASSERT_NE(r[0], kSoftLineEnd);
    }
    for (const auto& l : JoinAll(records)) read += l;
    ASSERT_EQ(WithoutBlanksAndEnds(read), WithoutBlanksAndEnds(all)) << "round " << round;
  }
}

}  // namespace
}  // namespace messages
