// Locks on the bytes of a shared file: who waits for whom, the bounded wait, and the
// user file's record changes made from several nodes at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/base/board_error.h"
#include "core/platform/dos_files.h"
#include "core/platform/record_lock.h"
#include "tests/support/temp_dir.h"
#include "core/user_record.h"
#include "tests/support/forked_nodes.h"

namespace {

using platform::RecordLock;

struct Range {
  uint64_t offset, length;
};

TEST(RecordLock, OverlappingRangesExcludeEachOtherAndOthersDoNot) {
  struct Case {
    Range held, wanted;
    bool waits;
  };
  const Case cases[] = {
      {{0, 230}, {0, 230}, true},      // the same record
      {{0, 230}, {230, 230}, false},   // the next record
      {{0, 0}, {4600, 230}, true},     // the whole file covers what is past its end
      {{460, 230}, {0, 0}, true},      // a record held keeps the whole file waiting
      {{100, 10}, {105, 100}, true},   // a part of it
  };
  testing_support::TempDir dir;
  platform::DosFiles files(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.held.offset) + "+" + std::to_string(c.held.length) + " then " +
                 std::to_string(c.wanted.offset) + "+" + std::to_string(c.wanted.length));
    RecordLock held(files, "USER.DAT", c.held.offset, c.held.length);
    if (c.waits) {
      try {
        RecordLock wanted(files, "USER.DAT", c.wanted.offset, c.wanted.length, 0.05);
        ADD_FAILURE() << "the second lock was given";
      } catch (const core::BoardError& e) {
        EXPECT_EQ(e.code(), core::kPermissionDenied);
        EXPECT_NE(std::string(e.what()).find("USER.DAT"), std::string::npos) << e.what();
      }
    } else {
      EXPECT_NO_THROW(RecordLock(files, "USER.DAT", c.wanted.offset, c.wanted.length, 0.05));
    }
  }
}

TEST(RecordLock, AWaiterGetsTheLockWhenTheHolderLetsGo) {
  testing_support::TempDir dir;
  platform::DosFiles files(dir.path());
  auto held = std::make_unique<RecordLock>(RecordLock::Whole(files, "CALLER.LOG"));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held.reset();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(RecordLock::Whole(files, "CALLER.LOG", 5));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  release.join();
}

TEST(RecordLock, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  testing_support::TempDir dir;
  platform::DosFiles files(dir.path());
  RecordLock held = RecordLock::Record(files, "USER.DAT", 230, 1);
  { platform::RecordFile other(files, "USER.DAT", 230); }
  EXPECT_THROW(RecordLock::Record(files, "USER.DAT", 230, 1, 0.05), core::BoardError);
}

// A user file of `records` callers named DOE.
struct DoeFile {
  testing_support::TempDir dir;
  platform::DosFiles files{dir.path()};
  core::UserFile users{files};
  explicit DoeFile(int records, long totalCalls = 0) {
    core::UserRecord r;
    r.Set(core::UserRecord::kLastName, "DOE");
    r.SetNumber(core::UserRecord::kTotalCalls, totalCalls);
    for (int n = 1; n <= records; ++n) users.Write(n, r);
  }
};

TEST(SharedUserFile, RaisesFromFourNodesAtOnceAreAllCounted) {
  DoeFile f(2);
  auto& dir = f.dir;
  auto& users = f.users;
  constexpr int kNodes = 4, kRounds = 200;
  const int failed = testing_support::RunForkedNodes(kNodes, kRounds, [&](int node, int) {
    platform::DosFiles mine(dir.path());
    core::UserFile(mine).Update(1, [](core::UserRecord& u) { u.SetNumber(core::UserRecord::kTotalCalls, u.totalCalls() + 1); });
    // The next record is another caller's: its own changes go on beside.
    core::UserFile(mine).Update(2, [&](core::UserRecord& u) {
      u.SetNumber(core::UserRecord::kTotalMinutes, u.totalMinutes() + node + 1);
    });
  });
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(users.Read(1).totalCalls(), kNodes * kRounds);
  EXPECT_EQ(users.Read(2).totalMinutes(), kRounds * (1 + 2 + 3 + 4));
  EXPECT_EQ(users.Read(1).endMarker(), '$');
}

TEST(SharedUserFile, ALongDialoguesWriteKeepsWhatOthersChangedMeanwhile) {
  DoeFile f(1, 7);
  auto& users = f.users;
  const core::UserRecord asRead = users.Read(1);
  // While this caller logs on, a message for them is saved on another node.
  users.Update(1, [](core::UserRecord& u) { u.SetNumber(core::UserRecord::kNewMessageCount, 3); });
  core::UserRecord mine = asRead;
  mine.SetNumber(core::UserRecord::kTotalCalls, 8);
  users.WriteChanges(1, asRead, mine);
  const core::UserRecord now = users.Read(1);
  EXPECT_EQ(now.totalCalls(), 8);
  EXPECT_EQ(now.newMessageCount(), 3);
  EXPECT_EQ(now.endMarker(), '$');
}

}  // namespace
