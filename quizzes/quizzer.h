// QUIZZER: the timed scripture quiz. A game is 25 questions drawn from the category
// files, each to be answered within the handicap, which shrinks as the player's
// cumulative score grows; QUIZZER.SCR keeps every player's results. A trial run of
// 5 questions is scored nowhere.
#pragma once

#include <functional>
#include <string>

#include "core/module.h"
#include "quizzes/quiz_files.h"

namespace quizzes {

// The kinds of game the bonus menu offers.
enum GameVariant { kNormalGame = 0, kCategoryLessTime = 1, kCategoryLessScore = 2, kFastGame = 3 };

// The module's state for one visit.
struct Quiz {
  explicit Quiz(core::Module& module, std::function<double()> uniform)
      : m(module), random(std::move(uniform)) {}
  core::Module& m;
  std::function<double()> random;  // uniform in [0, 1)
  int handicap = 15;                // seconds per question
  int gameLength = 25;
  int asked = 0;
  int correct = 0;
  int wrong = 0;
  int variant = kNormalGame;
  int category = 1;
  int window = 1;
};

// The category names of the question heading.
std::string CategoryName(int category);
// The bonus turn comes after 3, 7, 8, 11, 14, ... scored games.
bool IsBonusTurn(long plays);

// The caller's record, or an unused one when the caller has none of their own
// (a guest, or a record left by an earlier holder of the user number).
QuizScoreRecord PlayerRecord(Quiz& q);

// The visit: intro, then the main menu until the caller chickens out.
void RunQuizzer(Quiz& q);
// One game of q.gameLength questions; `randomCategory` draws a category for each.
// False when the questions ran out (a missing or empty category file).
bool PlayGame(Quiz& q, bool randomCategory);
// The answer key within the handicap ("" when the time is up).
std::string TimedAnswer(Quiz& q);
void ShowStandings(Quiz& q);

core::ModuleInfo QuizzerInfo();
// The module, with a generator seeded from the clock.
void Quizzer(core::Module& m);

}  // namespace quizzes
