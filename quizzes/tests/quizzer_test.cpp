// QUIZZER: the score record's fields, the draw of questions, timed answers, the
// bonus turns and their variants, scoring, the score file and the standings.
#include "quizzes/quizzer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "tests/support/dialogue.h"
#include "tests/support/source_line.h"

namespace quizzes {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// A category file of `count` questions "Q<category>.<n> is it?", all answered by A;
// slots listed in `empty` are left blank.
void WriteCategory(const platform::DosFiles& files, int category, int count, std::vector<int> empty = {}) {
  platform::RecordFile f(files, CategoryFileName(category), kQuestionRecordLength);
  for (int n = 1; n <= count; ++n) {
    QuizQuestionRecord r;
    if (std::find(empty.begin(), empty.end(), n) == empty.end()) {
      r.SetQuestion("Q" + core::Bare(category) + "." + core::Bare(n) + " is it?");
      for (int i = 0; i < 4; ++i) r.SetAnswer(i, std::string(1, char('w' + i)));
      r.SetLetter(n % 2 ? "A" : "a");
      r.SetReference("JOHN 11:35");
    }
    f.Put(n, r.bytes());
  }
}

QuizScoreRecord Played(long number, std::string_view first, std::string_view last, long correct, long total,
                       long handicap, long plays) {
  QuizScoreRecord r;
  r.SetUserNumber(number);
  r.SetNames(first, last);
  r.SetCorrect(correct);
  r.SetTotal(total);
  r.SetHandicap(handicap);
  r.SetPercent(total ? correct * 100 / total : 0);
  r.SetPlays(plays);
  r.SetDate("01-29-91");
  return r;
}

struct Visit : testing_support::Dialogue {
  explicit Visit(std::function<double()> uniform = [] { return 0.5; }) : quiz(m, std::move(uniform)) {
    m.info = QuizzerInfo();
    for (int c = 1; c <= kCategoryCount; ++c) WriteCategory(files, c, 9);
  }
  core::HandOverTarget Play() {
    return Run([this](core::Module&) { RunQuizzer(quiz); });
  }
  // After a scored game: a key when the session's lines are shown, and one for the
  // page pause that the results fill.
  static constexpr const char* kAfterGame = "  ";
  // Keys that answer every question of a game with `answer` and go on past it.
  static std::string Answers(int questions, std::string_view answer) {
    std::string keys;
    for (int i = 0; i < questions; ++i) keys += std::string(answer) + " ";
    return keys;
  }
  int Count(std::string_view text) const {
    int n = 0;
    for (size_t at = line.transcript().find(text); at != std::string::npos;
         at = line.transcript().find(text, at + 1))
      ++n;
    return n;
  }
  std::string Said() const { return line.transcript(); }
  QuizScoreRecord Stored(long n) const { return ScoreFile(files).Read(n); }
  Quiz quiz;
};

TEST(QuizScoreRecord, FieldsKeepTheirWidthsAndLongNumbersTheirDigits) {
  QuizScoreRecord r = Played(12, "JOHNATHANIELS", "DOE-SMITHERSONS", 10015, 12000, -2, 1000);
  EXPECT_EQ(r.bytes().size(), kScoreRecordLength);
  EXPECT_EQ(r.userNumberField(), "12  ");
  EXPECT_EQ(r.firstName(), "JOHNATHANIELS");
  EXPECT_EQ(r.correctField(), "10015") << "the digits alone when the signed form is too long";
  EXPECT_EQ(r.totalField(), "12000");
  EXPECT_EQ(r.handicapField(), "-2 ");
  EXPECT_EQ(r.percentField(), " 83");
  EXPECT_EQ(r.playsField(), "1000");
  EXPECT_EQ(r.total(), 12000);
  r.SetPercent(120);
  EXPECT_EQ(r.percentField(), "99+");
  r.SetCorrect(7);
  EXPECT_EQ(r.correctField(), " 7   ");
}

TEST(Quizzer, BonusTurnsComeAfterThreeSevenEightElevenFourteenGames) {
  std::vector<long> bonus;
  for (long p = 0; p <= 20; ++p)
    if (IsBonusTurn(p)) bonus.push_back(p);
  EXPECT_EQ(bonus, (std::vector<long>{3, 7, 8, 11, 14, 17, 20}));
}

TEST(Quizzer, QuestionsComeFromTheRecordWindowAndFallBackToTheFirst) {
  Visit v([] { return 0.0; });  // category 1, the window's first record
  WriteCategory(v.files, 1, 20);
  v.line.Type("B" + Visit::Answers(5, "A") + "C");
  EXPECT_EQ(v.Play().file, "WPLAY.OVL");
  std::vector<std::string> asked;
  for (const std::string& l : v.line.Lines())
    if (l.starts_with("Q1.")) asked.push_back(l);
  // Windows 1, 9, 17, then 25 lies past the end: back to the first window.
  EXPECT_EQ(asked, (std::vector<std::string>{"Q1.1 is it?", "Q1.9 is it?", "Q1.17 is it?", "Q1.1 is it?",
                                             "Q1.9 is it?"}));
  EXPECT_THAT(v.line.Lines(), Contains(" Question # 5 of 5 from Old Testament 1"));
  EXPECT_FALSE(v.files.Exists(kScoreFile)) << "a trial run is stored nowhere";
  EXPECT_THAT(v.Said(), Not(HasSubstr("You had")));

  // The top of the draw: category 6 and the window's ninth record.
  Visit top([] { return 0.999; });
  top.line.Type("B" + Visit::Answers(5, "A") + "C");
  top.Play();
  EXPECT_THAT(top.line.Lines(), Contains(" Question # 1 of 5 from  Category: 6"));
  EXPECT_THAT(top.line.Lines(), Contains("Q6.9 is it?"));
}

TEST(Quizzer, AnEmptySlotIsSkippedAndACategoryWithoutQuestionsEndsTheGame) {
  Visit v([] { return 0.0; });
  WriteCategory(v.files, 1, 9, {1, 2, 3, 4, 5, 6, 7, 8});
  v.line.Type("B" + Visit::Answers(5, "A") + "C");
  v.Play();
  EXPECT_EQ(v.Count("Q1.9 is it?"), 5);

  Visit none([] { return 0.0; });
  std::filesystem::remove(none.files.HostPath("CAT1.DAT"));
  none.line.Type("AC");
  EXPECT_EQ(none.Play().file, "WPLAY.OVL");
  EXPECT_THAT(none.Said(), HasSubstr("Sorry, there are no questions for Old Testament 1 on this board"));
  EXPECT_FALSE(none.files.Exists(kScoreFile));
}

TEST(Quizzer, ANewPlayersGameIsScoredAndStored) {
  Visit v;
  v.line.Type("A" + Visit::Answers(25, "a") + Visit::kAfterGame + "C");
  EXPECT_EQ(v.Play().file, "WPLAY.OVL");
  EXPECT_THAT(v.Said(), Not(HasSubstr("BONUS!")));
  EXPECT_THAT(v.Said(), Not(HasSubstr("( you have"))) << "a new player starts at once";
  EXPECT_EQ(v.Count(" is Correct!  JOHN 11:35"), 25);
  for (const char* l : {"You had 25 right out of  25 questions.", "Your score is 100 percent for this session.",
                        "This session ends with 25 questions", "Your new handicap is  5 seconds per question",
                        "Correct answers -   25", "Total Questions -   25", "Percent Correct -   100"})
    EXPECT_THAT(v.line.Lines(), Contains(l));
  const QuizScoreRecord r = v.Stored(1);
  EXPECT_EQ(r.bytes(), std::string("1   JOHN         DOE             25   25   5 99+ 1  01-30-91"));
  EXPECT_EQ(v.quiz.handicap, 5) << "the handicap in use for the rest of the visit";
}

// The game is stored when its last answer is in: a caller who drops at the key after
// the session's lines, or at the page pause of the overall results, keeps it.
TEST(Quizzer, AGameIsKeptByACallerWhoDropsDuringTheClosingTexts) {
  for (const char* after : {"", " "}) {
    Visit v;
    v.line.Type("A" + Visit::Answers(25, "a") + after);
    v.line.HangUpWhenKeysRunOut();
    v.Play();
    EXPECT_EQ(v.Stored(1).bytes(), std::string("1   JOHN         DOE             25   25   5 99+ 1  01-30-91"))
        << "keys after the game: \"" << after << "\"";
  }
}

TEST(Quizzer, AReturningPlayerAddsToTheRecordAndTheHandicapShrinks) {
  Visit v;
  ScoreFile(v.files).Write(1, Played(1, "JOHN", "DOE", 40, 50, 7, 2));
  // Ten right, fifteen wrong.
  v.line.Type("A" + Visit::Answers(10, "A") + Visit::Answers(15, "B") + Visit::kAfterGame + "C");
  v.Play();
  EXPECT_THAT(v.line.Lines(), Contains("( you have 7 seconds to answer each question )"));
  EXPECT_THAT(v.line.Lines(), Contains("You had 10 right out of  25 questions."));
  EXPECT_THAT(v.line.Lines(), Contains("Your score is 40 percent for this session."));
  EXPECT_EQ(v.Count("The correct answer is A  see JOHN 11:35"), 15);
  const QuizScoreRecord r = v.Stored(1);
  EXPECT_EQ(r.correct(), 50);
  EXPECT_EQ(r.total(), 75);
  EXPECT_EQ(r.percentField(), " 67");
  EXPECT_EQ(r.handicap(), 8);  // nearest(15 - 6.7)
  EXPECT_EQ(r.plays(), 3);
}

TEST(Quizzer, TheBonusMenuAndItsVariants) {
  struct Case {
    const char* keys;           // after A at the main menu
    long storedHandicap;
    std::vector<const char*> lines;
    long correct;               // stored afterwards (nothing before)
  };
  const std::string right = Visit::Answers(25, "A");
  const std::string late = Visit::Answers(25, "");  // a key for each question's end only
  for (const Case& c : std::vector<Case>{
           {"A", 12, {"You had 25 right out of  25 questions."}, 25},
           {"BA", 12, {"( you have 10 seconds to answer each question )", " Question # 25 of 25 from Old Testament 1"}, 25},
           {"CC", 12, {"(handicap is added)", "You had 23 right out of  25 questions.", " Question # 1 of 25 from Life of Jesus"}, 23},
           // Thirty of twenty-five: a perfect fast game.
           {"D", 15, {"(handicap is added)", "You had 30 right out of  25 questions.",
                      "Your score is 120 percent for this session.", "Your new handicap is  3 seconds per question"}, 30},
       }) {
    Visit v;
    ScoreFile(v.files).Write(1, Played(1, "JOHN", "DOE", 0, 0, c.storedHandicap, 3));
    v.line.Type(std::string("A") + c.keys + right + Visit::kAfterGame + "C");
    EXPECT_EQ(v.Play().file, "WPLAY.OVL") << c.keys;
    EXPECT_THAT(v.Said(), HasSubstr("BONUS!  BONUS!  BONUS!  BONUS!  BONUS!\n\r")) << c.keys;
    for (const char* l : c.lines) EXPECT_THAT(v.line.Lines(), Contains(l)) << c.keys;
    EXPECT_EQ(v.Stored(1).correct(), c.correct) << c.keys;
    EXPECT_EQ(v.Stored(1).plays(), 4) << c.keys;
  }
  // A fast game from a handicap of 5 leaves no time at all: every answer is late.
  Visit fast;
  ScoreFile(fast.files).Write(1, Played(1, "JOHN", "DOE", 0, 0, 5, 7));
  fast.line.Type("AD" + late + Visit::kAfterGame + "C");
  fast.Play();
  EXPECT_EQ(fast.Count(" ( time up! )"), 25);
  EXPECT_THAT(fast.line.Lines(), Contains("You had 5 right out of  25 questions."));
  EXPECT_EQ(fast.Stored(1).correct(), 5);
}

TEST(Quizzer, AtTheLocalKeyboardThereIsNoDeadline) {
  Visit v;
  v.MakeLocalCall();
  ScoreFile(v.files).Write(1, Played(1, "JOHN", "DOE", 0, 0, 5, 3));
  // A fast game from a handicap of 5: no time at all, but the local player is waited for.
  v.console.PushKeys("AD" + Visit::Answers(25, "xA") + Visit::kAfterGame + "C");
  EXPECT_EQ(v.Play().file, "WPLAY.OVL");
  EXPECT_THAT(v.console.printed, Not(HasSubstr("time up")));
  EXPECT_THAT(v.console.printed, HasSubstr("You had 30 right out of  25 questions."));
}

TEST(Quizzer, OtherKeysAreDroppedWhileTheClockRunsOn) {
  Visit v;
  v.line.Type("B");
  // Question 1 is shown after a 3-second pause; its 15 seconds end 18 seconds on.
  v.line.TypeAfter(8, "X1 ");
  v.line.TypeAfter(25, "A");
  v.line.TypeAfter(26, Visit::Answers(4, "A") + "C");
  EXPECT_EQ(v.Play().file, "WPLAY.OVL");
  EXPECT_EQ(v.Count(" ( time up! )"), 1);
  EXPECT_EQ(v.Count("The correct answer is A  see JOHN 11:35"), 1);
  EXPECT_EQ(v.Count(" is Correct!"), 4);
}

TEST(Quizzer, ARecordLeftByAnEarlierHolderOfTheNumberIsNotTheCallers) {
  Visit v;
  ScoreFile(v.files).Write(1, Played(1, "MARY", "SMITH", 70, 75, 6, 3));
  v.line.Type("A" + Visit::Answers(25, "A") + Visit::kAfterGame + "C");
  v.Play();
  EXPECT_THAT(v.Said(), Not(HasSubstr("BONUS!")));
  EXPECT_EQ(v.Stored(1).firstName(), "JOHN         ");
  EXPECT_EQ(v.Stored(1).total(), 25);
  EXPECT_EQ(v.Stored(1).plays(), 1);

  // A caller without a user record plays, and nothing is written.
  Visit guest;
  guest.state.userRecordNumber() = 0;
  guest.line.Type("A" + Visit::Answers(25, "A") + Visit::kAfterGame + "C");
  guest.Play();
  EXPECT_THAT(guest.Said(), HasSubstr("You had 25 right"));
  EXPECT_FALSE(guest.files.Exists(kScoreFile));
}

TEST(Quizzer, TheStandingsListRecordsOneTo500AndNeverATornRecord) {
  Visit v;
  {
    ScoreFile scores(v.files);
    scores.Write(1, Played(1, "JOHN", "DOE", 50, 75, 8, 3));
    scores.Write(3, Played(3, "BARTHOLOMEW", "FITZWILLIAMSON", 120, 100, 3, 4));
    scores.Write(500, Played(500, "LAST", "ONE", 1, 25, 14, 1));
    scores.Write(501, Played(501, "TOO", "FAR", 1, 25, 14, 1));
  }
  // A write cut short leaves part of a record at the end.
  {
    std::ofstream torn(v.files.HostPath(kScoreFile), std::ios::app | std::ios::binary);
    torn << "502 TORN";
  }
  v.line.Type("D C");
  v.Play();
  std::vector<std::string> listed;
  for (const std::string& l : v.line.Lines())
    if (l.ends_with("01-29-91")) listed.push_back(l);
  ASSERT_EQ(listed.size(), 3u) << v.line.transcript();
  // Columns 27, 34, 42, 50, 58 and 67, each field as it is stored.
  EXPECT_EQ(listed[0], "JOHN DOE,1                 50     75      66%     8       3       01-29-91");
  EXPECT_EQ(listed[1].substr(0, 30), "BARTHOLOMEW FITZWILLIAMSON 120") << "the fields overwrite a long name";
  EXPECT_EQ(listed[1].substr(41, 4), "99+%");
  EXPECT_THAT(listed[2], testing::StartsWith("LAST ONE,500"));
  EXPECT_THAT(v.line.Lines(), Contains(" (that is all those that have played so far, JOHN )"));

  // The next write cuts the torn piece away before it writes.
  ScoreFile(v.files).Write(503, Played(503, "NEXT", "ONE", 1, 25, 14, 1));
  EXPECT_EQ(v.files.FileLength(kScoreFile), 503 * kScoreRecordLength);
  EXPECT_EQ(ScoreFile(v.files).Read(502).userNumber(), 0);
}

TEST(Quizzer, AFileErrorIsShownToTheSysopLoggedAndSendsTheCallerToTheMainMenu) {
  Visit v;
  std::filesystem::create_directory(v.files.HostPath(kScoreFile));
  v.state.viewCallerSwitch() = 1;
  v.line.Type("D");
  const core::HandOverTarget to = v.Run(Quizzer);
  EXPECT_EQ(to.file, "WMENU.OVL");
  ASSERT_EQ(v.ErrorLog().size(), 1u);
  EXPECT_THAT(v.ErrorLog()[0], testing::StartsWith("QUIZZER Error"));
  // The line named is QUIZZER's own, where it reads the caller's score.
  const int line = testing_support::SourceLineOf("quizzes/quizzer.cpp", "ScoreFile(q.m.files).Read(number)");
  ASSERT_GT(line, 0);
  EXPECT_THAT(v.ErrorLog()[0], HasSubstr(" 53  in line " + std::to_string(line) + " "));
  EXPECT_EQ(v.console.Row(25).substr(0, 40), "Error 53 in line " + std::to_string(line) + " check it out");
}

}  // namespace
}  // namespace quizzes
