#include "boardlist/board_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/platform/dos_files.h"
#include "core/tests/temp_dir.h"

namespace boardlist {
namespace {

Submission Board(std::string name, std::string state) {
  Submission s;
  s.name = std::move(name);
  s.city = "Milwaukee";
  s.state = std::move(state);
  s.speed = "2400";
  s.phone = "(414)555-0100";
  s.sysop = "Ann Lee";
  s.computer = "IBM";
  s.software = "WICK";
  s.netmail = "none";
  s.realName = "Ann Lee";
  s.password = "SECRET";
  s.address = "1 Elm St";
  s.zipCode = "53202";
  s.voice = "414-555-0101";
  s.exchange = "yes";
  s.specialCodes = "AC";
  s.onlineCodes = "B";
  s.storage = "120";
  return s;
}

TEST(ListEntry, LinesAreBuiltColumnByColumn) {
  const Submission s = Board("GRACE BBS", "WI");
  const std::string one = ListLine1(s);
  EXPECT_EQ(one,
            "GRACE BBS           Milwaukee    WI 24 AC - B" + std::string(30, ' ') + "120m");
  EXPECT_EQ(one.size(), 79u);
  EXPECT_EQ(ListLine2(s), " (414)555-0100  Ann Lee - IBM - WICK - none");
  EXPECT_EQ(SubmissionLine3(s), "Ann Lee + SECRET - 1 Elm St - 53202 - 414-555-0101Mail --> yes");
  EXPECT_EQ(EntryKey(s), "GRACE BBS            WI");
  EXPECT_EQ(LineKey(one), EntryKey(s));
}

TEST(ListEntry, OverlappingFieldsOverwriteEachOther) {
  struct Case {
    std::string name, city, speed, storage;
    std::string columns1to39;
  } cases[] = {
      // A long city is cut by the state; the speed keeps its first two digits.
      {"A", "Port Washington", "9600", "40", "A                   Port WashingtWI 96 "},
      {"B", "Rome", "300", "5", "B                   Rome         WI 30  "},
      // A long name runs on until the city overwrites it.
      {"THE VERY LONG NAME OF A BOARD", "Ely", "1200", "1",
       "THE VERY LONG NAME OEly BOARD    WI 12 "},
  };
  for (const Case& c : cases) {
    Submission s = Board(c.name, "WI");
    s.city = c.city;
    s.speed = c.speed;
    s.storage = c.storage;
    const std::string line = ListLine1(s);
    EXPECT_EQ(line.substr(0, 39), c.columns1to39.substr(0, 39)) << c.city;
    EXPECT_EQ(line.substr(75), c.storage + "m") << c.city;
  }
}

std::vector<std::string> Entry(const Submission& s) { return {ListLine1(s), ListLine2(s)}; }

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(Merge, ReplacesInsertsOrAppends) {
  const Submission a = Board("ABBA", "MN"), m = Board("MIDDLE", "WI"), z = Board("ZION", "TX");
  const auto list = Join({Entry(a), Entry(m), Entry(z)});

  Submission again = Board("MIDDLE", "WI");
  again.sysop = "Bob";
  EXPECT_EQ(MergeEntry(list, again), Join({Entry(a), Entry(again), Entry(z)}));

  const Submission other = Board("MIDDLE", "IL");  // same name, other state: its own entry
  EXPECT_EQ(MergeEntry(list, other), Join({Entry(a), Entry(other), Entry(m), Entry(z)}));

  const Submission last = Board("ZZZ", "AK");
  EXPECT_EQ(MergeEntry(list, last), Join({Entry(a), Entry(m), Entry(z), Entry(last)}));
  EXPECT_EQ(MergeEntry({}, last), Entry(last));

  const Submission first = Board("AARDVARK", "AK");
  std::vector<int> looked;
  EXPECT_EQ(MergeEntry(list, first, [&](int n) { looked.push_back(n); }), Join({Entry(first), list}));
  EXPECT_EQ(looked, std::vector<int>{1});
}

// Board-list files in a temporary directory.
struct ListDir {
  testing_support::TempDir dir;
  platform::DosFiles files{dir.path()};
  ListFiles names = FilesIn("WORK\\");
  std::string oldList, oldSubmissions;
  ListDir() {
    const Submission a = Board("ABBA", "MN"), z = Board("ZION", "TX");
    oldList = ListLine1(a) + "\r\n" + ListLine2(a) + "\r\n" + ListLine1(z) + "\r\n" + ListLine2(z) + "\r\n";
    oldSubmissions = "earlier\r\nsubmission\r\nthree\r\n";
    dir.Write("WORK/BBSALP.TXT", oldList);
    dir.Write("WORK/BBS-SYS.TXT", oldSubmissions);
  }
  std::string List() const { return dir.Read("WORK/BBSALP.TXT"); }
  std::string Submissions() const { return dir.Read("WORK/BBS-SYS.TXT"); }
};

TEST(UpdateLists, WritesTheMergedListAndAPrivateSubmission) {
  ListDir d;
  const Submission m = Board("MIDDLE", "WI");
  UpdateLists(d.files, d.names, m);
  const std::string entry = ListLine1(m) + "\r\n" + ListLine2(m) + "\r\n";
  EXPECT_EQ(d.List(), d.oldList.substr(0, d.oldList.size() / 2) + entry + d.oldList.substr(d.oldList.size() / 2));
  EXPECT_EQ(d.Submissions(), d.oldSubmissions + entry + SubmissionLine3(m) + "\r\n");
  struct stat st{};
  ASSERT_EQ(::stat((d.dir.path() / "WORK/BBS-SYS.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the sysops' passwords";
  EXPECT_FALSE(std::filesystem::exists(d.dir.path() / "WORK/BBSALP.$$$"));
}

TEST(UpdateLists, AWriterKilledBetweenAnyTwoStepsLeavesEachFileOldOrNewAndWhole) {
  const Submission m = Board("MIDDLE", "WI");
  for (int killAt = 1; killAt <= 9; ++killAt) {
    ListDir d;
    ListDir after;  // what a finished update writes
    UpdateLists(after.files, after.names, m);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UpdateLists(d.files, d.names, m, {}, [&](int step) {
        if (step == killAt) ::raise(SIGKILL);
      });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << killAt;
    EXPECT_THAT(d.List(), testing::AnyOf(d.oldList, after.List())) << "killed at step " << killAt;
    EXPECT_THAT(d.Submissions(), testing::AnyOf(d.oldSubmissions, after.Submissions())) << killAt;
    // The next survey goes through whatever copies were left behind.
    UpdateLists(d.files, d.names, m);
    EXPECT_EQ(d.List(), after.List()) << killAt;
  }
}

TEST(UpdateLists, TwoSurveysAtOnceKeepBothEntries) {
  ListDir d;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds the lock for a while in the middle of its rewrite.
    UpdateLists(d.files, d.names, Board("FIRST", "WI"), {}, [](int step) {
      if (step == 2) ::usleep(300'000);
    });
    ::_exit(0);
  }
  ::usleep(100'000);
  UpdateLists(d.files, d.names, Board("SECOND", "WI"));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_THAT(d.List(), testing::HasSubstr("FIRST "));
  EXPECT_THAT(d.List(), testing::HasSubstr("SECOND "));
  EXPECT_THAT(d.Submissions(), testing::HasSubstr(ListLine1(Board("FIRST", "WI"))));
  EXPECT_THAT(d.Submissions(), testing::HasSubstr(ListLine1(Board("SECOND", "WI"))));
}

}  // namespace
}  // namespace boardlist
