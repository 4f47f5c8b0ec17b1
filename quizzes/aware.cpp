/*
 * Runs a multiple-choice quiz on the caller's console, from an intro box to a rating by
 * percentage. Quiz walks the table: Ask shows one entry, takes the guess from ReadGuess and raises
 * the count of right answers, which Quiz passes by reference and finally gives to Results.
 * Quitting and finishing both leave through core::HandOver to the games menu. Quiz counts on that
 * call not coming back, since nothing after it ends the loop.
 */
#include "quizzes/aware.h"

#include "core/base/board_error.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/local_console.h"
#include "core/supervision.h"

namespace quizzes {
namespace {

using core::Send;
using core::Signed;

constexpr std::string_view kGamesMenu = core::kGamesMenuModule;
constexpr std::string_view kBoxRule = "*******************************";

std::string Quoted(std::string_view question) { return "\"" + std::string(question) + "?\""; }

void Intro(core::Module& m) {
  Send(m, m.s.attr(7));
  Send(m, " **************************************");
  Send(m, " *   The Missions Desk of the board   *");
  Send(m, " *     asks you to pray for the       *");
  Send(m, " *   nations as you learn of them     *");
  Send(m, " *        World Awareness Quiz        *");
  Send(m, " **************************************");
  Send(m, "All are MULTIPLE CHOICE)");
  Send(m, "Total of " + Signed(kAwareTotal) + " Questions");
  for (int i = 0; i < 3; ++i) Send(m, "");
  core::Prompt(m, "Press any key to proceed");
  core::GetKey(m);
}

// The number of the caller's guess, 1..n; any other key asks again.
int ReadGuess(core::Module& m, int n) {
  // One key is the whole answer, so no more than nine choices can be reached. The size test comes
  // first so that k[0] is read only when one character is there. With n = 4, "4" returns 4, while
  // "0" and "5" ask again.
  core::Prompt(m, "Enter the number of your guess (1 to " + Signed(n) + ") -> ");
  for (;;) {
    const std::string k = core::Upper(core::GetKey(m));
    if (k.size() == 1 && k[0] >= '1' && k[0] <= '9' && k[0] - '0' <= n) return k[0] - '0';
    core::Prompt(m, "Must be between 1 and " + Signed(n) + " --- ONLY! TRY AGAIN --> ");
  }
}

// q.correct must lie between 1 and the number of choices, because it becomes an index without a
// check: 3 picks choices[2].
void Ask(core::Module& m, const AwareQuestion& q, int asked, long& right) {
  Send(m, m.s.attr(7));
  Send(m, "Question # " + Signed(asked) + " of " + Signed(kAwareTotal) + " Questions");
  Send(m, Quoted(q.question));
  Send(m, "");
  const int n = int(q.choices.size());
  for (int i = 1; i <= n; ++i) Send(m, Signed(i) + ")   " + std::string(q.choices[size_t(i - 1)]));
  for (int i = 0; i < 3; ++i) Send(m, "");
  const int guess = ReadGuess(m, n);
  const std::string rightChoice = "\"" + std::string(q.choices[size_t(q.correct - 1)]) + "\"";
  if (guess == q.correct) {
    ++right;
    Send(m, "**** CORRECT *****");
    Send(m, "The Question is");
    Send(m, Quoted(q.question));
    Send(m, "You CORRECTLY guessed # " + Signed(q.correct) + " -> " + rightChoice);
  } else {
    Send(m, "--- INCORRECT ----");
    Send(m, "The question is");
    Send(m, Quoted(q.question));
    Send(m, "The correct answer is # " + Signed(q.correct) + " -> " + rightChoice);
    Send(m, "");
  }
}

void Results(core::Module& m, long right) {
  // Multiplying first keeps the share in whole numbers: 29 right gives 2900 / 40 = 72, where 29 /
  // 40 alone would be 0. The fraction is dropped.
  const long percent = 100 * right / kAwareTotal;
  Send(m, m.s.attr(7));
  Send(m, "You Missed " + Signed(kAwareTotal - right) + " out of " + Signed(kAwareTotal) +
              " questions for an average of " + Signed(percent) + "%");
  Send(m, "Your");
  Send(m, "");
  Send(m, kBoxRule);
  Send(m, "*  WORLD AWARENESS QUOTIENT   *");
  Send(m, kBoxRule);
  Send(m, "");
  Send(m, " ");
  Send(m, Signed(percent) + "% shows that you are");
  Send(m, "");
  Send(m, kBoxRule);
  for (std::string_view line : AwareRating(int(percent))) Send(m, line);
  Send(m, kBoxRule);
  core::Prompt(m, "Press any key to exit --");
  core::GetKey(m);
}

void Quiz(core::Module& m) {
  Intro(m);
  long right = 0;
  int asked = 0;
  const std::vector<AwareQuestion>& table = AwareQuestions();
  // Keep kAwareTotal in step with the table: it limits this walk, and Results measures against it
  // rather than against the number asked.
  for (size_t index = 1; index <= size_t(kAwareTotal) && index <= table.size(); ++index) {
    const AwareQuestion& q = table[index - 1];
    if (q.question == "END") break;
    Ask(m, q, ++asked, right);
    core::Prompt(m, "Press any key ( A=quit )---");
    const std::string k = core::Upper(core::GetKey(m));
    // The question just answered has already been judged, but a caller who quits here gets no
    // results box.
    if (k == "A" || k == "N") {
      Send(m, "");
      core::HandOver(m, kGamesMenu);
    }
  }
  Results(m, right);
  core::HandOver(m, kGamesMenu);
}

}  // namespace

std::vector<std::string_view> AwareRating(int percent) {
  // The tests run upwards, so each needs only its upper limit. Of forty questions, 19 right (47%)
  // gets the first text, 20 (50%) the second, 30 (75%) the third and 36 (90%) the last. Results
  // sends the lines unchanged, so each carries its own stars and padding to fit the box.
  if (percent < 50)
    return {"*       In need of more       *", "*      information on the     *",
            "*     World and the Heart     *", "*      of our Lord Jesus.     *"};
  if (percent < 75)
    return {"*  Getting to know the Heart  *", "* OF THE LORD JESUS-WE COMMEND*",
            "*         YOUR STUDY.         *"};
  if (percent < 90)
    return {"*A disciple of the Lord Jesus,*", "* a reader of the Holy Bible  *",
            "* a person aware of the world *", "*  and it's sorry condition.  *"};
  return {"*       To be commended       *", "*     for your diligence      *",
          "*     and love to knowing     *", "*        the Lord Jesus       *",
          "*     and seeking His will.   *"};
}

core::ModuleInfo AwareInfo() {
  // The module keeps an error line of its own and sends the caller back to the games
  // menu.
  core::ModuleInfo info{"AWARE", "Aware Game", std::string(kGamesMenu)};
  info.errorLine = AwareErrorLine;
  return info;
}

std::string AwareErrorLine(core::Module& m, int code, int line) {
  return "Aware Game - " + m.s.firstName() + " " + m.s.lastName() + "," +
         core::Printed(m.s.userRecordNumber()) + " " + core::DateText(m) + " " + core::TimeText(m) + " Error" + core::Printed(code) + "in" +
         core::Printed(line);
}

void Aware(core::Module& m) {
  Quiz(m);
  core::HandOver(m, kGamesMenu);
}

}  // namespace quizzes
