/*
 * Checks the three steps of an SSH user's logon: splitting the user name, comparing name and
 * password with USER.DAT, and typing the answers to the board's prompts. The comparison runs
 * against records written to a temporary directory, while the other two need only strings.
 */
#include "gateway/user_logon.h"

#include <gtest/gtest.h>

#include <string>

#include "core/platform/dos_files.h"
#include "tests/support/temp_dir.h"
#include "core/user_record.h"

namespace gateway {
namespace {

TEST(SshUserName, FirstAndLastPartedByABlankADotOrAnUnderscore) {
  struct Case {
    const char* user;
    const char* first;
    const char* last;
  };
  // Only the first separator splits, so "sam_van.dyke" keeps its dot in the last name. If either
  // half is missing, both come back empty.
  for (const Case c : {Case{"sam.shell", "SAM", "SHELL"}, Case{"Sam Shell", "SAM", "SHELL"},
                       Case{"sam_van.dyke", "SAM", "VAN.DYKE"}, Case{"caller", "", ""}, Case{".shell", "", ""},
                       Case{"sam.", "", ""}, Case{"", "", ""}}) {
    SCOPED_TRACE(c.user);
    const BoardName n = NameFromSshUser(c.user);
    EXPECT_EQ(n.first, c.first);
    EXPECT_EQ(n.last, c.last);
  }
}

core::UserRecord Record(const std::string& first, const std::string& last, const std::string& password) {
  core::UserRecord r;
  // Blanks fill the whole record first, so fields not set here hold blanks.
  r.bytes().assign(core::kUserRecordLength, ' ');
  r.Set(core::UserRecord::kFirstName, first);
  r.Set(core::UserRecord::kLastName, last);
  r.Set(core::UserRecord::kPassword, password);
  r.bytes().back() = '$';
  return r;
}

TEST(SshUserCheck, NameAndPasswordAsTheLogonComparesThem) {
  testing_support::TempDir dir;
  const platform::DosFiles files(dir.path());
  // This must come before the first Write, while the directory is still empty.
  EXPECT_EQ(CheckUser(files, {"SAM", "SHELL"}, "SECRET"), UserCheck::kNoRecord);  // no USER.DAT yet
  core::UserFile users(files);
  users.Write(1, Record("ANN", "SHELL", "LAMP42"));
  // Both records share a last name and SAM is second, so a match on the last name alone, or a look
  // at the first record only, would fail the cases below.
  users.Write(2, Record("SAM", "SHELL", "SECRET"));
  struct Case {
    BoardName name;
    const char* password;
    UserCheck check;
  };
  // Case does not matter in the password, but length does: a longer word that begins with the
  // right one is still wrong. An empty name matches no record.
  for (const Case& c : {Case{{"SAM", "SHELL"}, "secret", UserCheck::kRight},
                        Case{{"SAM", "SHELL"}, "SECRETLONGER", UserCheck::kWrongPassword},
                        Case{{"SAM", "SHELL"}, "LAMP42", UserCheck::kWrongPassword},  // another's password
                        Case{{"SAM", "SHELL"}, "", UserCheck::kWrongPassword},
                        Case{{"ANN", "SHELL"}, "lamp42", UserCheck::kRight},
                        Case{{"BOB", "SHELL"}, "LAMP42", UserCheck::kNoRecord},
                        Case{{"", ""}, "SECRET", UserCheck::kNoRecord}}) {
    SCOPED_TRACE(c.name.first + " " + c.password);
    EXPECT_EQ(CheckUser(files, c.name, c.password), c.check);
  }
}

TEST(SshUserLogonAnswers, NameThenPasswordOnceEachWhereverTheReadsSplitThePrompts) {
  LogonAnswers a({"SAM", "SHELL"}, "secret");
  EXPECT_EQ(a.Watch("Welcome. Password protected board.\r\n"), "");  // not before the name prompt
  EXPECT_EQ(a.Watch("First & La"), "");
  // The prompt came in two reads, so the watcher has to remember the end of the earlier text to
  // recognise it.
  EXPECT_EQ(a.Watch("st names: "), "SAM SHELL\r");
  EXPECT_EQ(a.Watch("SAM SHELL\n\rPass"), "");
  EXPECT_EQ(a.Watch("word "), "secret\r");
  EXPECT_TRUE(a.done());
  // Once both answers are given, the same prompts draw nothing, so the password is not typed again
  // later in the call.
  EXPECT_EQ(a.Watch("First & Last names: Password "), "");
  // Without a name and password there is nothing to answer.
  LogonAnswers none;
  EXPECT_EQ(none.Watch("First & Last names: "), "");
}

}  // namespace
}  // namespace gateway
