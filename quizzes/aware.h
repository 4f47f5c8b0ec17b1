// AWARE: the world awareness quiz. Forty questions on the world and on missions,
// answered by number, and a closing box that rates the caller by the share of right
// answers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/module.h"

namespace quizzes {

// One entry of the question table: the question (without its final "?"), the
// choices in the order shown, and the number of the right one (from 1).
struct AwareQuestion {
  std::string_view question;
  std::vector<std::string_view> choices;
  int correct = 0;
};

inline constexpr int kAwareTotal = 40;
// The built-in table, read from the start at each visit.
const std::vector<AwareQuestion>& AwareQuestions();

// The rating lines of the quotient box for a percent of right answers.
std::vector<std::string_view> AwareRating(int percent);

core::ModuleInfo AwareInfo();
// The module: the intro box, the questions, the quotient box; back to the games
// menu after the box, when the caller quits, and after an error.
void Aware(core::Module& m);
// Its error log line.
std::string AwareErrorLine(core::Module& m, int code, int line);

}  // namespace quizzes
