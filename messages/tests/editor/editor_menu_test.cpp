// The edit menu: list, edit, delete, insert, continue, abort.
#include <algorithm>

#include "messages/tests/editor/editor_fixture.h"

namespace messages::editor::testing_editor {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The call must be qualified: inside this namespace the one-argument function hides the fixture's
// ThreeLines, and an unqualified call would not compile.
std::string ThreeLines(const std::string& menuKeys) { return testing_editor::ThreeLines() + menuKeys; }

TEST(EditMenu, ShowsEveryCommand) {
  EditorBoard b;
  // The menu is 93 characters long, so the terminal is made wider than that to match it as one
  // unbroken line.
  b.state.terminalWidth() = 132;
  b.Write(ThreeLines("A"));
  EXPECT_THAT(b.Transcript(),
              HasSubstr("(A)bort, (C)ontinue, (E)dit, (B)ible, (I)nsert, (D)elete, (L)ist, "
                        "(S)ave, (R)eview, (Q)uote: A\n\r"));
}

TEST(EditMenu, DeletingLineOneOfThreeRenumbersTheRest) {
  EditorBoard b;
  b.line.TypeAfter(1, "S");  // after the listing, which takes a waiting key as its stop key
  b.Write(ThreeLines("D1\rL"));
  EXPECT_THAT(b.Said(), Contains("Line 1 deleted"));
  EXPECT_THAT(b.Said(), Contains("1) two ^"));
  EXPECT_THAT(b.Said(), Contains("2) three ^"));
  EXPECT_THAT(b.Said(), Not(Contains("3) three ^")));
  EXPECT_THAT(b.Text(1), ElementsAre("two ", "three "));
}

TEST(EditMenu, ListShowsTheHeaderAndStopsAtA) {
  EditorBoard b;
  b.Write(ThreeLines("LAS"));
  const auto said = b.Said();
  EXPECT_THAT(said, Contains("Date: 01-30-1991 at 12:00:00"));
  EXPECT_THAT(said, Contains("From: JOHN DOE,3"));
  EXPECT_THAT(said, Contains("To: *ALL*"));
  EXPECT_THAT(said, Contains("Re: Hi"));
  EXPECT_THAT(said, Contains("** Abort **"));
  EXPECT_THAT(said, Not(Contains("3) three ^")));
}

// X falls through to Edit; the empty line number then leads back to the menu, where S saves.
TEST(EditMenu, AnUnlistedKeyEditsAndAnEmptyAnswerReturns) {
  EditorBoard b;
  b.Write(ThreeLines("X\rS"));
  EXPECT_THAT(b.Transcript(), HasSubstr("(Q)uote: X\n\r\n\rEdit line # \n\r\n\r("));
  EXPECT_THAT(b.Said(), Contains("Message saved."));
}

TEST(EditMenu, EditChangesTheFirstOccurrenceOnce) {
  EditorBoard b;
  // Too high; then line 2: text not there, an empty change, then "w" to "W".
  b.Write(ThreeLines("E4\r2\rzz\rw\r\rw\rW\rE3\r\rS"));
  const auto said = b.Said();
  EXPECT_THAT(said, Contains("No line # that high."));
  EXPECT_THAT(said, Contains("Can't find text."));
  EXPECT_THAT(said, Contains(" 2) tWo ^"));
  EXPECT_THAT(b.Text(1), ElementsAre("one ", "tWo ", "three ")) << "an empty change keeps line 3";
}

TEST(EditMenu, InsertStoresTheLineAsTypedAfterTheOneNamed) {
  EditorBoard b;
  b.Write(ThreeLines("I1\rnew^line\rI9\rD0\rS"));
  EXPECT_THAT(b.Transcript(), HasSubstr("\n\r 2) "));
  EXPECT_THAT(b.Said(), Contains("Line 2 inserted"));
  const auto said = b.Said();
  // One refusal is for I9, past the four lines there are by then, and one for D0, since lines
  // count from 1. Both return to the menu, so the next key is a command again.
  EXPECT_EQ(std::count(said.begin(), said.end(), "No such line"), 2);
  // No blank and no line end of its own: it runs on into line 3.
  EXPECT_EQ(core::RightTrim(b.Msg(3)),
            "one " + kEnd + "new" + kEnd + "line" + "two " + kEnd + "three " + kEnd);
}

// Typing resumes at number 4 behind the three lines, and an empty line ends it as it did the first
// time.
TEST(EditMenu, ContinueTypesOnAtTheNextLine) {
  EditorBoard b;
  b.Write(ThreeLines("Cfour\r\rS"));
  EXPECT_THAT(b.Transcript(), HasSubstr("4) four"));
  EXPECT_THAT(b.Text(1), ElementsAre("one ", "two ", "three ", "four "));
}

// The text is not stored before S, so giving up in the menu leaves no file behind.
TEST(EditMenu, AbortWritesNothing) {
  EditorBoard b;
  EXPECT_EQ(b.Write(ThreeLines("A")).file, "WMSGS.OVL");
  EXPECT_THAT(b.Said(), Contains("Message aborted."));
  EXPECT_FALSE(b.Exists("MSGS/GENERAL.MSG"));
}

}  // namespace
}  // namespace messages::editor::testing_editor
