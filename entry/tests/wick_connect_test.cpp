// WICK answers: the ring, the connect reply, the banners, mail programs that
// announce themselves, and calls that do not come through.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/numbers.h"
#include "entry/tests/wick_board.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using wick_test::At;
using wick_test::Outcome;
using wick_test::WickBoard;

constexpr const char* kInit2 = "ATE0V1Q0X1";  // sent by every modem set-up

TEST(WickConnect, AnsweredCallGetsTheBanners) {
  struct Case {
    const char* connect;
    const char* locked;  // lockedSpeedFlag
    double ringsAt;
    int baudRate;
    const char* firstLine;
    const char* shown;
  } cases[] = {
      {"2400/ARQ", "0", At(12, 0, 30), 2400, " (error correcting modem detected)", "Connect 2400 baud at 12:00:3"},
      {"1200", "0", At(12, 0, 30), 1200, "", "Connect 1200 baud at 12:00:3"},
      {"", "0", At(12, 0, 30), 300, "", "Connect 300 baud at 12:00:3"},
      {"1200", "1", At(12, 0, 30), 2400, "", "Connect 1200 baud at 12:00:3"},  // the UART stays at portSpeed
      // Just before midnight: the call goes on into the next day.
      {"2400", "0", At(23, 59, 55), 2400, "", "Connect 2400 baud at 00:00:0"},
      // No call time runs before the logon, however long the board waited.
      {"2400", "0", At(12, 45, 30), 2400, "", "Connect 2400 baud at 12:45:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.connect) + " locked " + c.locked);
    WickBoard b({{wick_test::kLockedSpeed, c.locked}});
    b.d.clock.Set(std::min(c.ringsAt - 20, At(12, 0)));
    b.modem->CallAt(c.ringsAt, c.connect);
    Outcome o = b.Run();
    EXPECT_EQ(o.logon, entry::LogonStart::kWelcome);
    EXPECT_EQ(b.d.state.baudRate(), c.baudRate);
    ASSERT_FALSE(b.modem->speeds.empty());
    EXPECT_EQ(b.modem->speeds.back(), c.baudRate);
    EXPECT_THAT(b.Shown(), HasSubstr(c.shown));
    EXPECT_THAT(b.modem->Lines(), ElementsAre(c.firstLine, "", "[ THE LAMPLIT BULLETIN BOARD ]",
                                              "[ Version 7.0   Jan. 30, 1991 ]", ""));
    EXPECT_EQ(b.modem->Count("ATA"), 1);
    // The connect time of a caller who never logs on counts from the answer.
    const int answered = core::MinuteOfDay(c.ringsAt);
    EXPECT_THAT(b.d.state.logonMinute(), testing::AnyOf(answered, (answered + 1) % 1440));
  }
}

TEST(WickConnect, MailersAnnounceThemselvesInTheFirstThreeSeconds) {
  struct Case {
    const char* sends;
    double after;  // seconds after the connect
    const char* handOver;
    std::optional<entry::LogonStart> logon;
    const char* mailCommand;
    const char* message;  // to the caller after the banners
  } cases[] = {
      {"Wmail", 0.5, "WMENU.OVL", entry::LogonStart::kNamePrompt, "Wmail", "WICK Off-line Mailer detected!"},
      {"xxWmailxx", 2.9, "WMENU.OVL", entry::LogonStart::kNamePrompt, "Wmail", "WICK Off-line Mailer detected!"},
      {"Amail", 1.5, "WMENU.OVL", entry::LogonStart::kNamePrompt, "Amail", "ASCII Remote mailer detected!"},
      {"Rmail", 1.5, "WMENU.OVL", entry::LogonStart::kNamePrompt, "Rmail", "RBBS Remote mailer detected!"},
      // The signature is the first ten characters of the network address line.
      {"\r\nLAMPLITNET 9:9/9", 0.5, "NETMAIL.OVL", std::nullopt, "", ""},
      {"LAMPLITNE", 0.5, "WMENU.OVL", entry::LogonStart::kWelcome, "", ""},
      {"Wmail", 3.5, "WMENU.OVL", entry::LogonStart::kWelcome, "", ""},  // too late: a caller
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sends) + " after " + std::to_string(c.after));
    WickBoard b;
    b.modem->CallAt(At(12, 0, 30));
    b.modem->CallerSends(c.after, c.sends);
    Outcome o = b.Run();
    ASSERT_TRUE(o.handOver);
    EXPECT_EQ(o.handOver->file, c.handOver);
    EXPECT_EQ(o.logon, c.logon);
    EXPECT_EQ(o.mailCommand, c.mailCommand);
    std::vector<std::string> lines = b.modem->Lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "[ Version 7.0   Jan. 30, 1991 ]");
    if (*c.message) {
      EXPECT_THAT(lines, ElementsAre(" (error correcting modem detected)", "", "[ THE LAMPLIT BULLETIN BOARD ]",
                                     "[ Version 7.0   Jan. 30, 1991 ]", "", c.message));
    } else {
      EXPECT_EQ(lines.size(), 5u);
    }
  }
}

// The same with the board's own logon behind the connect: a mailer is asked for
// its name at once, a caller first sees the welcome.
TEST(WickConnect, MailerGoesToTheNamePromptWithoutTheWelcome) {
  struct Case {
    const char* sends;
    bool welcome;
    const char* mailCommand;
  } cases[] = {{"Wmail", false, "Wmail"}, {"", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sends);
    WickBoard b;
    b.w.logon = nullptr;
    b.CopyDemoFile("WELCOME.INF");
    b.modem->CallAt(At(12, 0, 30));
    if (*c.sends) b.modem->CallerSends(0.5, c.sends);
    b.modem->HangsUpAfter(30);
    Outcome o = b.Run();
    ASSERT_TRUE(o.handOver);
    EXPECT_EQ(o.handOver->file, "WICK") << "the caller hung up at the name prompt";
    EXPECT_EQ(o.mailCommand, c.mailCommand);
    const std::string& said = b.modem->transcript;
    EXPECT_EQ(said.find("Welcome to THE LAMPLIT DEMO BOARD") != std::string::npos, c.welcome);
    EXPECT_EQ(said.find("WICK Off-line Mailer detected!") != std::string::npos, !c.welcome);
    EXPECT_THAT(said, HasSubstr("First & Last names:"));
  }
}

TEST(WickConnect, CallsThatDoNotComeThroughGoBackToThePortSetUp) {
  struct Case {
    const char* name;
    bool carrier;
    const char* connect;
    const char* shown;  // "" for nothing
  } cases[] = {
      {"no carrier", false, "2400", ""},
      {"speed outside the divisor table", true, "4800", "ERROR in setting baud rate!!!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WickBoard b;
    b.modem->CallAt(At(12, 0, 30), c.connect);
    if (!c.carrier) b.modem->NoCarrier();
    b.KeysAt(At(12, 2), "X");
    Outcome o = b.Run();
    EXPECT_EQ(o.endStatus, 0);
    EXPECT_FALSE(o.logon);
    EXPECT_EQ(b.modem->Count("ATA"), 1);
    EXPECT_EQ(b.modem->Count(kInit2), 2) << "a new modem set-up after the failed answer";
    EXPECT_THAT(b.modem->transcript, Not(HasSubstr("LAMPLIT")));
    EXPECT_EQ(b.Shown().find("Connect") != std::string::npos, c.carrier);
    if (*c.shown) {
      EXPECT_THAT(b.Shown(), HasSubstr(c.shown));
    }
  }
}

// A modem faster than the board's speed field holds: the error is logged, the
// line dropped, and the board waits for the next call.
TEST(WickConnect, ConnectSpeedTheBoardCannotHoldIsLoggedAndTheLineDropped) {
  WickBoard b;
  b.modem->CallAt(At(12, 0, 30), "38400");
  b.KeysAt(At(12, 2), "X");
  Outcome o = b.Run();
  EXPECT_EQ(o.endStatus, 0);
  EXPECT_FALSE(o.logon);
  ASSERT_EQ(b.d.ErrorLog().size(), 1u);
  EXPECT_THAT(b.d.ErrorLog()[0], HasSubstr(" - error 6 in line"));
  EXPECT_THAT(b.Shown(), HasSubstr("Error 6 in line"));
  EXPECT_EQ(b.modem->hangUps, 1);
  EXPECT_EQ(b.modem->Count(kInit2), 2);
  EXPECT_THAT(b.modem->transcript, Not(HasSubstr("LAMPLIT")));
}

}  // namespace
