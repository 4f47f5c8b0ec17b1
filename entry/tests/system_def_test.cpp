/*
 * Checks how SYSTEM.DEF is read into the session state and the SystemDef, and how the command line
 * of a front end is taken apart. The file tests write or copy a SYSTEM.DEF into a temporary
 * directory, read it through DosFiles, and compare the items, which are known only by their
 * position. The command line tests need no files.
 */
#include "entry/system_def.h"

#include <gtest/gtest.h>

#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "tests/support/temp_dir.h"

namespace entry {
namespace {

using testing_support::TempDir;

// Reads the board's real file, so an edit to the demo SYSTEM.DEF can make this test fail.
TEST(SystemDefFile, DemoBoardReadsItemByItem) {
  TempDir dir;
  std::filesystem::copy_file(BOARD_SOURCE_DIR "/board/SYSTEM.DEF", dir.path() / "SYSTEM.DEF");
  platform::DosFiles files(dir.path());
  core::SessionState s;
  SystemDef def;
  ASSERT_EQ(ReadSystemDef(files, s, def), SystemDefRead::kComplete);
  EXPECT_EQ(s.portNumber(), 1);
  EXPECT_EQ(core::BoardName(s), "THE LAMPLIT DEMO BOARD");
  EXPECT_EQ(core::ScriptureDirectory(s), "C:\\SCRIPT\\");
  EXPECT_EQ(core::CommandLevel(s, core::kPrivateMailCommand), 1);  // "P" is open to every member
  EXPECT_EQ(s.viewCallerSwitch(), 1);
  EXPECT_EQ(def.cursorStartLine, 6);
  EXPECT_EQ(def.DeviceName(), "COM1:2400,N,8,1");
  EXPECT_EQ(def.answerCommand(), "ATA");
  EXPECT_EQ(def.busyCommand(), "ATH1M0");
}

TEST(SystemDefFile, TextLinesKeepCommasAndQuotesAndNumbersMayShareALine) {
  TempDir dir;
  std::string text = "2\r\n\"Board, the \"best\"\r\n";
  for (int i = 2; i <= 16; ++i) text += "T" + std::to_string(i) + "\r\n";
  // Numbers are read item by item across commas and line ends: fifteen levels, then the 2 as
  // viewCallerSwitch, item 33.
  text += "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,2\r\n";          // commandLevel, one line
  text += " 0 , 0 , 120, 1380, 300, 0, 9, 10, 240, 0, 60, 15\r\n";  // 34..45
  // Items 46 to 63 are text again, so the comma belongs to the value. modemLine counts from 1: M18
  // is modemLine[18].
  for (int i = 1; i <= 18; ++i) text += "M" + std::to_string(i) + ",x\r\n";
  dir.Write("SYSTEM.DEF", text);
  platform::DosFiles files(dir.path());
  core::SessionState s;
  SystemDef def;
  ASSERT_EQ(ReadSystemDef(files, s, def), SystemDefRead::kComplete);
  EXPECT_EQ(s.portNumber(), 2);
  EXPECT_EQ(core::BoardName(s), "\"Board, the \"best\"");
  EXPECT_EQ(core::NetMailDirectory(s), "T16");
  EXPECT_EQ(s.viewCallerSwitch(), 2);
  EXPECT_EQ(s.mailEvent1(), 120);
  EXPECT_EQ(s.mailEvent2(), 1380);
  EXPECT_EQ(s.sleepEndMinute(), 300);
  EXPECT_EQ(def.cursorVisible, 0);
  EXPECT_EQ(def.cursorStopLine, 10);
  EXPECT_EQ(s.sleepStartMinute(), 240);
  EXPECT_EQ(s.chatLineMinute, 60);
  EXPECT_EQ(s.systemLong15, 15);
  EXPECT_EQ(def.portName(), "M1,x");
  EXPECT_EQ(def.modemLine[18], "M18,x");
}

TEST(SystemDefFile, MissingOrShortFileKeepsWhatWasRead) {
  TempDir dir;
  platform::DosFiles files(dir.path());
  core::SessionState s;
  SystemDef def;
  EXPECT_EQ(ReadSystemDef(files, s, def), SystemDefRead::kMissing);
  dir.Write("SYSTEM.DEF", "1\r\nMY BOARD\r\n");
  // The file ends after two items, and the board name read before that stays in the state.
  EXPECT_EQ(ReadSystemDef(files, s, def), SystemDefRead::kCutShort);
  EXPECT_EQ(core::BoardName(s), "MY BOARD");
}

TEST(CommandLines, SplitAtSingleBlanks) {
  EXPECT_FALSE(ParseCommandLine(""));
  auto c = ParseCommandLine("2 2400 1380 john doe");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->port, 2);
  EXPECT_EQ(c->baud, 2400);
  EXPECT_EQ(c->eventMinute, 1380);
  EXPECT_EQ(c->logon, "JOHN DOE");
  EXPECT_EQ(ParameterDisplay(*c), "Parameters (4.1.2.3) - User JOHN DOE, Port 2 at 2400 baud, 1380 next event");

  // The logon is put in capitals and loses its trailing blanks; a semicolon sets off the password,
  // and a comma the user number.
  EXPECT_EQ(ParseCommandLine("2 2400 1380 JOHN DOE;secret  ")->logon, "JOHN DOE;SECRET");
  EXPECT_EQ(ParseCommandLine("2 2400 1380 JOHN DOE,7;PW")->logon, "JOHN DOE,7;PW");
  EXPECT_EQ(ParseCommandLine("2 2400 1380")->logon, "");
  EXPECT_EQ(ParseCommandLine("2 2400 1380 JOHNDOE")->logon, "") << "one word is no name";
  EXPECT_EQ(ParseCommandLine("2 2400 1380  X")->logon, "") << "the blank must follow the first character";
  // An empty line means no front end, but a line with text must hold port, speed and event minute;
  // only the logon may be left out.
  EXPECT_THROW(ParseCommandLine("2 2400"), std::invalid_argument);
}

}  // namespace
}  // namespace entry
