// Checking a question of the quiz against the scripture text: its reference must be
// one the board's scripture lookup finds, and the verses must hold the entry's VERSE
// words (or, without them, the right answer itself).
#pragma once

#include <string>

#include "quizzes/question_source.h"
#include "scripture/scripture_reader.h"

namespace quizzes {

// "" when the question holds; otherwise what is wrong with it. `sf` has the
// translation's book table loaded; its writer hears why a reference is refused.
std::string CheckAgainstText(scripture::ScriptureFiles& sf, const SourceQuestion& q);

}  // namespace quizzes
