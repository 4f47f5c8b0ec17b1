// Who may post, where the caller goes afterwards, and the CB-chat line.
#include "messages/tests/editor/editor_fixture.h"
#include "core/session_messages.h"
#include "tests/support/dialogue_ports.h"

namespace messages::editor::testing_editor {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

struct Refusal {
  const char* name;
  int record;  // userRecordNumber
  int restriction;
  const char* base;
  const char* home;
  const char* notice;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class PostingRefused : public testing::TestWithParam<Refusal> {};

TEST_P(PostingRefused, ShowsTheNoticeTouchesNoFileAndGoesBack) {
  const Refusal& c = GetParam();
  EditorBoard b;
  b.state.userRecordNumber() = int16_t(c.record);
  b.state.macroMode() = int16_t(c.restriction);
  b.state.messageBaseName() = c.base;
  b.state.homeBaseName() = c.home;
  const double before = b.clock.Timer();
  EXPECT_EQ(b.Write("\rHi\r").file, "WMSGS.OVL");
  EXPECT_THAT(b.Said(), Contains(c.notice));
  EXPECT_THAT(b.Transcript(), Not(HasSubstr("To (")));
  EXPECT_GE(b.clock.Timer() - before, c.record == 0 ? 3 : 2);
  EXPECT_FALSE(b.Exists("MSGS/GENERAL.MSG"));
  EXPECT_FALSE(b.Exists("NET/GENERAL.NET"));
}

INSTANTIATE_TEST_SUITE_P(
    Editor, PostingRefused,
    testing::Values(
        Refusal{"Unregistered", 0, 0, "GENERAL", "", "Unregistered callers not allowed to post messages"},
        Refusal{"NoPosting", 3, 3, "GENERAL", "", "Restricted - no Posting Mail or Messages!"},
        Refusal{"NoPublic", 3, 5, "GENERAL", "", "Restricted - no Posting Public Messages!"},
        Refusal{"MailAndHomeElsewhere", 3, 7, "GENERAL", "YOUTH",
                "Restricted to Private Mail and YOUTH"},
        Refusal{"NoBase", 3, 0, "   ", "", "No message base chosen - choose one in the message menu first."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Posting, RestrictionFiveAndSevenPostInTheirOwnBases) {
  {
    EditorBoard b;  // 5: private mail is allowed
    b.state.macroMode() = 5;
    b.state.messageBaseName() = "MAIL";
    core::EditorMode(b.state) = "P";
    EXPECT_EQ(b.Write("\rHi\rN" "Hello\r\rS").file, "WPRIV.OVL");
    EXPECT_THAT(b.Said(), Contains("Message saved."));
  }
  {
    EditorBoard b;  // 7: the home base the notice names is open
    b.state.macroMode() = 7;
    b.state.homeBaseName() = "GENERAL ";
    EXPECT_EQ(b.Write(ToAllKeys("Hi", {"Hello"})).file, "WMSGS.OVL");
    EXPECT_THAT(b.Said(), Contains("Message saved."));
  }
}

TEST(Posting, RestrictionFourWritesPrivateMailToTheSysopEvenAsANewMessage) {
  EditorBoard b;
  b.state.macroMode() = 4;
  EXPECT_EQ(b.Write("Hi\rN" "Hello\r\rS").file, "WPRIV.OVL");
  EXPECT_THAT(b.Said(), Contains("Restricted to Private MAIL - to Sysop!"));
  EXPECT_THAT(b.Transcript(), Not(HasSubstr("To (")));
  EXPECT_EQ(MessageHeader(b.Msg(2, "MAIL")).to(), Pad("JOHN SYSOP,1", 38));
  EXPECT_EQ(b.User(1).Text(core::UserRecord::kPrivateMailCount), "1");
  EXPECT_FALSE(b.Exists("MSGS/INDEX.MSG")) << "private mail leaves no notice";
}

TEST(Posting, RestrictionEightKeepsTheReviewAddresseeAndGoesToTheMainMenu) {
  EditorBoard b;
  b.state.macroMode() = 8;
  core::NextAction(b.state) = "R";
  core::ReplyAddressee(b.state) = "MARY JONES,2";
  core::CurrentMessage(b.state) = 7;
  b.Write("Hi\rN" "Hello\r\rS");
  EXPECT_THAT(b.Said(), Contains("Message subject to review"));
  EXPECT_THAT(b.Said(), Contains("Message will be stored in: WITNESS"));
  MessageHeader h(b.Msg(2, "WITNESS"));
  EXPECT_EQ(h.to(), Pad("**Restricted**", 38));
  EXPECT_EQ(h.subject(), Pad("# 7 Hi", 70));
  NewMessageNotice n(b.Record("MSGS/INDEX.MSG", 80, 2));
  EXPECT_EQ(n.addressee(), 0);
  EXPECT_EQ(n.toLastName(), Pad("**Restricted**", 15));
  EXPECT_EQ(b.User(2).Text(core::UserRecord::kNewMessageCount), "00");
}

// A new message under a restriction that names the addressee keeps the addressee
// but answers nothing, even after the caller read a message.
TEST(Posting, ANewMessageUnderAForcedAddresseeIsNoReply) {
  for (int restriction : {4, 8}) {
    SCOPED_TRACE(restriction);
    EditorBoard b;
    b.state.macroMode() = int16_t(restriction);
    core::NextAction(b.state) = "E";
    core::CurrentMessage(b.state) = 3;  // the message read last
    b.Write("A new question\rN" "Hello\r\rS");
    const std::string stem = restriction == 4 ? "MAIL" : "WITNESS";
    MessageHeader h(b.Msg(2, stem));
    EXPECT_EQ(h.to(), Pad(restriction == 4 ? "JOHN SYSOP,1" : "**Restricted**", 38));
    EXPECT_EQ(h.subject(), Pad("A new question", 70));
    EXPECT_EQ(h.replyReference(), Pad("", 10));
    EXPECT_EQ(b.dir.Read("NET/" + stem + ".NET").substr(129, 5), "+GLW ");
  }
}

// The modes write into MAIL or WITNESS; whichever way the caller leaves, the base
// the editor was entered from is the base the caller goes back with.
TEST(Posting, TheCallerLeavesWithTheBaseTheEditorWasEnteredFrom) {
  struct Case {
    const char* what;
    int restriction;
    std::string keys;
    const char* target;
  };
  const Case cases[] = {
      {"witness message saved", 8, "Hi\rN" "Hello\r\rS", "WMENU.OVL"},
      {"witness message abandoned", 8, "Hi\rN" "Hello\r\rA", "WMENU.OVL"},
      {"private mail to the sysop saved", 4, "Hi\rN" "Hello\r\rS", "WPRIV.OVL"},
      {"private mail, subject left empty", 6, "\r\r", "WPRIV.OVL"},
      {"witness message, caller gone", 8, "Hi\rN" "Hello\r", "WBYE.OVL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorBoard b;
    b.state.macroMode() = int16_t(c.restriction);
    EXPECT_EQ(b.Write(c.keys).file, c.target);
    EXPECT_EQ(b.state.messageBaseName(), "GENERAL");
  }
}

// INDEX names the notice file: a public message is never written into it.
TEST(Posting, TheNoticeFileIsNoBaseToWriteIn) {
  EditorBoard b;
  b.state.messageBaseName() = "INDEX";
  EXPECT_EQ(b.Write(ToAllKeys("Hi", {"Hello"})).file, "WMSGS.OVL");
  EXPECT_THAT(b.Said(), Contains("No message base chosen - choose one in the message menu first."));
  EXPECT_FALSE(b.Exists("MSGS/INDEX.MSG"));
}

TEST(Editor, StatusLineAndErrorLogNameTheBase) {
  EditorBoard b;
  b.state.viewCallerSwitch() = 1;
  core::ReplyAddressee(b.state) = "MARY JONES,2";
  core::NextAction(b.state) = "R";
  // A message directory that is a file: the save fails with a file error.
  std::filesystem::remove_all(b.dir.path() / "MSGS");
  b.dir.Write("MSGS", "not a directory");
  b.Write("Hi\rN" "Hello\r\rS");
  EXPECT_THAT(b.console.Row(25), HasSubstr("JOHN DOE, 3 Entering a Message in GENERAL base 2400 baud at 12:00:00"));
  ASSERT_EQ(b.ErrorLog().size(), 1u);
  // The module's own form: number and line, who, the date and the base; no time.
  EXPECT_THAT(b.ErrorLog()[0], testing::MatchesRegex("Message Entry Error [0-9]+  line [0-9]+  by JOHN DOE on "
                                                     "[0-9]{2}-[0-9]{2}-[0-9]{4} GENERAL"));
}

// The CB-chat line is hung up while the caller writes and armed again at the end,
// once its minute of the day has come.
TEST(Editor, ChatLineIsQuietWhileWriting) {
  // The second line's modem taken off-hook, and set to ring again.
  const std::string kHangUp = "ATH1M0", kArm = "ATM1Q1S2=255S10=30S0=0";
  struct Case {
    int32_t chatMinute;
    int32_t stateBefore;
    bool disabled;
  };
  for (const Case c : {Case{12 * 60, 2, true}, Case{13 * 60, 2, false}, Case{0, 2, false}}) {
    EditorBoard b;
    testing_support::DialoguePorts ports(b);
    b.state.chatLineMinute = c.chatMinute;
    b.state.secondLineState = c.stateBefore;
    b.Write(ToAllKeys("Hi", {"Hello"}));
    EXPECT_EQ(b.line.transcript().find("CB CHAT now disabled") != std::string::npos, c.disabled);
    EXPECT_EQ(b.line.transcript().find("CB CHAT is Enabled") != std::string::npos, c.disabled);
    // Hung up while the message is written, armed again after.
    std::vector<std::string> control;
    for (const std::string& command : ports.second->commands)
      if (command == kHangUp || command == kArm) control.push_back(command);
    const std::vector<std::string> expected =
        c.disabled ? std::vector<std::string>{kHangUp, kArm} : std::vector<std::string>{};
    EXPECT_EQ(control, expected);
    EXPECT_EQ(b.state.secondLineState, 2);
  }
}

}  // namespace
}  // namespace messages::editor::testing_editor
