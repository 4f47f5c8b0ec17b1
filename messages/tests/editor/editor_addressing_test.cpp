// Addressing and subject: what the To answer becomes in the saved header.
#include "messages/tests/editor/editor_fixture.h"
#include "core/session_messages.h"

namespace messages::editor::testing_editor {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// Each row is one run of the editor. The keys cover the To question and, where a notice comes up,
// the Y that accepts it; the test itself adds the subject, the text and the save.
struct Addressee {
  const char* name;
  const char* keys;  // the answers up to the subject
  const char* to;    // the header's To field
  long counterOf;    // whose new-message counter rises (0: nobody's)
  // An empty notice also demands that no "Continue?" shows up at all; any other text must stand
  // right before " - Continue? ".
  const char* notice;
};

// GoogleTest finds this by argument-dependent lookup and names the row in a failure, instead of
// dumping the struct's bytes.
void PrintTo(const Addressee& c, std::ostream* os) { *os << c.name; }

class Addressing : public testing::TestWithParam<Addressee> {};

TEST_P(Addressing, TheAnswerBecomesTheToField) {
  const Addressee& c = GetParam();
  EditorBoard b;
  b.AddUser(25, "MARY", "JONES", 5, "GENERAL");
  b.AddUser(26, "PETER", "PAN", 0);
  // Level 1 lies above PETER's 0 and below the 5 of both others, so his row alone meets the access
  // notice. RUTH has the access but names YOUTH as home while the caller writes in GENERAL.
  core::MessageBaseLevel(b.state) = 1;  // the base's level
  b.AddUser(27, "RUTH", "OTHERS", 5, "YOUTH");
  b.Write(std::string(c.keys) + "Hi\rN" "Hello\r\rS");
  ASSERT_THAT(b.Said(), Contains("Message saved."));
  // Record 1 of a .MSG file holds the count and level, so the header of a new base's first message
  // is record 2.
  MessageHeader h(b.Msg(2));
  EXPECT_EQ(h.to(), Pad(c.to, 38));
  if (*c.notice) {
    EXPECT_THAT(b.Transcript(), HasSubstr(std::string(c.notice) + " - Continue? "));
  } else {
    EXPECT_THAT(b.Transcript(), Not(HasSubstr("Continue?")));
  }
  if (c.counterOf > 0) {
    // AddUser stores "00", and the raised counter is written left-aligned in its two characters,
    // hence "1 ". PETER's and RUTH's counters rise too once the notice is accepted.
    EXPECT_EQ(b.User(c.counterOf).Text(core::UserRecord::kNewMessageCount), "1 ");
    EXPECT_EQ(NewMessageNotice(b.Record("MSGS/INDEX.MSG", 80, 2)).addressee(), c.counterOf);
  }
}

// Users 2 and 25 are both MARY JONES: the plain name stops at record 2, and only the ",25" start
// reaches the second. The rows register as suite Editor/Addressing, so the plain TESTs named
// Addressing below can use another fixture class.
INSTANTIATE_TEST_SUITE_P(
    Editor, Addressing,
    testing::Values(
        Addressee{"EmptyIsEveryone", "\r", "*ALL*", 0, ""},
        Addressee{"FullName", "mary jones\r", "MARY JONES,2", 2, ""},
        // From record 25 on, and two letters of each name find the full names.
        Addressee{"SearchFromRecordWithPartialNames", "MA JO,25\r", "MARY JONES,25", 25, ""},
        Addressee{"UnknownConfirmed", "NOBODY THERE\rY", "NOBODY THERE,0 (?)", 0, "Unknown user"},
        Addressee{"BelowTheBaseLevel", "PETER PAN\rY", "PETER PAN,26", 26,
                  "User cannot access this message base"},
        Addressee{"OtherHomeBase", "RUTH OTHERS\rY", "RUTH OTHERS,27", 27,
                  "YOUTH is users home message base"}),
    [](const auto& info) { return std::string(info.param.name); });

// The N comes before the subject is asked, so the editor leaves for the message menu and the
// base's file is not even created.
TEST(Addressing, NoAtTheNoticeAbortsWithNothingWritten) {
  EditorBoard b;
  EXPECT_EQ(b.Write("NOBODY THERE\rN").file, "WMSGS.OVL");
  EXPECT_THAT(b.Said(), Contains("Message aborted."));
  EXPECT_THAT(b.Transcript(), Not(HasSubstr("Subject:")));
  EXPECT_FALSE(b.Exists("MSGS/GENERAL.MSG"));
}

// The refusal asks the To question again, so the second answer in the same run of keys is the one
// that counts.
TEST(Addressing, FirstNameAloneIsRefused) {
  EditorBoard b;
  b.Write("MARY\rMARY JONES\rHi\rN" "Hello\r\rS");
  EXPECT_THAT(b.Said(), Contains("Enter a FIRST & LAST name!"));
  EXPECT_EQ(MessageHeader(b.Msg(2)).to(), Pad("MARY JONES,2", 38));
}

// An empty answer means everyone in a public base, but here the sysop's name from the session with
// user number 1. The mail goes to the MAIL base and the exit to WPRIV.OVL.
TEST(Addressing, PrivateMailDefaultsToTheSysop) {
  EditorBoard b;
  core::EditorMode(b.state) = "P";
  EXPECT_EQ(b.Write("\rHi\rN" "Hello\r\rS").file, "WPRIV.OVL");
  EXPECT_THAT(b.Transcript(), HasSubstr("To (CR = JOHN SYSOP Sysop): "));
  EXPECT_EQ(MessageHeader(b.Msg(2, "MAIL")).to(), Pad("JOHN SYSOP,1", 38));
}

TEST(Addressing, AReplyTakesThePresetAddresseeAndTheRepliedNumber) {
  EditorBoard b;
  core::NextAction(b.state) = "R";
  core::ReplyAddressee(b.state) = "MARY JONES,2                         ";
  core::MessageReplyFlag(b.state) = -1;
  core::CurrentMessage(b.state) = 17;
  // The keys start with the subject because a reply skips the To question; an extra Return here
  // would be taken as an empty subject, which aborts.
  b.Write("Re: hello\rN" "Hello\r\rS");
  EXPECT_THAT(b.Transcript(), Not(HasSubstr("To (")));
  MessageHeader h(b.Msg(2));
  EXPECT_EQ(h.to(), Pad("MARY JONES,2", 38));
  // The number comes from the session's current message, 17, although the base holds no such
  // message; it is put before the typed subject and also kept in its own field.
  EXPECT_EQ(h.subject(), Pad("# 17 Re: hello", 70));
  EXPECT_EQ(h.replyReference(), Pad("# 17 ", 10));
  EXPECT_EQ(NewMessageNotice(b.Record("MSGS/INDEX.MSG", 80, 2)).toLastName(), Pad("JONES", 15));
}

// The fixture leaves the next action at "E", so neither the preset name nor message number 17 may
// reach the header, and the To question is asked as usual.
TEST(Addressing, ANewMessageDropsAStalePreset) {
  EditorBoard b;
  core::ReplyAddressee(b.state) = "MARY JONES,2";
  core::CurrentMessage(b.state) = 17;
  b.Write(ToAllKeys("Hi", {"Hello"}));
  EXPECT_EQ(MessageHeader(b.Msg(2)).to(), Pad("*ALL*", 38));
  EXPECT_EQ(MessageHeader(b.Msg(2)).subject(), Pad("Hi", 70));
}

TEST(Subject, SeventyCharactersAreTheMostAndEmptyAborts) {
  const std::string seventy(70, 'x');
  {
    EditorBoard b;
    // The first answer has 71 characters and is refused whole, not cut; the second has exactly 70
    // and fills the field, so the comparison needs no padding.
    b.Write("\r" + seventy + "x\r" + seventy + "\rN" "Hello\r\rS");
    EXPECT_THAT(b.Said(), Contains("Sorry, maximum characters allowed is 70."));
    EXPECT_EQ(MessageHeader(b.Msg(2)).subject(), seventy);
  }
  {
    EditorBoard b;
    EXPECT_EQ(b.Write("\r\r").file, "WMSGS.OVL");
    EXPECT_THAT(b.Said(), Contains("Message aborted."));
    EXPECT_FALSE(b.Exists("MSGS/GENERAL.MSG"));
  }
}

}  // namespace
}  // namespace messages::editor::testing_editor
