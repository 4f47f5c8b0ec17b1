// The widths of text as the caller's terminal shows it.
#include <gtest/gtest.h>

#include "core/base/screen_text.h"

namespace {

constexpr const char* kRed = "\x1b[1;31m";
constexpr const char* kOff = "\x1b[0m";

TEST(ScreenText, SequencesTakeNoColumnAndACutKeepsThemWhole) {
  const std::string coloured = std::string(kRed) + "NEWS.TXT" + kOff + "...........";
  struct Case {
    std::string text;
    size_t columns;       // for VisibleLeft
    size_t visible;       // VisibleLength of the text
    std::string left;     // VisibleLeft(text, columns)
  };
  const Case cases[] = {
      {"plain text", 5, 10, "plain"},
      {coloured, 12, 19, std::string(kRed) + "NEWS.TXT" + kOff + "...."},
      // The cut falls right after the name: the colour's end is kept, not split.
      {coloured, 8, 19, std::string(kRed) + "NEWS.TXT" + kOff},
      {coloured, 2, 19, std::string(kRed) + "NE" + kOff},
      {std::string(kRed) + kOff, 3, 0, std::string(kRed) + kOff},
      {"\aNow\a", 2, 3, "\aNo\a"},
      // A sequence cut short by the end of the text is still no text.
      {"ab\x1b[1;3", 5, 2, "ab\x1b[1;3"},
      // ESC ( B is a sequence of its own kind.
      {"\x1b(Bxy", 1, 2, "\x1b(Bx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::VisibleLength(c.text), c.visible) << c.text;
    EXPECT_EQ(core::VisibleLeft(c.text, c.columns), c.left) << c.text;
  }
  EXPECT_EQ(core::VisiblePadRight(coloured, 22), coloured + "   ");
  EXPECT_EQ(core::VisiblePadRight(coloured, 4), std::string(kRed) + "NEWS" + kOff);
}

TEST(ScreenText, TrimDropsBlanksInFrontOfTrailingSequences) {
  struct Case {
    std::string text, trimmed;
  };
  const Case cases[] = {
      {"Name:   ", "Name:"},
      {std::string("Name: ") + kRed, std::string("Name:") + kRed},
      {std::string("a ") + kRed + "  " + kOff + " ", std::string("a") + kRed + kOff},
      {std::string("  ") + kRed, kRed},
      {std::string(" x ") + kRed + "y ", std::string(" x ") + kRed + "y"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::VisibleRightTrim(c.text), c.trimmed) << c.text;
}

}  // namespace
