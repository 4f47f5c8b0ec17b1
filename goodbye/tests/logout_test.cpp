/*
 * Runs the whole of Logout against a scripted line, a settable clock and a real USER.DAT, then
 * looks at what the caller was sent, what the file holds and how DTR moved. The Goodbye fixture
 * writes record 1 before each test, and the tests set the clock, the session and the state of the
 * line before Run. Several tests expect DTR to go exactly down and up, which is the pulse that
 * ends a normal logout.
 */
#include "goodbye/logout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/supervision.h"
#include "core/user_record.h"
#include "tests/support/dialogue.h"

namespace goodbye {
namespace {

using core::UserRecord;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// A caller's line that remembers every change of DTR.
class DtrLine : public testing_support::ScriptedLine {
 public:
  using ScriptedLine::ScriptedLine;
  void SetDtr(bool on) override {
    changes.push_back(on);
    ScriptedLine::SetDtr(on);
  }
  // The caller hangs up at the first "[more]"; the modem says so as it would.
  void Write(std::string_view bytes) override {
    ScriptedLine::Write(bytes);
    // Matches only when the pause text arrives as a write of its own.
    if (hangUpAtMore && bytes == "[more]") {
      DropCarrier();
      Type("\r\nNO CARRIER\r\n");
    }
  }
  std::vector<bool> changes;
  bool hangUpAtMore = false;
};

struct Goodbye : testing_support::Dialogue {
  DtrLine dtrLine{clock};
  Goodbye() {
    m.callerLine = &dtrLine;
    m.info = LogoutInfo();
    UserRecord r;
    r.Set(core::UserRecord::kFirstName, "JOHN");
    r.Set(core::UserRecord::kLastName, "DOE");
    r.Set(core::UserRecord::kLastCallDate, "910130");
    r.SetNumber(core::UserRecord::kMinutesToday, 10);
    r.SetNumber(core::UserRecord::kTotalMinutes, 500);
    r.Set(core::UserRecord::kDropFlag, "0");
    core::UserFile(files).Write(1, r);
  }
  // Reads the file anew, so a test sees what Logout really wrote.
  UserRecord Stored() { return core::UserFile(files).Read(1); }
  std::string Said() { return dtrLine.transcript(); }
};

TEST(Logout, ACallAcrossMidnightIsBookedAndTheLineHungUp) {
  Goodbye g;
  g.clock.SetDate({1991, 1, 31});
  g.clock.Set(10 * 60);  // 00:10
  g.state.logonMinute() = 23 * 60 + 50;
  const core::HandOverTarget to = g.Run(Logout);
  EXPECT_EQ(to.file, "WICK");
  EXPECT_FALSE(to.keepSession);
  EXPECT_THAT(g.Said(), HasSubstr("Logged out at 00:10:"));
  EXPECT_THAT(g.Said(), HasSubstr("Connect time = 20 minutes"));
  EXPECT_THAT(g.Said(), HasSubstr("Good Bye and God Bless!  -<CLICK>-"));
  const UserRecord r = g.Stored();
  // The stored date is 910130 and the clock says 31 January, so the stored 10 minutes give way to
  // 20, while the total grows from 500 to 520.
  EXPECT_EQ(r.minutesToday(), 20) << "the first call of a new day replaces";
  EXPECT_EQ(r.totalMinutes(), 520);
  EXPECT_EQ(r.lastCallDate(), "910131");
  EXPECT_EQ(r.dropFlag(), "0");
  EXPECT_THAT(g.dtrLine.changes, ElementsAre(false, true));
  EXPECT_EQ(g.state.sessionEndMinute(), 0);
}

TEST(Logout, ALostCarrierIsBookedSilentlyAndStillHungUp) {
  Goodbye g;
  g.clock.Set(12 * 3600);
  g.state.logonMinute() = 12 * 60 - 5;
  // Set beforehand, so Logout skips the farewell altogether and goes on to the booking.
  g.state.carrierLost() = 1;
  g.dtrLine.DropCarrier();
  g.Run(Logout);
  EXPECT_THAT(g.Said(), Not(HasSubstr("Logged out")));
  const UserRecord r = g.Stored();
  EXPECT_EQ(r.bytes()[179], '1');
  // The stored 10 and the 5 since 11:55. This needs the fixture's clock to stand on the stored
  // date, 30 January 1991.
  EXPECT_EQ(r.minutesToday(), 15) << "same day: added";
  EXPECT_THAT(g.dtrLine.changes, ElementsAre(false, true));
}

TEST(Logout, ACallerWhoDropsDuringTheFarewellIsBookedAsDropped) {
  Goodbye g;
  g.state.logonMinute() = 12 * 60;
  g.clock.Set(12 * 3600 + 60);
  // carrierLost is left unset, so Logout starts the farewell. The drop flag can then come only
  // from its onCarrierLost handler, whose CallerGone is caught before the booking.
  g.dtrLine.DropCarrier();  // gone, but nobody noticed before
  const core::HandOverTarget to = g.Run(Logout);
  EXPECT_EQ(to.file, "WICK");
  EXPECT_EQ(g.Stored().bytes()[179], '1');
  EXPECT_THAT(g.dtrLine.changes, ElementsAre(false, true));
}

TEST(Logout, AHangUpAtTheMorePauseIsBookedAsDroppedNotReadAsAKey) {
  Goodbye g;
  // The farewell to a registered caller is 8 lines long, so a screen of 6 makes it pause.
  g.state.screenLines() = 6;
  g.dtrLine.hangUpAtMore = true;
  g.Run(Logout);
  EXPECT_THAT(g.Said(), HasSubstr("[more]"));
  EXPECT_EQ(g.Stored().bytes()[179], '1');
  EXPECT_THAT(g.dtrLine.changes, ElementsAre(false, true));
}

TEST(Logout, AnUnregisteredCallerIsThankedAndUserDatIsUntouched) {
  Goodbye g;
  const std::string before = g.dir.Read("USER.DAT");
  // Record number 0 picks the other farewell and skips the booking, so the file must stay the same
  // byte for byte.
  g.state.userRecordNumber() = 0;
  g.state.logonMinute() = 12 * 60;
  g.clock.Set(12 * 3600 + 180);
  g.Run(Logout);
  std::vector<std::string> lines = g.dtrLine.Lines();
  EXPECT_THAT(lines, Contains("Thank you for calling"));
  EXPECT_THAT(lines, Contains("THE TEST BOARD"));
  EXPECT_THAT(lines, Contains("Please call again"));
  EXPECT_THAT(g.Said(), Not(HasSubstr("God Bless")));
  EXPECT_EQ(g.dir.Read("USER.DAT"), before);
}

TEST(Logout, ASecondCallerStillOnIsHungUpByDtr) {
  Goodbye g;
  DtrLine two{g.clock};
  g.m.secondLine = &two;
  // Any state but 0 will do; at 0 the second line is left alone.
  g.state.secondLineState = 2;
  g.state.logonMinute() = 12 * 60;
  g.clock.Set(12 * 3600 + 60);
  g.Run(Logout);
  // Stops the test here if DTR never moved, since front() must not be called on an empty vector.
  ASSERT_FALSE(two.changes.empty());
  EXPECT_FALSE(two.changes.front()) << "DTR drops before the modem is reset";
  EXPECT_THAT(two.transcript(), HasSubstr("ATZ\n\r"));
}

TEST(Logout, AFileErrorIsLoggedAndTheBoardStillRestarts) {
  Goodbye g;
  g.state.userRecordNumber() = 1;
  g.state.logonMinute() = 12 * 60;
  // USER.DAT cannot be written: a directory stands in its place.
  std::filesystem::remove(g.dir.path() / "USER.DAT");
  // The booking now fails with a BoardError, which jumps past PulseDtr to the handler that writes
  // the log line; RestartEntry still runs after it.
  std::filesystem::create_directory(g.dir.path() / "USER.DAT");
  const core::HandOverTarget to = g.Run(Logout);
  EXPECT_EQ(to.file, "WICK");
  ASSERT_EQ(g.ErrorLog().size(), 1u);
  EXPECT_THAT(g.ErrorLog()[0], HasSubstr("Goodbye module error"));
  EXPECT_THAT(g.ErrorLog()[0], HasSubstr(" by JOHN DOE at "));
  EXPECT_TRUE(g.dtrLine.changes.empty()) << "the error path restarts without the DTR pulse";
}

}  // namespace
}  // namespace goodbye
