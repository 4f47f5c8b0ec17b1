// The entry program's variant of the console routines in the logon dialogues.
#include <gmock/gmock.h>

#include "entry/tests/entry_fixture.h"

namespace entry {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

TEST_F(EntryTest, FortyGarbageCharactersHangUpWithATrashCanLine) {
  Put(1, User("JOHN", "DOE", "SECRET"));
  const std::string before = d.ReadFile("USER.DAT");
  bool dtrDropped = false;
  call.hangUp = [&](core::Module&) { dtrDropped = true; };
  d.line.Type(std::string(45, '\x01'));
  EXPECT_TRUE(IsRestart(Run()));
  EXPECT_TRUE(dtrDropped);
  EXPECT_EQ(Count("Warning, high garbage count!"), 1u);
  EXPECT_EQ(Count("Too many Garbage characters - bye!"), 1u);
  ASSERT_EQ(TrashCan().size(), 1u);
  EXPECT_THAT(TrashCan()[0],
              EndsWith(" at 12:00:00 on 01-30-1991 2400 baud, dumped for too many garbage characters"));
  EXPECT_EQ(d.ReadFile("USER.DAT"), before);
}

TEST_F(EntryTest, BinaryNoiseAndOverlongLinesLeaveTheFilesWhole) {
  Put(1, User("JOHN", "DOE", "SECRET"));
  const std::string before = d.ReadFile("USER.DAT");
  std::string noise;
  for (int i = 0; i < 600; ++i) noise += char((i * 37 + 11) % 256);
  d.line.Type(std::string(300, 'A') + " " + std::string(300, 'B') + "\r" + noise);
  d.line.HangUpWhenKeysRunOut();
  // The noise holds line ends (CR and lone LF) that answer the questions it meets,
  // so it may leave as an unregistered caller; whatever it answers, no record is
  // changed and the caller log holds whole records only.
  Run();
  EXPECT_EQ(d.ReadFile("USER.DAT"), before);
  EXPECT_EQ(d.ReadFile("CALLER.LOG").size() % 80, 0u);
}

TEST_F(EntryTest, SysopEscapeTerminatesTheCaller) {
  d.console.PushKeys("\x1b");
  EXPECT_TRUE(IsRestart(Run()));
  EXPECT_EQ(d.console.Row(25), "Press ESC to terminate this caller immediately");
  ASSERT_EQ(TrashCan().size(), 1u);
  EXPECT_THAT(TrashCan()[0], HasSubstr("baud, dumped for sysop's ESC"));
}

TEST_F(EntryTest, LostCarrierRestartsTheEntryProgramNotTheGoodbyeModule) {
  d.line.Type("JOHN DOE\r");
  d.line.HangUpWhenKeysRunOut();
  auto to = Run();
  EXPECT_TRUE(IsRestart(to)) << to.file;
  EXPECT_EQ(d.state.carrierLost(), 0);
}

TEST_F(EntryTest, IdleCallerIsWarnedThenTimedOutAndHungUp) {
  auto to = Run();
  EXPECT_TRUE(IsRestart(to)) << to.file;
  EXPECT_TRUE(Saw("\alog out in ONE minute!\a"));
  EXPECT_TRUE(Saw("\aInput Timed Out!\a"));
}

// A caller who never logs on has the new user's minutes per call from the answer
// (45 on the demo board), however often a key resets the idle count.
TEST_F(EntryTest, ACallerWhoNeverLogsOnIsHungUpAtTheNewUsersMinutes) {
  const double start = d.clock.Timer();
  call.answeredAt = start;
  bool dtrDropped = false;
  call.hangUp = [&](core::Module&) { dtrDropped = true; };
  d.line.Type("\r");  // no name: "Are you a new user?", answered with a key that is neither
  for (int i = 1; i <= 400; ++i) d.line.TypeAfter(10.0 * i, "x");
  EXPECT_TRUE(IsRestart(Run()));
  EXPECT_TRUE(dtrDropped);
  EXPECT_TRUE(Saw("\n\rTime Expired for this Call\n\r"));
  EXPECT_GE(d.clock.Timer() - start, 45 * 60.0);
  EXPECT_LT(d.clock.Timer() - start, 45 * 60.0 + 15);
}

TEST_F(EntryTest, LocalLogonTakesTheLocalKeyboard) {
  Put(1, User("JOHN", "DOE", "SECRET"));
  d.MakeLocalCall();
  d.console.PushKeys("JOHN DOE\rSECRET\r");
  EXPECT_EQ(Run(LogonStart::kWelcome).file, "WMENU.OVL");
  EXPECT_EQ(d.state.userRecordNumber(), 1);
  EXPECT_EQ(Get(1).Text(core::UserRecord::kBaudCode), "x");
  EXPECT_EQ(d.line.transcript(), "");
}

}  // namespace
}  // namespace entry
