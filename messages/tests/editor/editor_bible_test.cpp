// The edit menu's B over the King James text built from Debian's bible-kjv:
// verses shown and inserted, ranges, the word search.
#include <cstdlib>

#include "messages/tests/editor/editor_fixture.h"
#include "core/session_board.h"

namespace messages::editor::testing_editor {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

const char* kJohn316 =
    "For God so loved the world, that he gave his only begotten Son, that whosoever "
    "believeth in him should not perish, but have everlasting life. ";
const char* kJohn317 =
    "For God sent not his Son into the world to condemn the world; but that the world "
    "through him might be saved. ";

struct BibleBoard : EditorBoard {
  BibleBoard() {
    core::ScriptureDirectory(state) = "SCRIPT\\";
    if (std::system("command -v bible >/dev/null 2>&1") != 0) {
      missing = true;
      return;
    }
    const std::string command = std::string(BOARD_SOURCE_DIR) + "/scripts/build-kjv.sh " +
                                (dir.path() / "SCRIPT").string() + " " + BOARD_BIN_DIR + " >/dev/null";
    built = std::system(command.c_str()) == 0;
  }
  bool missing = false;
  bool built = false;
};

#define NEEDS_KJV(b)                                                                \
  do {                                                                              \
    if ((b).missing) {                                                              \
      GTEST_SKIP() << "the bible-kjv package is not installed (scripts/deps.sh)";   \
    }                                                                               \
    ASSERT_TRUE((b).built);                                                         \
  } while (false)

TEST(Bible, AVerseIsShownThenInsertedAfterLineTwoOfThree) {
  BibleBoard b;
  NEEDS_KJV(b);
  b.Write(ThreeLines() + "BRjohn 3:16\rY9\r2\r\r\rS");
  const std::string t = b.Transcript();
  EXPECT_THAT(t, HasSubstr("(R)eference or (S)earch  ? "));
  EXPECT_THAT(t, HasSubstr("Enter reference (? for list) "));
  EXPECT_THAT(t, HasSubstr("JOHN 3:16 For God so loved the world,"));
  EXPECT_THAT(t, HasSubstr("Insert verse in message ? "));
  EXPECT_THAT(t, HasSubstr("Insert verse(s) AFTER ( 3 ) "));
  EXPECT_THAT(b.Said(), Contains("No such line"));
  EXPECT_THAT(b.Said(), Contains("Verses inserted."));
  // The verse lines wrap without line ends and the verse ends its paragraph.
  EXPECT_THAT(b.Text(1), ElementsAre("one ", "two ", std::string("JOHN 3:16 ") + kJohn316, "three "));
  for (const std::string& l : b.Said()) {
    if (l.find("believeth") != std::string::npos || l.find("loved") != std::string::npos) {
      EXPECT_LE(l.size(), 77u) << "verse lines keep three columns free: " << l;
    }
  }
}

TEST(Bible, ARangeIsShownUnderItsReferenceAndInsertedBehindIt) {
  BibleBoard b;
  NEEDS_KJV(b);
  b.Write(ThreeLines() + "BRJOHN 3:16-17\rY3\r\r\rS");
  EXPECT_THAT(b.Transcript(), HasSubstr("\n\rJOHN 3:16-17\n\r16 For God so loved"));
  // A line split between two records reads back with one blank more at the split.
  std::vector<std::string> text = b.Text(1);
  for (std::string& l : text) {
    for (size_t at; (at = l.find("  ")) != std::string::npos;) l.erase(at, 1);
  }
  EXPECT_THAT(text, ElementsAre("one ", "two ", "three ", "JOHN 3:16-17",
                                std::string("16 ") + kJohn316, std::string("17 ") + kJohn317));
}

TEST(Bible, OtherKeysAskAgainAndRefusedReferencesAreAskedAgain) {
  BibleBoard b;
  NEEDS_KJV(b);
  b.Write(ThreeLines() + "BXRJONAH 9:1\rNOBOOK 1:1\r\rNS");
  const std::string t = b.Transcript();
  EXPECT_THAT(t, HasSubstr("(R)eference or (S)earch  ? Reference\n\r(R)eference or (S)earch  ? "));
  EXPECT_THAT(t, HasSubstr(" Chapters in "));
  EXPECT_THAT(t, HasSubstr("Check book spelling -->"));
  EXPECT_THAT(b.Said(), Contains("Message saved."));
  EXPECT_THAT(b.Text(1), ElementsAre("one ", "two ", "three "));
}

TEST(Bible, WordSearchListsAndPrintsOverABookRangeInBookOrder) {
  BibleBoard b;
  NEEDS_KJV(b);
  // From 1 John back to John: John, Acts, ... 1 John in book order; list mode.
  // Keys typed while a search runs are its abort key's: the second search comes later.
  b.line.TypeAfter(1, "Sbegotten\rJOHN\rJOHN\rY");
  b.line.TypeAfter(2, "\rS");
  b.Write(ThreeLines() + "BSbegotten\r1 JOHN\rJOHN\rN");
  const std::string t = b.Transcript();
  EXPECT_THAT(t, HasSubstr("Searching - JOHN\n\r 1:14,  1:18,  3:16,  3:18, \n\rSearching - ACTS\n\r 13:33, "));
  EXPECT_THAT(t, HasSubstr("Searching - 1 JOHN\n\r 4:9,  5:1,  5:18, \n\r"));
  // As many as the verses of John .. 1 John that hold the word in Debian's text.
  EXPECT_THAT(b.Said(), Contains("Done searching - 15 references found\a"));
  // Print mode: each verse under its book and chapter.
  EXPECT_THAT(t, HasSubstr("JOHN 3:16 For God so loved the world,"));
  EXPECT_THAT(b.Said(), Contains("Done searching - 4 references found\a"));
  EXPECT_THAT(b.Text(1), ElementsAre("one ", "two ", "three "));
}

TEST(Bible, WithoutTheScriptureTheMessageStays) {
  EditorBoard b;
  core::ScriptureDirectory(b.state) = "SCRIPT\\";
  b.Write(ThreeLines() + "BS");
  EXPECT_THAT(b.Said(), Contains("Scripture is not available on this board just now."));
  EXPECT_THAT(b.Said(), Contains("Message saved."));
  ASSERT_EQ(b.ErrorLog().size(), 1u);
  EXPECT_THAT(b.ErrorLog()[0], testing::StartsWith("Message Entry Error"));
}

}  // namespace
}  // namespace messages::editor::testing_editor
