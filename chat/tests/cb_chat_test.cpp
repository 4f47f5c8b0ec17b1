/*
 * Plays whole chats over scripted lines and checks what the screens show, what the transcript file
 * holds and where the main caller is handed afterwards. Keystrokes are queued on the lines and the
 * local keyboard first, then Run carries CbChat through to its hand-over, and the results are read
 * after that. The fixture supplies a second line that is already connected, so a script begins
 * with the answer to the name prompt. The parser of that answer is also tested alone, without a
 * chat.
 */
#include "chat/cb_chat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/session_board.h"
#include "core/user_record.h"
#include "tests/support/dialogue.h"

namespace chat {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// A bare number also stays in lastName as typed, so "12" gives record 12 and last name "12", while
// a number after a comma leaves both names empty. With several words the first blank divides them:
// MARY ANN SMITH gives MARY and ANN SMITH.
TEST(LogonAnswer, NumberNameOrLastName) {
  struct Case {
    const char* typed;
    long record;
    const char* first;
    const char* last;
  } cases[] = {
      {"12", 12, "", "12"},
      {"MARY SMITH,12", 12, "", ""},
      {"MARY SMITH", 0, "MARY", "SMITH"},
      {"MARY ANN SMITH", 0, "MARY", "ANN SMITH"},
      {"SMITH  ", 0, "", "SMITH"},
  };
  for (const Case& c : cases) {
    const LogonAnswer a = ReadLogonAnswer(c.typed);
    EXPECT_EQ(a.wantedRecord, c.record) << c.typed;
    EXPECT_EQ(a.firstName, c.first) << c.typed;
    EXPECT_EQ(a.lastName, c.last) << c.typed;
  }
}

// A second line that remembers DTR.
class SecondLine : public testing_support::ScriptedLine {
 public:
  using ScriptedLine::ScriptedLine;
  // Notes a drop and does not clear it when DTR is raised again, so a hang-up stays visible after
  // the run.
  void SetDtr(bool on) override {
    if (!on) dtrDropped = true;
    ScriptedLine::SetDtr(on);
  }
  bool dtrDropped = false;
};

// JOHN DOE on line 1 at 2400, a second caller connected on line 2, USER.DAT with
// MARY SMITH (password LAMB) in record 12.
struct Chat : testing_support::Dialogue {
  SecondLine two{clock};
  Chat() {
    m.info = ChatInfo();
    m.secondLine = &two;
    state.lineSpeed() = 2400;
    state.secondLineState = 2;
    core::SysopFirstName(state) = "JOHN";
    core::SysopLastName(state) = "SYSOP";
    core::WorkDirectory(state) = "WORK\\";
    dir.Write("WORK/README", "");
    core::UserFile users(files);
    // Records 1 to 11 are written without a name so that MARY SMITH lands in record 12, the number
    // the logon tests type.
    for (long n = 1; n <= 12; ++n) {
      core::UserRecord r;
      if (n == 12) {
        r.Set(core::UserRecord::kFirstName, "MARY");
        r.Set(core::UserRecord::kLastName, "SMITH");
        r.Set(core::UserRecord::kPassword, "LAMB");
      }
      users.Write(n, r);
    }
  }
  std::vector<std::string> Transcript() {
    std::vector<std::string> lines;
    std::string text = dir.Read("WORK/-WCB.DAT");
    // Splits at CR LF and drops whatever follows the last one, so a line still open when the chat
    // ends is not counted.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
};

TEST(CbChat, TheSecondCallerLogsOnAndEveryKeyReachesEveryone) {
  Chat t;
  t.two.Type("mary smith\rlamb\r");
  // The delays of 5, 10 and 20 bring hello first, then hi there, then ab, the order in which the
  // transcript is checked.
  t.two.TypeAfter(10, "hi there\r");
  t.line.TypeAfter(5, "hello\r");
  t.line.TypeAfter(20, "ab\bc\r\x1b");
  const core::HandOverTarget to = t.Run(CbChat);
  EXPECT_EQ(to.file, "WMENU.OVL");

  EXPECT_THAT(t.line.transcript(), HasSubstr("Please wait a moment while other user logs in..."));
  EXPECT_THAT(t.two.transcript(), HasSubstr("Password ****"));
  EXPECT_THAT(t.two.transcript(), Not(HasSubstr("LAMB")));
  for (const std::string& seen : {t.line.transcript(), t.two.transcript(), t.console.printed}) {
    EXPECT_THAT(seen, HasSubstr("Entering CB Chat - enter ? for help"));
    EXPECT_THAT(seen, HasSubstr("{JOHN} hello\r\n"));
    EXPECT_THAT(seen, HasSubstr("{MARY} hi there\r\n"));
    EXPECT_THAT(seen, HasSubstr("Exiting CB Chat!"));
  }
  // The backspace goes out as back, blank, back, which wipes the b on the caller's screen; the
  // file gets only the corrected line, "ac".
  EXPECT_THAT(t.line.transcript(), HasSubstr("{JOHN} ab\b \bc"));
  EXPECT_THAT(t.Transcript(), ElementsAre("WCB 12:00:00 on 01-30-1991 with JOHN DOE & MARY SMITH",
                                          "{JOHN} hello", "{MARY} hi there", "{JOHN} ac"));
  // The second caller is hung up by DTR; the modem is then reset and off-hook.
  EXPECT_TRUE(t.two.dtrDropped);
  EXPECT_THAT(t.two.transcript(), EndsWith("ATZ\n\rATH1M0\n\r"));
  EXPECT_EQ(t.state.secondLineState, 0);
  EXPECT_EQ(t.state.portNumber(), 1);
}

TEST(CbChat, ARecordNumberLogsOnWithThePassword) {
  // The name before the comma does not count: ANYONE,12 logs on as record 12, and the chat shows
  // MARY from that record.
  for (const char* typed : {"12", "ANYONE,12"}) {
    Chat t;
    t.two.Type(std::string(typed) + "\rLAMB\rx\r\x1b");
    t.Run(CbChat);
    EXPECT_THAT(t.line.transcript(), HasSubstr("{MARY} x")) << typed;
  }
}

TEST(CbChat, ANewUserChatsAsJDoeAndThreeFailuresHangLineTwoUp) {
  Chat t;
  // An empty name answered with Y leads into the chat without a password.
  t.two.Type("\rY" "yo\r\x1b");
  t.Run(CbChat);
  EXPECT_THAT(t.line.transcript(), HasSubstr("{J. Doe} yo"));

  Chat f;
  // One wrong password each by full name, record number and last name. N answers the question
  // after the first and second failure; the third needs no answer because the logon ends there.
  f.two.Type("MARY SMITH\rWOLF\rN" "12\rWOLF\rN" "SMITH\rSHEEP\r");
  const core::HandOverTarget to = f.Run(CbChat);
  EXPECT_EQ(to.file, "WMENU.OVL") << "the main caller goes on";
  EXPECT_THAT(f.two.transcript(), HasSubstr("Too many incorrect entries."));
  EXPECT_TRUE(f.two.dtrDropped);
  EXPECT_EQ(f.state.secondLineState, 0);
  EXPECT_THAT(f.line.transcript(), Not(HasSubstr("Entering CB Chat")));
}

TEST(CbChat, HelpLineBreaksAndTheNameAtALineStart) {
  Chat t;
  t.two.Type("\rY");
  const std::string sixty(60, 'a'), fiftyNine(59, 'b');
  // The opening ? stands at a line start and asks for help, while the one ending "what?" is plain
  // text. After 59 letters the blank is character 60 and the line goes on; after 60 letters it is
  // character 61 and breaks the line, so d starts behind a new name.
  t.line.TypeAfter(5, "?" "what?\r" + fiftyNine + " " + "c\r" + sixty + " " + "d\r" + "\r" + "\x1b");
  t.Run(CbChat);
  EXPECT_THAT(t.line.transcript(), HasSubstr("Bible Search-Reference --> B"));
  EXPECT_THAT(t.two.transcript(), Not(HasSubstr("Bible Search-Reference"))) << "only the one who asked";
  const std::vector<std::string> lines = t.Transcript();
  // The heading and four finished lines; the Return typed at a line start does not add a sixth.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "{JOHN} what?");
  EXPECT_EQ(lines[2], "{JOHN} " + fiftyNine + " c") << "a blank at column 60 does not break";
  EXPECT_EQ(lines[3], "{JOHN} " + sixty + " ") << "a blank past column 60 does";
  EXPECT_EQ(lines[4], "{JOHN} d");
  // Return at a line start is text after the name: the line goes on.
  EXPECT_THAT(t.line.transcript(), HasSubstr("{JOHN} \rExiting CB Chat!"));
}

// A caller who types on without a blank or Enter gets a line break every 79
// characters: the transcript's lines stay short, and nothing typed is lost.
TEST(CbChat, ALineWithoutABlankBreaksAtItsLongest) {
  Chat t;
  t.two.Type("\rY");
  t.line.TypeAfter(5, std::string(200, 'x') + "\r" + "\x1b");
  t.Run(CbChat);
  const std::vector<std::string> lines = t.Transcript();
  // The heading and three pieces, as 200 = 79 + 79 + 42; the first two are closed by the length,
  // the last by the typed Return.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "{JOHN} " + std::string(79, 'x'));
  EXPECT_EQ(lines[2], "{JOHN} " + std::string(79, 'x'));
  EXPECT_EQ(lines[3], "{JOHN} " + std::string(42, 'x'));
  EXPECT_THAT(t.two.transcript(), HasSubstr("{JOHN} " + std::string(79, 'x') + "\r\n{JOHN} x"));
}

TEST(CbChat, EscapeFromAnyoneEndsTheChatForAll) {
  // 0 is the main caller, 1 the second caller and 2 the sysop at the local keyboard.
  for (int who = 0; who < 3; ++who) {
    Chat t;
    t.two.Type("\rY");
    if (who == 0) t.line.TypeAfter(5, "\x1b");
    if (who == 1) t.two.TypeAfter(5, "\x1b");
    if (who == 2) t.console.PushKeys("\x1b");
    EXPECT_EQ(t.Run(CbChat).file, "WMENU.OVL") << who;
    EXPECT_THAT(t.line.transcript(), HasSubstr("Exiting CB Chat!")) << who;
    EXPECT_THAT(t.two.transcript(), HasSubstr("Exiting CB Chat!")) << who;
    EXPECT_TRUE(t.two.dtrDropped) << who;
  }
}

TEST(CbChat, ALostLineEndsTheChat) {
  Chat t;
  t.two.Type("\rYbye");
  t.two.HangUpWhenKeysRunOut();
  EXPECT_EQ(t.Run(CbChat).file, "WMENU.OVL") << "the second caller went: the main caller carries on";
  EXPECT_EQ(t.state.portNumber(), 1);
  EXPECT_EQ(t.state.secondLineState, 0);

  Chat u;
  u.two.Type("\rY");
  u.line.TypeAfter(5, "x");
  u.line.HangUpWhenKeysRunOut();
  EXPECT_EQ(u.Run(CbChat).file, "WBYE.OVL") << "the main caller went: the call ends for both";
  EXPECT_EQ(u.state.carrierLost(), 1);
  EXPECT_TRUE(u.two.dtrDropped);
}

TEST(CbChat, AMainCallerAtTheLocalKeyboardStaysLocal) {
  Chat t;
  t.MakeLocalCall();
  t.two.Type("\rY" "hi\r");
  t.console.PushKeys("");
  t.two.TypeAfter(5, "\x1b");
  EXPECT_EQ(t.Run(CbChat).file, "WMENU.OVL");
  // ChatLines found no remote main caller, so Serve(1) goes back to port 0; a 1 here would make
  // the local caller remote after the chat.
  EXPECT_EQ(t.state.portNumber(), 0);
  EXPECT_THAT(t.console.printed, HasSubstr("{J. Doe} hi"));
}

}  // namespace
}  // namespace chat
