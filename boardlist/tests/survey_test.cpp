/*
 * Runs the whole survey module against a scripted caller and checks where it hands over, what it
 * says and what it leaves in the files. The fixture lays out the files, a test queues the keys in
 * the order of the questions, and Run then plays the dialogue to its end. Because the answers are
 * queued beforehand, a question added, dropped or moved in the survey shifts the answers after it.
 */
#include "boardlist/survey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/dialogue.h"
#include "tests/support/source_line.h"
#include "core/session_board.h"

namespace boardlist {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kOldList =
    "ABBA                Duluth       MN 96  - A                                  40m\r\n"
    " (218)555-0110  Al Berg - IBM - WICK - none\r\n"
    "ZION                Austin       TX 24 A - B                                 80m\r\n"
    " (512)555-0120  Zed Ray - AMIGA - WICK - none\r\n";
// Names no listed board, so neither ABBA nor ZION has a password on record.
constexpr const char* kOldSubmissions = "line one\r\nline two\r\nline three\r\n";

// A caller who typed BBS at the name prompt, with the board-list files in WORK.
struct Survey : testing_support::Dialogue {
  Survey() {
    m.info = SurveyInfo();
    core::WorkDirectory(state) = "WORK\\";
    state.userRecordNumber() = 0;
    // Read from the main directory, not from WORK. Its three lines are the topics that the three
    // keys at the end of Answer reply to.
    dir.Write("BBS-SURV.TXT", "A  Bible studies\r\nB  Christian music\r\nC  Youth ministry\r\n");
    dir.Write("WORK/BBSALP.TXT", kOldList);
    dir.Write("WORK/BBS-SYS.TXT", kOldSubmissions);
  }
  // Every answer up to the storage question.
  // `owner`: the answers to the password question of a board listed already.
  void Answer(const std::string& name = "grace bbs", const std::string& state = "wi",
              const std::vector<std::string>& owner = {}) {
    // The opening question takes a single key; the text answers that follow each end with Return.
    // The owner's tries come directly after the state, because name and state together tell
    // whether the board is listed already.
    line.Type("Y");
    for (const std::string& a : {name, std::string("Milwaukee"), state}) line.Type(a + "\r");
    for (const std::string& a : owner) line.Type(a + "\r");
    for (const std::string& a : {std::string("2400"),
                                 std::string("(414)555-0130"), std::string("Ann Lee"), std::string("ibm"),
                                 std::string("wick"), std::string(""), std::string("Ann Lee"),
                                 std::string("HIDDEN"), std::string("1 Elm St"), std::string("53202"),
                                 std::string("414-555-0131"), std::string("yes")})
      line.Type(a + "\r");
    // One key for each topic, in either case: S for A, Y for B and S for C, which the entry shows
    // as "AC - B".
    line.Type("syS");
  }
  std::string List() { return dir.Read("WORK/BBSALP.TXT"); }
  std::string Submissions() { return dir.Read("WORK/BBS-SYS.TXT"); }
};

TEST(BoardListSurvey, ASurveyIsMergedInOrderAndTheListDumped) {
  Survey t;
  t.Answer();
  t.line.Type("1234\r120\r");  // four characters are refused
  t.line.Type("Y" "Y" " " "N");  // update, the latest list, any key, not again
  const core::HandOverTarget to = t.Run(BoardListSurvey);
  EXPECT_EQ(to.file, "WICK");
  EXPECT_FALSE(to.keepSession);

  const std::string entry =
      "GRACE BBS           Milwaukee    WI 24 AC - B                              120m\r\n"
      " (414)555-0130  Ann Lee - IBM - WICK - none\r\n";
  const std::string old = kOldList;
  // GRACE BBS sorts between ABBA and ZION, so the old text is split where ZION begins.
  EXPECT_EQ(t.List(), old.substr(0, old.find("ZION")) + entry + old.substr(old.find("ZION")));
  // The empty netmail answer appears as "none" in the entry, and the password is found only in the
  // third line.
  EXPECT_EQ(t.Submissions(), std::string(kOldSubmissions) + entry +
                                 "Ann Lee + HIDDEN - 1 Elm St - 53202 - 414-555-0131Mail --> yes\r\n");

  const std::vector<std::string> lines = t.line.Lines();
  EXPECT_THAT(lines, Contains("Please enter no more than 3 characters."));
  EXPECT_THAT(t.line.transcript(), HasSubstr("Youth ministry  (Y,S,N)? "));
  EXPECT_THAT(lines, Contains("GRACE BBS           Milwaukee    WI 24 AC - B                              120m"));
  EXPECT_THAT(lines, Contains(" (512)555-0120  Zed Ray - AMIGA - WICK - none"));
  EXPECT_THAT(lines, Contains("Thanks Again!"));
  // The caller's answers come before this point, so only the update and the dump are searched. If
  // the text were missing, substr would throw and the test would fail.
  const std::string afterUpdate = t.line.transcript().substr(t.line.transcript().find("updating list"));
  EXPECT_THAT(afterUpdate, Not(HasSubstr("HIDDEN"))) << "the dump shows the list only";
  EXPECT_EQ(t.state.screenLines(), 1000);
  EXPECT_EQ(t.state.terminalWidth(), 90);
}

// Nothing may be written before the caller agrees to the update, even when all the questions have
// been answered.
TEST(BoardListSurvey, DecliningChangesNothing) {
  struct Case {
    const char* what;
    bool declineAtStart;
  } cases[] = {{"at the start", true}, {"before the update", false}};
  for (const Case& c : cases) {
    Survey t;
    if (c.declineAtStart) {
      t.line.Type("N");
    } else {
      t.Answer();
      t.line.Type("50\rN");
    }
    const core::HandOverTarget to = t.Run(BoardListSurvey);
    EXPECT_EQ(to.file, "WICK") << c.what;
    EXPECT_FALSE(to.keepSession) << c.what;
    EXPECT_EQ(t.List(), kOldList) << c.what;
    EXPECT_EQ(t.Submissions(), kOldSubmissions) << c.what;
  }
}

// A board listed already is changed only with the password chosen when it was
// listed: asked right after the state, three tries, and the lists stay as they are.
TEST(BoardListSurvey, ReplacingAListedBoardAsksItsPassword) {
  Survey first;
  first.Answer();
  // Storage 50, yes to the update, no to the dump. This run creates the password file that the
  // cases below start from.
  first.line.Type("50\rYN");
  ASSERT_EQ(first.Run(BoardListSurvey).file, "WBYE.OVL");
  const std::string list = first.List(), submissions = first.Submissions();
  const std::string passwords = first.dir.Read("WORK/BBS-PASS.TXT");

  struct Case {
    std::vector<std::string> owner;
    bool replaced;
  } cases[] = {{{"hidden", "WRONG", "guess"}, false}, {{"nope", "HIDDEN"}, true}};
  // "hidden" differs from the chosen HIDDEN only in case and counts as wrong. The first case uses
  // up its three tries; the second fails once and then goes on, hence the counts 3 and 1.
  for (const Case& c : cases) {
    Survey t;
    // Replaces what the fixture wrote with the files of the first run, so each case starts from
    // the same listed board.
    t.dir.Write("WORK/BBSALP.TXT", list);
    t.dir.Write("WORK/BBS-SYS.TXT", submissions);
    t.dir.Write("WORK/BBS-PASS.TXT", passwords);
    t.Answer("grace bbs", "wi", c.owner);
    // Reached only after the right password; storage 77 instead of 50 shows in the list that the
    // entry was replaced.
    t.line.Type("77\rYN");
    const core::HandOverTarget to = t.Run(BoardListSurvey);
    EXPECT_THAT(t.line.Lines(), Contains("This board is in the list already."));
    const auto said = t.line.Lines();
    EXPECT_EQ(std::count(said.begin(), said.end(), "That is not the password of this listing."),
              c.replaced ? 1 : 3);
    if (c.replaced) {
      EXPECT_EQ(to.file, "WBYE.OVL");
      EXPECT_THAT(t.List(), HasSubstr("77m"));
    } else {
      EXPECT_EQ(to.file, "WICK");
      EXPECT_THAT(t.line.Lines(), Contains("Too many wrong passwords."));
      EXPECT_EQ(t.List(), list);
      EXPECT_EQ(t.Submissions(), submissions);
    }
  }
  // An entry with no password on record anywhere (the demo list's) is the sysop's.
  Survey t;
  // ABBA stands in the fixture's list without a submission, so the typed password has nothing to
  // match and the survey ends with the list unchanged.
  t.Answer("abba", "mn", {"anything"});
  const core::HandOverTarget to = t.Run(BoardListSurvey);
  EXPECT_EQ(to.file, "WICK");
  EXPECT_THAT(t.line.Lines(), Contains("No password is kept for this listing: the sysop of G.L.W. can change it."));
  EXPECT_EQ(t.List(), kOldList);
}

TEST(BoardListSurvey, NoDumpWantedEndsTheCall) {
  Survey t;
  t.Answer("ZZZ", "AK");
  // Agreeing to the update and declining the dump leads to WBYE.OVL, while a declined update goes
  // to WICK.
  t.line.Type("9\rYN");
  EXPECT_EQ(t.Run(BoardListSurvey).file, "WBYE.OVL");
  EXPECT_THAT(t.List(), testing::EndsWith(" (414)555-0130  Ann Lee - IBM - WICK - none\r\n"))
      << "a board that sorts after every other is added at the end";
}

TEST(BoardListSurvey, AMissingListIsLoggedAndNothingIsWritten) {
  Survey t;
  // Only the list is removed. The submissions file is still there and must not gain a submission
  // whose entry never reached the list.
  std::filesystem::remove(t.dir.path() / "WORK/BBSALP.TXT");
  t.Answer();
  t.line.Type("50\rY");
  const core::HandOverTarget to = t.Run(BoardListSurvey);
  EXPECT_EQ(to.file, "WICK");
  EXPECT_FALSE(to.keepSession);
  ASSERT_EQ(t.ErrorLog().size(), 1u);
  // 53 is BASIC's "File not found".
  EXPECT_THAT(t.ErrorLog()[0], HasSubstr("Bible List updater Error 53  in line"));
  EXPECT_EQ(t.Submissions(), kOldSubmissions);
}

}  // namespace
}  // namespace boardlist

namespace boardlist {
namespace {

TEST(BoardListSurvey, AFileErrorNamesTheSurveysOwnLine) {
  Survey t;
  std::filesystem::remove(t.dir.path() / "BBS-SURV.TXT");
  t.line.Type("Y");
  t.Run(BoardListSurvey);
  // The line is looked up by its text when the test runs, so survey.cpp may grow or shrink freely.
  // Rewording that call makes the lookup fail, and the text here must then change with it.
  const int line = testing_support::SourceLineOf("boardlist/survey.cpp", "ReadTextLines(m.files, names.survey)");
  ASSERT_GT(line, 0);
  ASSERT_EQ(t.ErrorLog().size(), 1u);
  EXPECT_THAT(t.ErrorLog()[0], HasSubstr("Error 53  in line " + std::to_string(line) + " "));
}

}  // namespace
}  // namespace boardlist
