#include "quizzes/question_check.h"

#include <cctype>

#include "core/base/numbers.h"

namespace quizzes {
namespace {

// Case and runs of blanks aside, as the verses read.
std::string Folded(std::string_view s) {
  std::string out;
  for (char ch : s) {
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += char(std::tolower(static_cast<unsigned char>(ch)));
  }
  return core::RightTrim(out);
}

}  // namespace

std::string CheckAgainstText(scripture::ScriptureFiles& sf, const SourceQuestion& q) {
  const std::string reference = core::RightTrim(q.record.reference());
  std::string verses;
  bool found = false;
  // A reference the lookup refuses is also told to sf's writer, in the board's words.
  if (auto ref = scripture::LookupReference(sf, reference)) {
    scripture::VerseSink sink{[&](const std::string& piece) { verses += piece; }, [] {}};
    found = scripture::ReadVerses(sf, *ref, sink);
  }
  if (!found) return reference + " is not found in the text";
  const int right = q.record.letter()[0] - 'A';
  const std::string words = q.verse.empty() ? core::RightTrim(q.record.answer(right)) : q.verse;
  if (Folded(verses).find(Folded(words)) == std::string::npos)
    return reference + " does not hold \"" + words + "\"";
  return {};
}

}  // namespace quizzes
