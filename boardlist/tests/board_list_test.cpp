/*
 * Checks how a board's entry is laid out as list lines, merged into the sorted list, and written
 * to disk. The layout and merge tests call the line builders directly, while the update tests give
 * each case its own temporary directory and compare whole files. An entry's key, its name and
 * state, ties the parts together: it decides the place in the list, which entry is replaced, and
 * whose password must be given. The later tests fill the disk, kill the writer, or run two writers
 * at once, and expect the files to stay whole.
 */
#include "boardlist/board_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/base/board_error.h"
#include "core/platform/dos_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_size_limit.h"

namespace boardlist {
namespace {

// Name and state are the arguments because they alone form the entry's key; the rest is fixed, so
// two boards differ only where a test says so. ownerPassword is left unset, as for a board listed
// for the first time.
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
  // The 45 characters up to the online codes, 30 blanks and "120m" make the 79 checked below.
  EXPECT_EQ(one,
            "GRACE BBS           Milwaukee    WI 24 AC - B" + std::string(30, ' ') + "120m");
  EXPECT_EQ(one.size(), 79u);
  EXPECT_EQ(ListLine2(s), " (414)555-0100  Ann Lee - IBM - WICK - none");
  EXPECT_EQ(SubmissionLine3(s), "Ann Lee + SECRET - 1 Elm St - 53202 - 414-555-0101Mail --> yes");
  // The key is the name padded to 20 columns, a blank and the state. LineKey must get the same
  // text back from a finished line, or a listed board would not be found again.
  EXPECT_EQ(EntryKey(s), "GRACE BBS            WI");
  EXPECT_EQ(LineKey(one), EntryKey(s));
}

// Fields are laid over the line at fixed columns, so a later one overwrites an earlier one. In the
// third case "Ely" covers just columns 21-23 of the long name, and " BOARD" stays visible behind
// it.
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
      // The prompt's 22 letters: held to columns 21-33, so 36 and 39 stay blank.
      {"GRACE CHAPEL", "Milwaukee Metropolitan", "9600", "2", "GRACE CHAPEL        Milwaukee MetWI 96 "},
  };
  for (const Case& c : cases) {
    Submission s = Board(c.name, "WI");
    s.city = c.city;
    s.speed = c.speed;
    s.storage = c.storage;
    const std::string line = ListLine1(s);
    EXPECT_EQ(line.substr(0, 39), c.columns1to39.substr(0, 39)) << c.city;
    // Storage starts at column 76 whatever its length, so "5" gives "5m" with no padding in front.
    EXPECT_EQ(line.substr(75), c.storage + "m") << c.city;
  }
  // A one-letter state leaves column 35 blank too.
  Submission s = Board("X", "W");
  s.city = "Milwaukee Metropolitan";
  // Columns 21-39: 13 letters of the city, "W" in column 34, two blanks, the speed's two digits
  // and a blank.
  EXPECT_EQ(ListLine1(s).substr(20, 19), "Milwaukee MetW  24 ");
}

// The two lines of one entry in list order; the third submission line never belongs in the list.
std::vector<std::string> Entry(const Submission& s) { return {ListLine1(s), ListLine2(s)}; }

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// An equal key replaces the entry, otherwise the new one goes before the first greater key, or at
// the end. The state counts in the order too: MIDDLE in IL lands ahead of MIDDLE in WI.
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

  // AARDVARK sorts before ABBA, so the place is known at the first entry and the progress callback
  // runs once, with 1.
  const Submission first = Board("AARDVARK", "AK");
  std::vector<int> looked;
  EXPECT_EQ(MergeEntry(list, first, [&](int n) { looked.push_back(n); }), Join({Entry(first), list}));
  EXPECT_EQ(looked, std::vector<int>{1});
}

// Board-list files in a temporary directory.
struct ListDir {
  // Must stay declared before files, which is built from its path.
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
  // MIDDLE sorts between ABBA and ZION, so its entry goes in exactly at the half.
  EXPECT_EQ(d.List(), d.oldList.substr(0, d.oldList.size() / 2) + entry + d.oldList.substr(d.oldList.size() / 2));
  // Submissions are not sorted: the two list lines and the private third line go at the end.
  EXPECT_EQ(d.Submissions(), d.oldSubmissions + entry + SubmissionLine3(m) + "\r\n");
  struct stat st{};
  ASSERT_EQ(::stat((d.dir.path() / "WORK/BBS-SYS.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the sysops' passwords";
  EXPECT_FALSE(std::filesystem::exists(d.dir.path() / "WORK/BBSALP.$$$"));
}

// An entry is replaced only with the password its sysop chose when listing it, kept
// hashed in a private file; an entry listed before that is checked against its latest
// submission, and one with no password anywhere is left to this board's sysop.
TEST(UpdateLists, AListedBoardIsReplacedOnlyWithItsPassword) {
  ListDir d;
  const Submission first = Board("MIDDLE", "WI");
  ASSERT_TRUE(UpdateLists(d.files, d.names, first));
  const std::string kept = d.dir.Read("WORK/BBS-PASS.TXT");
  // The line ends with the entry's key, which ties the hash to its board.
  EXPECT_THAT(kept, testing::EndsWith(" " + EntryKey(first) + "\r\n"));
  EXPECT_THAT(kept, testing::Not(testing::HasSubstr("SECRET")));
  struct stat st{};
  ASSERT_EQ(::stat((d.dir.path() / "WORK/BBS-PASS.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Submission again = Board("MIDDLE", "WI");
  again.sysop = "Mallory";
  again.password = "MINE";
  const std::string list = d.List(), submissions = d.Submissions();
  // No password, one differing only in case, and the new password instead of the old. A refusal
  // must leave all three files as they were, the password file included.
  for (const char* wrong : {"", "secret", "MINE"}) {
    again.ownerPassword = wrong;
    EXPECT_EQ(CheckOwner(d.files, d.names, again, wrong), Ownership::kWrongPassword) << wrong;
    EXPECT_FALSE(UpdateLists(d.files, d.names, again)) << wrong;
    EXPECT_EQ(d.List(), list) << wrong;
    EXPECT_EQ(d.Submissions(), submissions) << wrong;
    EXPECT_EQ(d.dir.Read("WORK/BBS-PASS.TXT"), kept) << wrong;
  }
  again.ownerPassword = "SECRET";
  EXPECT_EQ(CheckOwner(d.files, d.names, again, "SECRET"), Ownership::kOwner);
  EXPECT_TRUE(UpdateLists(d.files, d.names, again));
  EXPECT_THAT(d.List(), testing::HasSubstr("Mallory"));
  again.ownerPassword = "SECRET";  // the new password holds from now on
  EXPECT_FALSE(UpdateLists(d.files, d.names, again));
  again.ownerPassword = "MINE";
  EXPECT_TRUE(UpdateLists(d.files, d.names, again));

  // ABBA was listed before passwords were kept; its submission has none, ZION's has.
  d.dir.Write("WORK/BBS-SYS.TXT", ListLine1(Board("ZION", "TX")) + "\r\n" + ListLine2(Board("ZION", "TX")) +
                                      "\r\nZed Ray + OLDPW - 2 Oak St - 78701 - 512-555-0121Mail --> no\r\n");
  // The password is taken from the submission's third line, between " + " and " - ", here OLDPW.
  // ABBA is in the list but has no submission in this file, so there is nothing to compare with.
  EXPECT_EQ(CheckOwner(d.files, d.names, Board("ABBA", "MN"), "SECRET"), Ownership::kNoPassword);
  EXPECT_EQ(CheckOwner(d.files, d.names, Board("ZION", "TX"), "SECRET"), Ownership::kWrongPassword);
  EXPECT_EQ(CheckOwner(d.files, d.names, Board("ZION", "TX"), "OLDPW"), Ownership::kOwner);
  EXPECT_EQ(CheckOwner(d.files, d.names, Board("NEW", "TX"), ""), Ownership::kNotListed);
  Submission abba = Board("ABBA", "MN");
  abba.ownerPassword = "SECRET";
  EXPECT_FALSE(UpdateLists(d.files, d.names, abba));
}

// A disk that fills up while a copy is written: error 61, the old files stand, and
// no ".$$$" copy is left behind.
TEST(UpdateLists, AFullDiskLeavesTheOldFilesAndNoCopies) {
  ListDir d;
  int code = 0;
  {
    // The old list is 252 bytes and the merged one 378, so a limit of 262 stops the copy partway.
    // The inner block ends the limit before the files are checked.
    testing_support::FileSizeLimit full(d.oldList.size() + 10);
    try {
      UpdateLists(d.files, d.names, Board("MIDDLE", "WI"));
    } catch (const core::BoardError& e) {
      code = e.code();
    }
  }
  EXPECT_EQ(code, core::kDiskFull);
  EXPECT_EQ(d.List(), d.oldList);
  EXPECT_EQ(d.Submissions(), d.oldSubmissions);
  for (const char* copy : {"WORK/BBSALP.$$$", "WORK/BBS-SYS.$$$", "WORK/BBS-PASS.$$$"})
    EXPECT_FALSE(std::filesystem::exists(d.dir.path() / copy)) << copy;
}

TEST(UpdateLists, AWriterKilledBetweenAnyTwoStepsLeavesEachFileOldOrNewAndWhole) {
  Submission m = Board("MIDDLE", "WI");
  m.ownerPassword = m.password;  // the next survey replaces what a killed one listed
  // The child kills itself inside the step callback, since SIGKILL leaves no chance to clean up.
  // Should an update have fewer than nine steps, the child would exit normally and the WIFSIGNALED
  // check would fail, so this bound has to follow the number of steps.
  for (int killAt = 1; killAt <= 9; ++killAt) {
    ListDir d;
    // A finished update on an identical directory gives the new contents to compare with; anything
    // that is neither old nor new would be a torn file.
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
    // Holds whether or not the killed writer had already put its list in place: the entry is then
    // either added or replaced.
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
      // The child pauses 300 ms and the parent starts after 100 ms, so the two updates overlap.
      // Had the parent read the list before the child finished, its own rewrite would drop FIRST.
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
