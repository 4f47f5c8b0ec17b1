// The plain text a sysop writes the quiz's questions in, one file per category, and
// what the question tool makes of it. An entry is a group of lines, one field a
// line, ended by an empty line or the end of the file:
//
//   Q: Who built the ark?
//   A: Noah
//   B: Moses
//   C: Abraham
//   D: Lot
//   RIGHT: A
//   REF: GENESIS 6:14
//   VERSE: Make thee an ark
//
// VERSE (may be left out) is a phrase that stands in the verses REF names, so that
// the question can be checked against the text; without it the right answer must
// stand there itself. Lines starting with "#" are comments.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quizzes/quiz_files.h"

namespace quizzes {

struct SourceQuestion {
  QuizQuestionRecord record;
  std::string verse;  // the phrase to find in the verses ("" when left out)
  int line = 0;       // the entry's first line in the source
};

// A source that cannot be stored exactly: the message names the line.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every entry in order; throws SourceError at the first field that is missing, too
// long for its place in the record, or unknown.
std::vector<SourceQuestion> ParseQuestionSource(std::string_view text);
// The bytes of the category file: the records one after another.
std::string CategoryFileBytes(const std::vector<SourceQuestion>& questions);

}  // namespace quizzes
