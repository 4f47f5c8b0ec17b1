/*
 * Checks the arithmetic of ConnectMinutes and BookCall on records built in memory, with no files
 * or caller's line. Stored makes the record as it stood before the call, the session supplies what
 * happened during it, and the tests read the booked fields back.
 */
#include "goodbye/call_booking.h"

#include <gtest/gtest.h>

namespace goodbye {
namespace {

using core::UserRecord;

TEST(ConnectTime, WholeMinutesAcrossMidnight) {
  // Logon is in minutes of the day but now is in seconds, hence the factor 60: 1430 is 23:50 and
  // 10 * 60 seconds is 00:10.
  struct Case {
    int logon;
    double now;
    int minutes;
  } cases[] = {
      {1430, 10 * 60, 20},        // 23:50 to 00:10
      {600, 630 * 60, 30},        // 10:00 to 10:30
      {600, 600 * 60, 0},
      {0, 1439 * 60, 1439},
      {1439, 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ConnectMinutes(c.logon, c.now), c.minutes) << c.logon << " " << c.now;
}

UserRecord Stored(const char* lastCall, int minutesToday, int chatToday, int total) {
  UserRecord r;
  r.Set(core::UserRecord::kLastCallDate, lastCall);
  r.SetNumber(core::UserRecord::kMinutesToday, minutesToday);
  r.SetNumber(core::UserRecord::kChatMinutesToday, chatToday);
  r.SetNumber(core::UserRecord::kTotalMinutes, total);
  // Starts at "0" so that a test can tell whether BookCall raised the flag.
  r.Set(core::UserRecord::kDropFlag, "0");
  return r;
}

TEST(Booking, SameDayAddsAndANewDayReplaces) {
  core::SessionState s;
  s.chatMinutesToday() = 5;
  UserRecord same = Stored("910130", 12, 3, 100);
  BookCall(same, s, 20, "910130");
  EXPECT_EQ(same.minutesToday(), 32);
  // 3 + max(0, 5 - 3) = 5; adding the session's count outright would give 8.
  EXPECT_EQ(same.chatMinutesToday(), 5) << "the logon's 3 and this call's 2";
  EXPECT_EQ(same.totalMinutes(), 120);
  EXPECT_EQ(same.dropFlag(), "0");

  UserRecord next = Stored("910129", 12, 3, 100);
  BookCall(next, s, 20, "910130");
  EXPECT_EQ(next.minutesToday(), 20);
  // On a new day the session's 5 is taken as it stands and the stored 3 is dropped.
  EXPECT_EQ(next.chatMinutesToday(), 5);
  EXPECT_EQ(next.totalMinutes(), 120);
  EXPECT_EQ(next.lastCallDate(), "910130");
  EXPECT_EQ(next.Text(core::UserRecord::kMinutesToday), "20 ");
}

// The session carries the day's chat minutes from the logon on: what the record
// gets is the stored minutes and this call's on top, never the stored ones twice.
TEST(Booking, ChatMinutesCountOnce) {
  struct Case {
    int stored, session, booked;
  } cases[] = {
      {50, 50, 50},  // a call without chat
      {50, 57, 57},  // seven minutes of chat
      {0, 0, 0},
      {60, 50, 60},  // raised meanwhile by the sysop: kept
  };
  for (const auto& c : cases) {
    core::SessionState s;
    s.chatMinutesToday() = c.session;
    UserRecord r = Stored("910130", 0, c.stored, 0);
    // With 60 stored and 50 in the session, max(0, 50 - 60) adds nothing and 60 stays.
    BookCall(r, s, 1, "910130");
    EXPECT_EQ(r.chatMinutesToday(), c.booked) << c.stored << " + " << c.session;
  }
}

TEST(Booking, LostCarrierAndRecordedMacro) {
  core::SessionState s;
  s.carrierLost() = 1;
  s.macroMode() = 2;
  s.macroText() = std::string(40, 'M');
  UserRecord r = Stored("910130", 0, 0, 0);
  const std::string before = r.bytes();
  BookCall(r, s, 1, "910130");
  EXPECT_EQ(r.bytes()[179], '1');
  EXPECT_EQ(r.macroMode(), "1");
  // The field holds 32 characters, so the last 8 of the 40 are cut.
  EXPECT_EQ(r.macroText(), std::string(32, 'M'));
  EXPECT_EQ(r.bytes().substr(0, 144), before.substr(0, 144)) << "nothing else is touched";
  EXPECT_EQ(r.endMarker(), '$');
}

}  // namespace
}  // namespace goodbye
