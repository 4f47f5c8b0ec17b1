// WSEARCH in dialogue with a scripted caller, over two information directories.
#include "textsearch/wsearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/board_error.h"
#include "core/session_board.h"
#include "tests/support/dialogue.h"

namespace textsearch {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// Two directories of two files, in which "lamp that is lit" occurs once in each directory: in
// lower case across from a line break in RULES.TXT, in capitals in HELP.TXT. SHORT.TXT holds only
// the first word, so it must not count for the longer texts.
struct SearchCall : testing_support::Dialogue {
  SearchCall() {
    m.info = WsearchInfo();
    core::InfoDirectory(state) = "C:\\INFO\\";
    // The highest directory number searched: 2 takes in both directories, 0 takes in none.
    state.fileXferGrant() = 2;
    state.screenLines() = 1000;
    dir.Write("INFO/1/RULES.TXT", "Remember:\r\na lamp that is lit is not put under a bushel.\r\n");
    dir.Write("INFO/1/SHORT.TXT", "lamp");
    dir.Write("INFO/2/HELP.TXT", "If you get lost, remember that a LAMP THAT IS LIT shows the way.");
    dir.Write("INFO/2/OTHER.TXT", "nothing to see");
  }
  // Each part arrives when the board waits for a key.
  core::HandOverTarget Call(std::initializer_list<std::string_view> parts) {
    double at = 0;
    // The parts are due at 0, 1, 2 seconds and so on from the same moment, since scheduling does
    // not move the clock.
    for (std::string_view keys : parts) line.TypeAfter(at++, keys);
    return Run(RunWsearch);
  }
};

TEST(Wsearch, BothModesWithTheirOwnCountsAndXKeptInTheSession) {
  SearchCall c;
  // A search with context, the switch to expert mode, a search with names only, and an empty line
  // to leave.
  const core::HandOverTarget to = c.Call({"lamp that is lit\r", "x\r", "Lamp That\r", "\r"});
  EXPECT_EQ(to.file, "WMENU.OVL");
  EXPECT_EQ(c.state.expertMode(), 1);
  const auto said = c.line.Lines();
  EXPECT_EQ(said.at(0), "===============================< WICK Database >===============================");
  EXPECT_THAT(said, Contains("Enter ANY text, partial text, word(s) or phrase to search for.  This is NOT"));
  // The context starts up to 20 characters before the match, less the cut word: in HELP.TXT the
  // match is at 33, so it starts at 13, inside "lost,", and "remember" comes first.
  EXPECT_THAT(said, IsSupersetOf({"Enter search text (CR or ?): lamp that is lit", " - Press A to Abort search -",
                                  "Searching 2 files in Directory C:\\INFO\\1",
                                  "RULES.TXT ->a lamp that is lit is not put under a bushel.",
                                  "Searching 2 files in Directory C:\\INFO\\2",
                                  "HELP.TXT ->remember that a LAMP THAT IS LIT shows the way.",
                                  " 4 files searched in 0 seconds - LAMP THAT IS LIT occurs in 2 Files"}));
  EXPECT_THAT(said, Contains("Enter search text (CR or ?): x"));
  EXPECT_THAT(said, Contains("(Xpert mode - filename only)"));
  EXPECT_THAT(said, IsSupersetOf({"Searching 2 files in Directory C:\\INFO\\1", "RULES.TXT, ",
                                  "Searching 2 files in Directory C:\\INFO\\2", "HELP.TXT, ",
                                  " 4 files searched in 0 seconds - LAMP THAT occurs in 2 Files"}));
  // In expert mode the explanation is not shown again after the toggle.
  EXPECT_EQ(std::count(said.begin(), said.end(), "Enter a CR to exit.  Remember, searching hundreds of files may take a minute or"), 2);
}

TEST(Wsearch, QuestionMarkExplainsAndNoDirectoriesSearchNothing) {
  SearchCall c;
  // Expert mode leaves the explanation out, so finding it below shows that the question mark
  // brought it.
  c.state.expertMode() = 1;
  c.state.fileXferGrant() = 0;
  c.Call({"?\r", "lamp\r", "\r"});
  const auto said = c.line.Lines();
  EXPECT_THAT(said, Contains(HasSubstr("Enter a CR to exit.")));
  EXPECT_THAT(said, Contains(" 0 files searched in 0 seconds - LAMP occurs in 0 Files"));
  // The match minds case: the explanation's own "searching hundreds of files" does not count, only
  // a directory's announcement would.
  EXPECT_THAT(said, Not(Contains(HasSubstr("Searching"))));
}

TEST(Wsearch, AnAStopsTheSearchAtTheNextFileAndIsSaidAboveTheBanner) {
  SearchCall c;
  // Without the explanation, whose lines would each take a second too, the search is already under
  // way at 2.5 seconds.
  c.state.expertMode() = 1;
  c.state.nullsDelay() = 100;  // every full line written takes a second of the call's clock
  c.line.Type("lamp\r");
  c.line.TypeAfter(2.5, "a");  // while the first directory's line is written
  // Late enough to come after the abort, so it answers the new prompt and leaves.
  c.line.TypeAfter(30, "\r");
  EXPECT_EQ(c.Run(RunWsearch).file, "WMENU.OVL") << "the A was not left for the prompt";
  const auto said = c.line.Lines();
  auto at = std::find(said.begin(), said.end(), "Searching 2 files in Directory C:\\INFO\\1");
  ASSERT_NE(at, said.end());
  // The stop shows directly below the directory's line: neither a file name nor the second
  // directory comes between.
  EXPECT_EQ(*(at + 1), "Search aborted") << "no file opened after the key";
  EXPECT_THAT(*(at + 2), HasSubstr("< WICK Database >"));
  EXPECT_THAT(said, Not(Contains(HasSubstr("files searched in"))));
}

TEST(Wsearch, AnUnreadableInformationFileIsLoggedAsADataBaseError) {
  SearchCall c;
  // A link to a target that does not exist has a name in the directory, but opening it fails.
  c.state.viewCallerSwitch() = 1;
  // Listed, but gone when it is opened.
  std::filesystem::create_symlink(c.dir.path() / "NOWHERE", c.dir.path() / "INFO" / "1" / "GONE.TXT");
  // No closing CR is needed: the error itself ends the call and hands over to the menu.
  const core::HandOverTarget to = c.Call({"lamp\r"});
  EXPECT_EQ(to.file, "WMENU.OVL");
  ASSERT_EQ(c.ErrorLog().size(), 1u);
  EXPECT_THAT(c.ErrorLog()[0], ::testing::StartsWith("Data Base Error"));
  EXPECT_THAT(c.console.Row(25), HasSubstr("Error 53 in line"));
  EXPECT_THAT(c.console.Row(25), HasSubstr("check it out"));
}

}  // namespace
}  // namespace textsearch
