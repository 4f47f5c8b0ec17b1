// Review and Quote: another message of the base shown inside the editor, and its
// lines copied into the message with the sender's initials.
#include "messages/append_message.h"
#include "messages/tests/editor/editor_fixture.h"
#include "core/session_messages.h"

namespace messages::editor::testing_editor {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The next message of GENERAL, saved by the storage library as from `from`.
void Existing(EditorBoard& b, const std::string& from, const std::string& to,
              std::vector<std::string> lines) {
  // Going through the storage library sets up a message without running the editor under test. Its
  // date is a day before the editor's own, 910130.
  NewMessage msg;
  msg.stamp = "910129 at 09:30:00";
  msg.to = to;
  msg.from = from;
  msg.subject = "Earlier";
  // Number 0 stands for nobody, so no user's counter is tied to this message, whatever name `to`
  // holds.
  msg.addresseeNumber = 0;
  msg.addresseeLastName = "*ALL*";
  msg.senderLastName = "JONES";
  msg.restriction = "A";
  msg.noticeDate = "910129";
  msg.lines = std::move(lines);
  AppendMessage(b.files, MessageDirs{"MSGS\\", "NET\\"}, "GENERAL", 0, msg);
}

struct Quoting : EditorBoard {
  Quoting() {
    Existing(*this, "MARY JONES,2", "*ALL*",
             {"first line " + kEnd, "second line " + kEnd, "third line " + kEnd});
    // AppendMessage gets the files and not the session, so the session's count has to be set by
    // hand to match the one stored message.
    core::MessageBaseCount(state) = 1;
  }
};

// The empty answer to the number question takes message 1, the only one in the base.
TEST(Review, ShowsTheMessageWithNumberedLinesAndItsEnd) {
  Quoting b;
  b.Write(ThreeLines() + "R\rS");
  const auto said = b.Said();
  EXPECT_THAT(b.Transcript(), HasSubstr("Review msg (+-) # 1 of 1 "));
  EXPECT_THAT(said, Contains("GENERAL Msg #: 1 To: *ALL* from MARY JONES,2"));
  EXPECT_THAT(said, Contains("Sent: 910129 at 09:30:00     Times read:"));
  EXPECT_THAT(said, Contains("Subject: Earlier"));
  // The text is joined with one blank before each record, the first one too.
  EXPECT_THAT(said, Contains("1>  first line"));
  EXPECT_THAT(said, Contains("3> third line"));
  EXPECT_THAT(b.Transcript(), HasSubstr("3> third line\n\r\n\rEnd of msg # 1\n\r"));
}

// The answers are the first line, the last line, and then 0 as the next start, which ends quoting.
// The prefix MJ comes from the sender field "MARY JONES,2".
TEST(Quote, LinesTwoToThreeOfMaryJonesComeInAsMJLines) {
  Quoting b;
  b.Write(ThreeLines() + "Q2\r3\r0\rS");
  EXPECT_THAT(b.Text(2), ElementsAre("one ", "two ", "three ", "MJ> second line ",
                                     "MJ> third line "));
  // Message 1 fills records 2 and 3 and the new header is record 4, so the new text is record 5.
  // Quoted lines end in a blank and a soft line end just like typed ones.
  EXPECT_THAT(b.Msg(5), HasSubstr("MJ> second line " + kEnd + "MJ> third line " + kEnd));
}

// The message is listed before the start is asked, so a 0 at once still shows its lines.
TEST(Quote, AStartOfZeroShowsTheMessageAndAddsNothing) {
  Quoting b;
  b.Write(ThreeLines() + "Q0\rS");
  EXPECT_THAT(b.Said(), Contains("2> second line"));
  EXPECT_THAT(b.Text(2), ElementsAre("one ", "two ", "three "));
}

TEST(Review, NumbersOutsideTheBaseAreRefusedAndErasedMessagesKeptBack) {
  struct Case {
    const char* answer;
    const char* said;
  };
  // The expected texts keep a sign position before the number: a blank in "# 5", the minus in
  // "#-1". Answer 2 names a message that exists but is erased, and must be told apart from a
  // missing one even though the session's count still says 1.
  for (const Case c : {Case{"-", "No such message #-1 in this base."},
                       Case{"5", "No such message # 5 in this base."},
                       Case{"2", "Message erased, JOHN"}}) {
    Quoting b;
    Existing(b, "PETER PAN,26", "*ALL*", {"gone " + kEnd});
    auto base = OpenBase(b.files, "MSGS\\", "GENERAL", 0, RepairVariant::kEditor);
    MessageHeader h = base->ReadHeader(2);
    // Clearing the status marks the message erased while its header and text stay in the file, so
    // the editor itself has to hold the text back.
    h.setStatus(false);
    base->WriteHeader(base->HeaderRecord(2), h);
    // The base is let go before the editor opens the same files.
    base.reset();
    b.Write(ThreeLines() + "R" + c.answer + "\rS");
    EXPECT_THAT(b.Said(), Contains(c.said)) << c.answer;
    EXPECT_THAT(b.Transcript(), Not(HasSubstr("> gone")));
    // Each refusal returns to the edit menu with the caller's own message intact, so S still saves
    // it.
    EXPECT_THAT(b.Said(), Contains("Message saved."));
  }
}

// JOHN DOE is neither the sender nor the addressee, and he gets the same answer as for a number
// that does not exist.
TEST(Review, InPrivateMailOnlyTheCallersOwnMailIsShown) {
  EditorBoard b;
  core::EditorMode(b.state) = "P";
  NewMessage msg;
  msg.privateMail = true;
  msg.to = "MARY JONES,2";
  msg.from = "JOHN SYSOP,1";
  msg.subject = "Not yours";
  msg.lines = {"secret " + kEnd};
  AppendMessage(b.files, MessageDirs{"MSGS\\", "NET\\"}, "MAIL", 0, msg);
  core::CurrentMessage(b.state) = 1;
  // The keys go from R straight to S with no number typed; the refusal names message 1, the
  // session's current one.
  b.Write("\rHi\rNone\r\rRS");
  EXPECT_THAT(b.Said(), Contains("No such message # 1 in this base."));
  EXPECT_THAT(b.Transcript(), Not(HasSubstr("secret")));
}

TEST(Review, AStretchWithoutBlanksIsCutAtTheWidth) {
  EditorBoard b;
  const std::string word(100, 'w');
  Existing(b, "MARY JONES,2", "*ALL*", {word + " " + kEnd, "last " + kEnd});
  core::CurrentMessage(b.state) = 1;
  b.Write(ThreeLines() + "R\rS");
  // The blank that starts the text is the last one within the width: the first
  // display line is cut before it and is empty.
  EXPECT_THAT(b.Said(), Contains("1>"));
  // The 100 letters split into 65 on this line and the remaining 35 on the next, and the text
  // after them starts a new numbered line.
  EXPECT_THAT(b.Said(), Contains("2> " + word.substr(0, 65)));
  EXPECT_THAT(b.Said(), Contains("3> " + word.substr(0, 35)));
  EXPECT_THAT(b.Said(), Contains("4> last"));
}

}  // namespace
}  // namespace messages::editor::testing_editor
