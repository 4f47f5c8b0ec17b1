// The sysop's tool, run as the sysop runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "messages/append_message.h"
#include "messages/tests/base_fixture.h"

namespace messages {
namespace {

using testing::HasSubstr;
using namespace testing_base;

struct ToolRun {
  int status;
  std::string out;
};

// The arguments go to the shell as they are, so a caller quotes its own names and may add a
// redirection. Error output is joined to the normal output, and tests can look for either in out.
ToolRun Tool(const BaseDir& b, const std::string& args) {
  std::string command = std::string(BOARD_BIN_DIR) + "/msgbase '" + b.dir.path().string() +
                        "' " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ToolRun run{-1, {}};
  if (!p) return run;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
  int status = pclose(p);
  // -1 stands for a tool that could not be started or did not exit by itself, so it cannot be
  // mistaken for an exit status of the tool.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(MsgbaseTool, CreateCheckListShowNotices) {
  BaseDir b;
  b.dirs.netDir = "";
  ToolRun r = Tool(b, "create general 5");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(b.Msg("GENERAL", 1), Pad("0 < m&a >  5", 250));
  // The first call was given the name in lower case and made GENERAL. The same name again is
  // refused, not overwritten.
  EXPECT_EQ(Tool(b, "create GENERAL").status, 1);

  AppendMessage(b.files, b.dirs, "GENERAL", 5,
                PublicMessage("First words", {"Hello there " + kEnd, "friends "}));
  AppendMessage(b.files, b.dirs, "GENERAL", 5, PrivateMessage("For Mary", {"hi " + kEnd}));

  r = Tool(b, "check GENERAL");
  EXPECT_THAT(r.out, HasSubstr("GENERAL: 2 messages, index consistent"));

  // A save cut off after its first write: counted in record 1, never written.
  b.dir.Write("GENERAL.MSG", Pad(EditorBaseHeader(3, 5), 250) + b.dir.Read("GENERAL.MSG").substr(250));
  r = Tool(b, "check GENERAL");
  // A base that was repaired counts as success.
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("rebuilt for 2 messages"));
  // Two whole messages are found where the header claims three: 3 - 2 = 1 is reported, and record
  // 1 is written again with the count of 2.
  EXPECT_THAT(r.out, HasSubstr("header counted 3, 1 of them with no whole message"));
  EXPECT_EQ(b.Msg("GENERAL", 1), Pad(" 2 <m & a>  5", 250));

  std::filesystem::remove(b.Path("GENERAL.IDX"));
  r = Tool(b, "check GENERAL");
  EXPECT_THAT(r.out, HasSubstr("GENERAL: index missing or empty; rebuilt for 2 messages"));

  r = Tool(b, "list GENERAL");
  EXPECT_THAT(r.out, HasSubstr("GENERAL: 2 messages"));
  EXPECT_THAT(r.out, HasSubstr("    1   910130  *ALL*                JOHN DOE,3           First words"));
  EXPECT_THAT(r.out, HasSubstr("MARY ROE,2"));

  r = Tool(b, "show GENERAL 1");
  EXPECT_THAT(r.out, HasSubstr("Subject: First words\n"));
  EXPECT_THAT(r.out, HasSubstr("\nHello there\nfriends\n"));
  r = Tool(b, "show GENERAL 9");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr("has no message 9"));

  r = Tool(b, "notices");
  EXPECT_THAT(r.out, HasSubstr("INDEX.MSG: 2 notices"));
  EXPECT_THAT(r.out, HasSubstr("GENERAL  #2     to     2 ROE"));

  // Status 1 is for a well-formed request that cannot be met; 2 is for a base name or a command
  // the tool does not accept.
  EXPECT_EQ(Tool(b, "list NOSUCH").status, 1);
  EXPECT_EQ(Tool(b, "list ../etc").status, 2);
  EXPECT_EQ(Tool(b, "frobnicate").status, 2);
}


// Text posted from a file keeps every word: a line longer than the editor's is stored
// in pieces broken at a blank (a word too long for one piece is cut), and the
// reader's join gives the line back whole.
TEST(MsgbaseTool, PostKeepsLongLinesWhole) {
  BaseDir b;
  // 80 characters, longer than the 72 of one stored piece, with blanks to break at. The 80 letters
  // below have none and must be cut.
  const std::string words =
      "Press R at the message menu and type * to read what is new since your last call.";
  const std::string unbroken(80, 'x');
  // The file mixes both kinds of line ending and has an empty line, which must survive as a line
  // of its own.
  b.dir.Write("text.txt", words + "\r\n\r\n" + unbroken + "\nshort\n");
  ToolRun r = Tool(b, "post GENERAL 0 'JOHN SYSOP,1' '*ALL*' Welcome < '" +
                          b.Path("text.txt").string() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  r = Tool(b, "show GENERAL 1");
  // The cut word comes back as 72 and 8 letters with a blank between them, because the join cannot
  // tell a cut from a break at a blank.
  EXPECT_THAT(r.out, HasSubstr("\n" + words + "\n\n" + unbroken.substr(0, 72) + " " +
                               unbroken.substr(72) + "\nshort\n"));
}

}  // namespace
}  // namespace messages
