// The text of a message: typed lines, the ASCII upload, a file read into it.
#include "messages/tests/editor/editor_fixture.h"

namespace messages::editor::testing_editor {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// In an upload that does not keep line ends, an empty line and a very short one such as "ab" are
// each closed by two line ends, while longer lines such as "Hello world" get none and run on into
// the next.
const std::string kTwoEnds = kEnd + kEnd;

// The keys answer the prompts in order: an empty return takes the offered addressee, "Hi" is the
// subject and N declines the ASCII upload. After the text an empty line ends the entry and S
// saves.
TEST(TypedEntry, WrapLeavesTheLineOpenReturnEndsItAndCaretsEndLinesInside) {
  EditorBoard b;
  const std::string long69(69, 'w');
  // A blank after more than width - 12 characters ends the line without a line end.
  b.Write("\rHi\rN" + long69 + " end\ra^b\r\rS");
  EXPECT_EQ(b.Msg(3), Pad(long69 + " " + "end " + kEnd + "a" + kEnd + "b " + kEnd, 250));
  EXPECT_THAT(b.Transcript(), HasSubstr("1) "));
  EXPECT_THAT(b.Transcript(), HasSubstr("3) "));
}

TEST(TypedEntry, AnEmptyFirstLineAbortsAndLeavesNoTrace) {
  EditorBoard b;
  EXPECT_EQ(b.Write("\rHi\rN\r").file, "WMSGS.OVL");
  EXPECT_THAT(b.Said(), Contains("Message aborted."));
  // The abort comes before the closing menu is offered, and neither the base nor the notice list
  // has been created by then.
  EXPECT_THAT(b.Transcript(), Not(HasSubstr("(A)bort")));
  EXPECT_FALSE(b.Exists("MSGS/GENERAL.MSG"));
  EXPECT_FALSE(b.Exists("MSGS/INDEX.MSG"));
}

TEST(TypedEntry, WarnsNearTheEndAndStopsAfterFifteenHundredLines) {
  EditorBoard b;
  std::string keys = "\rHi\rN";
  for (int i = 0; i < 1500; ++i) keys += "x\r";
  // The full message goes to the closing menu by itself, so S follows the last line without the
  // empty line that otherwise ends the entry.
  b.Write(keys + "S");
  const std::string t = b.Transcript();
  // The count is what remains after the line just typed: 1500 - 1490 = 10.
  EXPECT_THAT(t, HasSubstr("1490) x\n\r(10 lines left)\n\r1491) "));
  EXPECT_THAT(t, HasSubstr("1498) x\n\r(2 lines left)\n\r1499) "));
  EXPECT_THAT(t, HasSubstr("1500) x\n\r(message full!)\n\r\n\r"));
  EXPECT_THAT(t, Not(HasSubstr("1501)")));
  EXPECT_EQ(b.Text(1).size(), 1500u);
}

TEST(TypedEntry, WarnsAtFiveTwoAndOneMinutesLeft) {
  for (int left : {6, 5, 3, 2, 1}) {
    EditorBoard b;
    // The fixture's clock stands at noon, so the session ends exactly this many minutes from now.
    // 6 and 3 are in the list to show that the minutes between the warnings stay quiet.
    b.state.sessionEndMinute() = 12 * 60 + left;
    b.Write(ToAllKeys("Hi", {"Hello"}));
    const bool warned = b.Transcript().find("Warning!  " + core::Signed(left) + " minutes left!") !=
                        std::string::npos;
    EXPECT_EQ(warned, left == 5 || left == 2 || left == 1) << left;
  }
}

TEST(TypedEntry, MinutesLeftCountOnPastMidnight) {
  for (int left : {3, 2}) {
    EditorBoard b;
    b.clock.Set((23 * 60 + 59) * 60.0);
    // An end minute smaller than the present one belongs to the next day: 1 + 1440 - 1439 = 2
    // minutes, which warns. Without the added day the result would be -1438. The other case, end
    // minute 2, leaves 3 minutes and must stay quiet.
    b.state.sessionEndMinute() = left - 1;  // 00:01 is two minutes after 23:59
    b.Write(ToAllKeys("Hi", {"Hello"}));
    const bool warned = b.Transcript().find("Warning!  " + core::Signed(left) + " minutes left!") !=
                        std::string::npos;
    EXPECT_EQ(warned, left == 2) << left;
  }
}

TEST(AsciiUpload, ElevenEmptyLinesStayTwelveEndTheUpload) {
  EditorBoard b;
  // Y asks for the upload and N declines to keep every line end.
  std::string keys = "\rHi\rYN";
  keys += "Hello world\rab\r" + std::string(11, '\r') + "after\r";
  // The run of empty lines starts again after "after". Only this unbroken run of twelve ends the
  // upload, and S then reaches the closing menu.
  keys += std::string(12, '\r');
  b.Write(keys + "S");
  std::vector<std::string> expected = {"Hello world ", "ab " + kTwoEnds};
  for (int i = 0; i < 11; ++i) expected.push_back(kTwoEnds);
  expected.push_back("after ");
  // Read back through the stored records: the text as one stream.
  std::string stored;
  for (const auto& l : expected) stored += l;
  std::string records = b.Msg(3);
  // The expected text stops at "after ", so the twelve closing empty lines must not be stored.
  // Trimming removes only the padding that fills the record.
  EXPECT_EQ(core::RightTrim(records), core::RightTrim(stored));
  EXPECT_THAT(b.Transcript(), Not(HasSubstr("Hello world"))) << "an upload is not echoed";
  // Width and line speed must be the caller's own again once the upload is over.
  EXPECT_EQ(b.state.terminalWidth(), 80);
  EXPECT_EQ(b.state.lineSpeed(), 0);
}

TEST(AsciiUpload, PreciseModeEndsEveryLineAndQuitEndsTheUpload) {
  EditorBoard b;
  // The second Y keeps each line end: "Hello" and "ab" get one apiece and the empty line is a
  // single end mark. The lower-case "quit" is taken as the command and is not stored.
  b.Write("\rHi\rYYHello\r\rab\rquit\rS");
  EXPECT_EQ(core::RightTrim(b.Msg(3)), "Hello " + kEnd + kEnd + "ab " + kEnd);
}

TEST(AsciiUpload, ACallerWhoHangsUpMidUploadLeavesWithTheirOwnWidth) {
  EditorBoard b;
  // The keys run out in the middle of the upload, which the editor meets as a lost caller: it
  // leaves for WBYE.OVL and the line already received is not saved.
  EXPECT_EQ(b.Write("\rHi\rYNsome text\r").file, "WBYE.OVL");
  EXPECT_EQ(b.state.terminalWidth(), 80);
  EXPECT_EQ(b.state.lineSpeed(), 0);
  EXPECT_FALSE(b.Exists("MSGS/GENERAL.MSG"));
}

TEST(AsciiUpload, StopsAtTheLineTableAndDropsTheRestUpToItsEnd) {
  EditorBoard b;
  std::string keys = "\rHi\rYY";
  // Three lines more than the table of 2000 holds. They have to be read and thrown away up to END,
  // or they would be taken as answers to the closing menu.
  for (int i = 0; i < 2003; ++i) keys += "line\r";
  b.Write(keys + "END\rS");
  EXPECT_THAT(b.Said(), Contains("(message full!)"));
  EXPECT_THAT(b.Said(), Contains("Message saved."));
  EXPECT_EQ(b.Text(1).size(), 2000u);
}

TEST(FileRead, ReadsAFileOfThePrivateAreaIntoTheMessage) {
  EditorBoard b;
  b.dir.Write("PRIVATE/NOTE.TXT", "line one\r\nab\r\n");
  // D at the upload question chooses a file, and the name is found although it is typed in lower
  // case.
  b.Write("\rHi\rDNnote.txt\rS");
  EXPECT_THAT(b.Said(), Contains("line one"));
  EXPECT_EQ(core::RightTrim(b.Msg(3)), "line one ab " + kEnd + " " + kEnd);
}

// A NUL or another control byte in a file or an upload would be stored as it came
// and read back as a damaged record: they are dropped (a tab is a blank), and the
// saved message reads back whole.
TEST(FileRead, ControlBytesInAFileOrAnUploadAreDropped) {
  using namespace std::string_literals;
  // The s suffix keeps the whole literal, since a plain C string would stop at the NUL. Of the
  // escape sequence only the ESC byte is dropped; "[2J" is printable and stays.
  const std::string dirty = "line\0 one\x07\x1b[2J\ttabbed"s;
  for (bool upload : {false, true}) {
    SCOPED_TRACE(upload ? "upload" : "file");
    EditorBoard b;
    b.dir.Write("PRIVATE/NOTE.TXT", dirty + "\r\n");
    b.Write(upload ? "\rHi\rYN" + dirty + "\rEND\rS" : std::string("\rHi\rDNnote.txt\rS"));
    EXPECT_THAT(b.Said(), Contains("Message saved."));
    auto base = OpenBase(b.files, "MSGS\\", "GENERAL", 0, RepairVariant::kEditor);
    std::optional<std::vector<std::string>> text = base->WholeTextAt(base->HeaderRecord(1), base->ReadHeader(1));
    ASSERT_TRUE(text) << "the saved message reads as damaged";
    // (The line input takes no tab from a caller.)
    EXPECT_EQ(b.Text(1), std::vector<std::string>{upload ? "line one[2Jtabbed" : "line one[2J tabbed"});
  }
}

TEST(FileRead, ANameOutsideTheAreaIsNotFoundAndTheUploadTakesOver) {
  // A parent path, a drive, a root path, a missing file and an empty file all get the same answer.
  // END then closes the upload that took over with no text in it, which aborts the message.
  for (const char* name : {"..\\USER.DAT", "C:USER.DAT", "\\USER.DAT", "MISSING.TXT", "EMPTY.TXT"}) {
    EditorBoard b;
    b.dir.Write("PRIVATE/EMPTY.TXT", "");
    b.Write(std::string("\rHi\rDN") + name + "\rEND\r");
    EXPECT_THAT(b.Said(), Contains(std::string(name) + " Not found")) << name;
    EXPECT_THAT(b.Said(), Contains("Enter END or QUIT when done")) << name;
    EXPECT_THAT(b.Said(), Contains("Message aborted.")) << name;
    EXPECT_FALSE(b.Exists("MSGS/GENERAL.MSG"));
  }
}

TEST(EntryMethod, BelowLevelFiveTypesAtOnceAndLevelFiveCannotReadFiles) {
  {
    EditorBoard b;
    b.state.accessLevel() = 4;
    // No question is asked at level 4, so the H of "Hello" is already text.
    b.Write("\rHi\rHello\r\rS");
    EXPECT_THAT(b.Transcript(), Not(HasSubstr("ASCII upload?")));
    EXPECT_THAT(b.Said(), Contains("Message saved."));
  }
  {
    EditorBoard b;
    b.state.accessLevel() = 5;
    // The D is used up as the answer to the upload question and counts as a no. The stored text
    // therefore begins with "Hello", not "DHello".
    b.Write("\rHi\rDHello\r\rS");
    EXPECT_THAT(b.Transcript(), HasSubstr("ASCII upload? (Y/N) "));
    EXPECT_THAT(b.Transcript(), Not(HasSubstr("Enter Filename")));
    EXPECT_EQ(core::RightTrim(b.Msg(3)), "Hello " + kEnd);
  }
}

}  // namespace
}  // namespace messages::editor::testing_editor
