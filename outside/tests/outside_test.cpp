// Dialogue tests of the stand-in modules: the menus hand the caller on by letter,
// the notices return, the sysop chat reaches both sides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/session_board.h"
#include "core/session_messages.h"
#include "core/user_record.h"
#include "messages/message_base.h"
#include "messages/tests/base_fixture.h"
#include "outside/modules.h"
#include "tests/support/dialogue.h"
#include "tests/support/dialogue_ports.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing_support::Dialogue;

// WSEARCH.OVL is not in the list: the test of a module not installed counts on that, and adding it
// here would make that test fail.
void InstallAll(Dialogue& d) {
  for (const char* f : {"WMSGS.OVL", "WFILES.OVL", "WNEWS.OVL", "SEEKER.OVL", "QUIZZER.OVL",
                        "AWARE.OVL", "ECHO.OVL", "WPLAY.OVL", "WPRIV.OVL", "WUSER.OVL",
                        "WOPTS.OVL", "WBYE.OVL", "WMENU.OVL", "WENTRY.OVL"})
    d.InstallModule(f);
}

TEST(MainMenu, AsksForColourOncePerCallAndHandsOnByLetter) {
  Dialogue d;
  InstallAll(d);
  d.m.info = outside::MainMenuInfo();
  d.line.Type("yb");
  auto to = d.Run(outside::MainMenu);
  EXPECT_EQ(to.file, "SEEKER.OVL");
  EXPECT_EQ(d.state.attrHighlight(), "\x1b[1;33m");
  EXPECT_EQ(d.state.attrNormal(), "\x1b[0m");
  // attr(12) is the last string the loop in SetDisplayStrings fills, so it shows the loop went to
  // the end.
  EXPECT_FALSE(d.state.attr(12).empty());
  EXPECT_THAT(d.line.transcript(), HasSubstr("Would you like ANSI colour (Y/N)?"));

  // Back in the menu later in the call: no question, the strings stay.
  Dialogue again;
  InstallAll(again);
  // The copied state carries the colour answer 2, so m goes to the menu; asked again, the question
  // would take that key.
  again.state = d.state;
  again.line.Type("m");
  EXPECT_EQ(again.Run(outside::MainMenu).file, "WMSGS.OVL");
  EXPECT_THAT(again.line.transcript(), testing::Not(HasSubstr("colour")));

  // A caller who says no gets empty strings.
  Dialogue plain;
  InstallAll(plain);
  plain.line.Type("ng");
  EXPECT_EQ(plain.Run(outside::MainMenu).file, "WBYE.OVL");
  EXPECT_EQ(plain.state.attrHighlight(), "");
  EXPECT_EQ(plain.state.attrNormal(), "");
}

TEST(MainMenu, EveryLetterReachesItsModule) {
  // T is missing because its module is not installed here, C and W because they run actions and
  // end in no hand-over.
  const std::pair<char, const char*> letters[] = {
      {'M', "WMSGS.OVL"},  {'F', "WFILES.OVL"}, {'I', "WNEWS.OVL"}, {'B', "SEEKER.OVL"},
      {'Q', "QUIZZER.OVL"}, {'A', "AWARE.OVL"}, {'E', "WPLAY.OVL"}, {'P', "WPRIV.OVL"},
      {'U', "WUSER.OVL"},  {'Y', "WOPTS.OVL"},  {'G', "WBYE.OVL"},
  };
  for (auto [letter, file] : letters) {
    Dialogue d;
    InstallAll(d);
    d.state.colourAnswer() = 1;  // colour already asked
    // Setting bit 0x20 makes the letter lower case, M (0x4d) to m (0x6d), so the menu's
    // upper-casing is tested too.
    d.line.Type(std::string(1, char(letter | 0x20)));
    EXPECT_EQ(d.Run(outside::MainMenu).file, file) << letter;
  }
}

TEST(MainMenu, GatesLettersByCommandLevel) {
  Dialogue d;
  InstallAll(d);
  d.state.colourAnswer() = 1;
  d.state.accessLevel() = 2;
  core::CommandLevel(d.state, core::kMessagesCommand) = 5;
  core::CommandLevel(d.state, core::kUserCommand) = 2;  // U is open at level 2
  // m needs level 5 and is refused at level 2; the loop then reads u, whose level 2 is met
  // exactly.
  d.line.Type("mu");
  EXPECT_EQ(d.Run(outside::MainMenu).file, "WUSER.OVL");
  EXPECT_THAT(d.line.transcript(), HasSubstr("Sorry, your access level does not open that command."));
}

TEST(MainMenu, AModuleNotInstalledIsReportedAndLogged) {
  Dialogue d;
  InstallAll(d);
  d.state.colourAnswer() = 1;
  d.m.info = outside::MainMenuInfo();
  d.line.Type("tg");  // no WSEARCH.OVL on this board
  EXPECT_EQ(d.Run(outside::MainMenu).file, "WBYE.OVL");
  EXPECT_THAT(d.line.transcript(), HasSubstr("Sorry, WSEARCH.OVL is not installed on this board."));
  ASSERT_EQ(d.ErrorLog().size(), 1u);
  // The title comes from MainMenuInfo and 53 is the number logged for kFileNotFound. The match
  // stops before the line number, which moves with edits of the menu code.
  EXPECT_THAT(d.ErrorLog()[0], testing::StartsWith("Main Menu Error 53  in line"));
}

TEST(MainMenu, CArmsTheSecondLine) {
  Dialogue d;
  InstallAll(d);
  d.state.colourAnswer() = 1;
  testing_support::DialoguePorts ports(d);
  d.line.Type("cg");
  EXPECT_EQ(d.Run(outside::MainMenu).file, "WBYE.OVL");
  EXPECT_EQ(ports.second->Count("ATM1Q1S2=255S10=30S0=0"), 1) << "the second line's modem set to ring";
  // ArmCbChat sets -1, and ControlSecondLine has moved it on to 2 by the end of the run.
  EXPECT_EQ(d.state.secondLineState, 2);
}

// No colour answer is set: the games menu asks no question, so the first key is already the
// choice. Return goes by returnTarget, and e means ECHO here, not the games menu as in the main
// menu.
TEST(GamesMenu, LettersAndReturn) {
  for (auto [keys, file] : {std::pair{"\r", "WMENU.OVL"}, {"e", "ECHO.OVL"}, {"b", "SEEKER.OVL"}}) {
    Dialogue d;
    InstallAll(d);
    d.line.Type(keys);
    EXPECT_EQ(d.Run(outside::GamesMenu).file, file) << keys;
  }
}

TEST(StandIns, SayWhatTheyAreAndReturn) {
  // No module is installed, yet the hand-over works, since Notice calls HandOver without looking
  // for the file first.
  Dialogue d;
  EXPECT_EQ(d.Run(outside::UserFunctions).file, "WMENU.OVL");
  EXPECT_THAT(d.line.transcript(), HasSubstr("USER FUNCTIONS"));
}

TEST(PrivateMail, WritesThroughTheEditorAndEndsPrivateModeOnTheWayOut) {
  {
    Dialogue d;
    InstallAll(d);
    d.state.messageBaseName() = "GENERAL";
    d.line.Type("w");
    EXPECT_EQ(d.Run(outside::PrivateMail).file, "WENTRY.OVL");
    // The hand-over leaves the action before its clearing lines run, so the editor finds the
    // private-mail state still set.
    EXPECT_EQ(core::EditorMode(d.state), "P");
    EXPECT_EQ(core::NextAction(d.state), "E");
    EXPECT_EQ(d.state.messageBaseName(), "MAIL");
  }
  {
    Dialogue d;  // back from the editor
    InstallAll(d);
    // The state given to the editor is still set; PrivateMail clears it on entry, before its menu
    // runs, so Return leaves with neither value.
    core::EditorMode(d.state) = "P";
    d.state.messageBaseName() = "MAIL";
    d.line.Type("\r");
    EXPECT_EQ(d.Run(outside::PrivateMail).file, "WMENU.OVL");
    EXPECT_EQ(core::EditorMode(d.state), "");
    EXPECT_EQ(d.state.messageBaseName(), "");
  }
}

// Mail the board tells a caller about at logon can be read: the caller's own private
// messages are shown and marked received, the others' are not, and the waiting-mail
// counter is cleared so the next logon does not announce the same mail again.
TEST(PrivateMail, ReadsTheCallersMailAndClearsTheWaitingCounter) {
  using messages::testing_base::kEnd;
  using messages::testing_base::PrivateMessage;
  Dialogue d;
  InstallAll(d);
  core::UserFile users(d.files);
  // Both user records must exist first: appending a private message raises the waiting counter in
  // the addressee's record, as the ASSERT below checks.
  for (long n = 1; n <= 2; ++n) users.Write(n, core::UserRecord());
  const messages::MessageDirs dirs{"MSGS\\", "MSGS\\"};
  std::filesystem::create_directories(d.dir.path() / "MSGS");
  messages::NewMessage toMary = PrivateMessage("For Mary", {"See you on Sunday. " + kEnd});
  toMary.privateMail = true;
  messages::NewMessage toAnn = toMary;
  toAnn.to = "ANN LEE,1";
  toAnn.addresseeNumber = 1;
  toAnn.subject = "For Ann";
  toAnn.lines = {"Not for Mary. " + kEnd};
  // Ann's message goes in first, so Mary's is number 2 and her list must pass over number 1.
  messages::AppendMessage(d.files, dirs, "MAIL", 0, toAnn);
  messages::AppendMessage(d.files, dirs, "MAIL", 0, toMary);
  ASSERT_EQ(users.Read(2).privateMailCount(), 1);

  core::MessageDirectory(d.state) = "MSGS\\";
  d.state.firstName() = "MARY";
  d.state.lastName() = "ROE";
  d.state.userRecordNumber() = 2;
  // The session has its own copy of the counter beside the one in the user file, and reading must
  // lower both.
  d.state.privateMailCount() = 1;
  // Each message waits for N, R or Q; the keys come at the prompts.
  d.line.Type("r");
  d.line.TypeAfter(1, "q");
  d.line.TypeAfter(2, "\r");
  EXPECT_EQ(d.Run(outside::PrivateMail).file, "WMENU.OVL");
  EXPECT_THAT(d.line.transcript(), HasSubstr("Subject: For Mary"));
  EXPECT_THAT(d.line.transcript(), HasSubstr("See you on Sunday."));
  EXPECT_THAT(d.line.transcript(), testing::Not(HasSubstr("Not for Mary")));
  EXPECT_EQ(users.Read(2).privateMailCount(), 0);
  EXPECT_EQ(users.Read(1).privateMailCount(), 1);
  EXPECT_EQ(d.state.privateMailCount(), 0);

  auto base = messages::OpenBase(d.files, "MSGS\\", "MAIL", 0, messages::RepairVariant::kReader);
  // The date is today's by the test's clock, as mm-dd-yy. Ann's message keeps [sent], the mark
  // that lists a message as new.
  EXPECT_EQ(base->ReadHeader(2).received().substr(0, 8), "01-30-91");
  EXPECT_EQ(base->ReadHeader(1).received().substr(0, 6), "[sent]");

  // Nothing waiting: said so.
  Dialogue none;
  InstallAll(none);
  // A record number of 1 gets past the check for registered callers; with no mail written here,
  // the missing base file gives the answer.
  none.state.userRecordNumber() = 1;
  none.state.firstName() = "ANN";
  none.state.lastName() = "LEE";
  none.line.Type("r\r");
  none.Run(outside::PrivateMail);
  EXPECT_THAT(none.line.transcript(), HasSubstr("There is no private mail for you."));
}

TEST(NetMail, CallerGoesToTheMenuAndTheWaitingLoopStartsAgain) {
  Dialogue caller;
  EXPECT_EQ(caller.Run(outside::NetMail).file, "WMENU.OVL");

  Dialogue mailer;
  mailer.state.userRecordNumber() = 0;
  EXPECT_EQ(mailer.Run(outside::NetMail).file, "WBYE.OVL");

  Dialogue waiting;
  waiting.state.userRecordNumber() = 0;
  // Without carrier there is no line to hang up, so the entry program starts afresh and nothing is
  // sent to the line.
  waiting.line.DropCarrier();
  auto to = waiting.Run(outside::NetMail);
  EXPECT_EQ(to.file, "WICK");
  EXPECT_FALSE(to.keepSession);
  EXPECT_EQ(waiting.line.transcript(), "");
}

TEST(SysopChat, BothSidesSeeTheTextAndEscapeEndsIt) {
  Dialogue d;
  // Entered from the sysop's menu: the call is still taken over.
  d.state.savedPortNumber() = 1;
  d.state.portNumber() = 0;
  // Each pass of the chat takes one sysop key, then one caller key: y and h, then o and i, which
  // gives yhoi. The third pass ends the line for both sides, and escape ends the chat on the
  // fourth.
  d.console.PushKeys("yo\r\x1b");
  d.line.Type("hi\r");
  auto to = d.Run(outside::SysopChat);
  EXPECT_EQ(to.file, "WMENU.OVL");
  EXPECT_EQ(d.state.portNumber(), 1);
  EXPECT_EQ(d.state.savedPortNumber(), 0);
  std::vector<std::string> lines = d.line.Lines();
  EXPECT_THAT(lines, Contains("yhoi"));  // typed at the same time, shown as it came
  EXPECT_THAT(d.console.Dump(), HasSubstr("yhoi"));
  EXPECT_THAT(d.line.transcript(), HasSubstr("Back to the main menu."));
}

}  // namespace
