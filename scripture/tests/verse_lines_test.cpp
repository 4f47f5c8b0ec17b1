/*
 * Checks how verse pieces are broken into output lines: each case feeds pieces through
 * AddVersePiece, closes with EndVerseLines and compares every line written, blanks at the ends
 * included.
 */
#include "scripture/verse_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace scripture {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Laid(int width, int margin, std::string line,
                              const std::vector<std::string>& pieces) {
  std::vector<std::string> out;
  VerseLines v{width, margin, std::move(line), [&](const std::string& l) { out.push_back(l); }};
  for (const std::string& p : pieces) AddVersePiece(v, p);
  // Without this the last, partly filled line would never reach out.
  EndVerseLines(v);
  return out;
}

TEST(VerseLines, BreaksAtABlankNearTheEndOfTheRoom) {
  // Width 30, margin 4: a line holds under 26 characters.
  EXPECT_THAT(Laid(30, 4, "JOHN 3:", {"16 For God so loved the world, that he gave "}),
              ElementsAre("JOHN 3:16 For God so ", "loved the world, that ", "he gave "));
  // Pieces that fit are joined; the editor's margin of 3 leaves one more column.
  EXPECT_THAT(Laid(30, 4, "", {"1 aaaa bbbb ", "2 cccc dddd "}), ElementsAre("1 aaaa bbbb 2 cccc dddd "));
  // The piece is 26 characters and the room is 30 - 4 = 26; a line must stay under the room, so it
  // breaks.
  EXPECT_THAT(Laid(30, 4, "", {"1234567890 1234567890 123 "}), ElementsAre("1234567890 1234567890 ", "123 "));
  EXPECT_THAT(Laid(30, 3, "", {"1234567890 1234567890 123 "}), ElementsAre("1234567890 1234567890 123 "));
}

TEST(VerseLines, APieceWithoutBlanksIsCutAtTheRoom) {
  const std::string word(60, 'x');
  EXPECT_THAT(Laid(30, 4, "GEN 1:", {word + " "}),
              ElementsAre("GEN 1:", std::string(26, 'x'), std::string(26, 'x'), std::string(8, 'x') + " "));
  // 3 - 4 is negative, so the room is held at 1 and each character is cut off alone; the closing
  // call then writes the empty line.
  EXPECT_THAT(Laid(3, 4, "", {"abc "}), ElementsAre("a", "b", "c", " ", ""));
}

}  // namespace
}  // namespace scripture
