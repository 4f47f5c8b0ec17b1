// AWARE: its question table, the quotient box by the share of right answers, the
// refused keys, quitting, and the error line.
#include "quizzes/aware.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "tests/support/dialogue.h"

namespace quizzes {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// Other tests here lean on these limits: at least two choices leave room for a wrong guess, and at
// most nine let a guess be typed as one digit.
TEST(AwareTable, FortyWellFormedQuestions) {
  const std::vector<AwareQuestion>& table = AwareQuestions();
  ASSERT_EQ(table.size(), size_t(kAwareTotal));
  for (const AwareQuestion& q : table) {
    EXPECT_FALSE(q.question.empty());
    EXPECT_NE(q.question, "END");
    EXPECT_FALSE(q.question.ends_with("?")) << q.question << ": the quiz adds the question mark";
    EXPECT_GE(q.choices.size(), 2u) << q.question;
    EXPECT_LE(q.choices.size(), 9u) << q.question;
    EXPECT_GE(q.correct, 1) << q.question;
    // The right answer is numbered from 1, so it may equal the number of choices but not be 0.
    EXPECT_LE(q.correct, int(q.choices.size())) << q.question;
    for (std::string_view c : q.choices) EXPECT_FALSE(c.empty()) << q.question;
  }
}

struct Visit : testing_support::Dialogue {
  Visit() {
    m.info = AwareInfo();
    state.attr(7) = "<attr7>";
  }
  // The caller answers the first `right` questions rightly, the rest wrongly.
  void Answer(int right) {
    line.Type(" ");  // "Press any key to proceed"
    int i = 0;
    for (const AwareQuestion& q : AwareQuestions()) {
      // A wrong guess is the next choice, wrapping at the end: with five choices 4 becomes 5 and 5
      // becomes 1. With two or more choices it never hits the right one.
      const int guess = i++ < right ? q.correct : q.correct % int(q.choices.size()) + 1;
      // The blank after the digit answers the key prompt that follows each question.
      line.Type(std::string(1, char('0' + guess)) + " ");
    }
    line.Type(" ");  // "Press any key to exit --"
  }
  std::string Said() const { return line.transcript(); }
};

TEST(AwareVisit, TheQuotientBoxRatesTheShareOfRightAnswers) {
  struct Case {
    int right;
    const char* missed;
    const char* rating;
  };
  // The pairs 36 and 35, and 20 and 19, stand on either side of a change of rating. 35 of 40 is
  // 87.5 and 19 of 40 is 47.5, so the expected 87% and 47% also pin that the share is cut, not
  // rounded.
  for (Case c : {Case{40, "You Missed  0 out of  40 questions for an average of  100%", "To be commended"},
                 Case{36, "You Missed  4 out of  40 questions for an average of  90%", "To be commended"},
                 Case{35, "You Missed  5 out of  40 questions for an average of  87%", "A disciple of the Lord"},
                 Case{30, "You Missed  10 out of  40 questions for an average of  75%", "A disciple of the Lord"},
                 Case{20, "You Missed  20 out of  40 questions for an average of  50%", "Getting to know the Heart"},
                 Case{19, "You Missed  21 out of  40 questions for an average of  47%", "In need of more"}}) {
    Visit v;
    v.Answer(c.right);
    EXPECT_EQ(v.Run(Aware).file, "WPLAY.OVL") << c.right;
    EXPECT_THAT(v.Said(), HasSubstr(c.missed)) << c.right;
    EXPECT_THAT(v.Said(), HasSubstr(c.rating)) << c.right;
    // No key may be left over: the visit takes exactly 1 + 40 * 2 + 1 = 82 of them.
    EXPECT_EQ(v.line.pending(), "") << c.right;
  }
}

TEST(AwareVisit, AQuestionAndItsAnswerAsTheCallerSeesThem) {
  Visit v;
  // The blank starts the quiz, 4 answers the first question rightly, and N quits at the key
  // prompt.
  v.line.Type(" 4N");
  EXPECT_EQ(v.Run(Aware).file, "WPLAY.OVL");
  const std::vector<std::string> lines = v.line.Lines();
  for (const char* l : {" **************************************",
                        " *        World Awareness Quiz        *",
                        "All are MULTIPLE CHOICE)",
                        "Total of  40 Questions",
                        "Question #  1 of  40 Questions",
                        "\"The Most attended activity in America is:?\"",
                        " 1)   Football", " 4)   Church", " 5)   Basketball",
                        "You CORRECTLY guessed #  4 -> \"Church\""})
    EXPECT_THAT(lines, Contains(l));
  EXPECT_THAT(v.Said(), HasSubstr("Enter the number of your guess (1 to  5) -> **** CORRECT *****"));
  EXPECT_THAT(v.Said(), HasSubstr("Press any key ( A=quit )--- \n\r")) << "the key unseen, the line ended";
  for (const std::string& l : lines)
    if (l.starts_with(" *")) {
      // The lines of the title box must be equally long, or its right edge would not line up.
      EXPECT_EQ(l.size(), 39u) << l;
    }
}

TEST(AwareVisit, KeysOutsideTheChoicesAreRefusedAndNOrAQuitWithoutResults) {
  // The prompt names only A, but N ends the quiz too, and a small letter is accepted.
  for (const char* quit : {"N", "a"}) {
    Visit v;
    // Question 2 has three choices: 0, a letter and 4 are refused.
    v.line.Type(std::string(" 1 ") + "0X41" + quit);  // question 1 wrong
    EXPECT_EQ(v.Run(Aware).file, "WPLAY.OVL");
    const std::string refusal = "Must be between 1 and  3 --- ONLY! TRY AGAIN --> ";
    size_t count = 0;
    // Searching on from one past the last hit counts each refusal once; there must be three, for
    // 0, X and 4, before 1 is accepted.
    for (size_t at = v.Said().find(refusal); at != std::string::npos; at = v.Said().find(refusal, at + 1)) ++count;
    EXPECT_EQ(count, 3u) << quit;
    EXPECT_THAT(v.Said(), HasSubstr("You CORRECTLY guessed #  1 -> \"Bangledesh\""));
    EXPECT_THAT(v.Said(), HasSubstr("The correct answer is #  4 -> \"Church\"\n\r\n\r"));
    EXPECT_THAT(v.Said(), Not(HasSubstr("You Missed")));
    EXPECT_THAT(v.Said(), Not(HasSubstr("Question #  3")));
  }
}

// A caller's line whose device fails once the quiz has begun.
class FailingLine : public testing_support::ScriptedLine {
 public:
  using ScriptedLine::ScriptedLine;
  // Text before the first question heading goes through as usual, so the failure comes in the
  // middle of a visit.
  void Write(std::string_view bytes) override {
    if (bytes.find("Question #") != std::string_view::npos) throw core::BoardError(57, "device I/O error");
    ScriptedLine::Write(bytes);
  }
};

TEST(AwareVisit, AnErrorIsLoggedInItsOwnLineAndTheCallerGoesToTheGamesMenu) {
  Visit v;
  FailingLine failing{v.clock};
  // Replaces the fixture's own line, so keys must be typed into the failing one.
  v.m.callerLine = &failing;
  failing.Type(" ");
  v.clock.SetDate({1991, 1, 30});
  // 13:05:07 as seconds since midnight, 47107; the log entry below must show the same time.
  v.clock.Set(13 * 3600 + 5 * 60 + 7);
  v.state.userRecordNumber() = 12;
  v.state.firstName() = "JOHN";
  v.state.lastName() = "DOE";
  EXPECT_EQ(v.Run(Aware).file, "WPLAY.OVL");
  ASSERT_EQ(v.ErrorLog().size(), 1u);
  // Only the start is compared, so the place named after "in " is left open.
  EXPECT_THAT(v.ErrorLog()[0], testing::StartsWith("Aware Game - JOHN DOE, 12  01-30-1991 13:05:07 Error 57 in "));
}

}  // namespace
}  // namespace quizzes
