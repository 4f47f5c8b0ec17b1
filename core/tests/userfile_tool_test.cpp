// The sysop's USER.DAT tool, run as the sysop runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "core/platform/dos_files.h"
#include "tests/support/temp_dir.h"
#include "core/user_record.h"

namespace core {
namespace {

using testing::HasSubstr;
using testing::Not;

// The status is the tool's exit code, or -1 when it could not be started or did not end by itself.
struct ToolRun {
  int status;
  std::string out;
};

// The folder is quoted for the shell, but the arguments are not, so "show 1" reaches the tool as
// two words. Error output is joined to the normal output, so a check that no password is shown
// covers both.
ToolRun Tool(const testing_support::TempDir& dir, const std::string& args) {
  const std::string command = std::string(BOARD_BIN_DIR) + "/userfile '" + dir.path().string() + "' " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ToolRun run{-1, {}};
  if (!p) return run;
  char buf[4096];
  // The output is read to its end before pclose waits for the tool, since a tool blocked on a full
  // pipe would never finish.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) run.out.append(buf, n);
  const int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(UserfileTool, ListsShowsAndSetsFieldsByNameWithoutShowingPasswords) {
  testing_support::TempDir dir;
  platform::DosFiles files(dir.path());
  UserFile users(files);
  for (const char* name : {"JOHN", "MARY"}) {
    UserRecord r;
    r.Set(UserRecord::kFirstName, name);
    r.Set(UserRecord::kLastName, "DOE");
    r.Set(UserRecord::kPassword, "SECRET");
    r.Set(UserRecord::kAccessLevel, "2");
    r.Set(UserRecord::kUserFlag10, "0");
    // Writing one past the current count appends, so JOHN becomes record 1 and MARY record 2.
    users.Write(users.RecordCount() + 1, r);
  }
  const std::string before = UserFile(files).ReadAllBytes();

  ToolRun list = Tool(dir, "list");
  EXPECT_EQ(list.status, 0) << list.out;
  EXPECT_THAT(list.out, HasSubstr("    2  MARY DOE  level 2"));

  ToolRun show = Tool(dir, "show 1");
  EXPECT_EQ(show.status, 0) << show.out;
  EXPECT_THAT(show.out, HasSubstr("firstName          'JOHN           '"));
  EXPECT_THAT(show.out, HasSubstr("password           '(set)'"));
  EXPECT_THAT(show.out, Not(HasSubstr("SECRET")));

  ToolRun set = Tool(dir, "set 2 userflag10 2");
  EXPECT_EQ(set.status, 0) << set.out;
  EXPECT_EQ(UserFile(files).Read(2).Text(UserRecord::kUserFlag10), "2");
  // The first 230 bytes of the earlier copy are record 1, so a change to record 2 that spilled
  // over would show.
  EXPECT_EQ(UserFile(files).Read(1).bytes(), UserRecord(before.substr(0, 230)).bytes()) << "record 1 untouched";

  // Refused, with nothing written: a record that is not there, a field that is not
  // there, a value longer than its field.
  const std::string after = UserFile(files).ReadAllBytes();
  // The file has two records, so 3 is past its end and 0 is below its first. Each refusal exits
  // with 1, while an unknown command further down exits with 2.
  for (const char* bad : {"set 3 accessLevel 9", "set 0 accessLevel 9", "set 1 shoeSize 9", "set 1 accessLevel 10"}) {
    ToolRun r = Tool(dir, bad);
    EXPECT_EQ(r.status, 1) << bad << r.out;
  }
  EXPECT_EQ(UserFile(files).ReadAllBytes(), after);
  EXPECT_EQ(Tool(dir, "frobnicate").status, 2);
}

}  // namespace
}  // namespace core
