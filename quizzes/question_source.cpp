/*
 * Turns question text into fixed-length quiz records, or stops with a SourceError that names a
 * line. ParseQuestionSource checks each field as it comes and gathers an entry's fields in a map;
 * a blank line or the end of the text passes them to MakeQuestion, which checks the entry as a
 * whole and fills the record. CategoryFileBytes then joins the records with nothing between them.
 */
#include "quizzes/question_source.h"

#include <map>

#include "core/base/numbers.h"

namespace quizzes {
namespace {

struct Field {
  const char* key;
  size_t width;  // 0: not stored in the record
};
using R = QuizQuestionRecord;
// The widths come from the record's own layout, so the length check follows it. Width 0 also makes
// a field optional, since MakeQuestion demands only those with a width.
constexpr Field kFields[] = {{"Q", R::kQuestion.length},  {"A", R::kAnswerA.length},
                             {"B", R::kAnswerB.length},   {"C", R::kAnswerC.length},
                             {"D", R::kAnswerD.length},   {"RIGHT", R::kLetter.length},
                             {"REF", R::kReference.length}, {"VERSE", 0}};

[[noreturn]] void Fail(int line, const std::string& what) {
  throw SourceError("line " + std::to_string(line) + ": " + what);
}

SourceQuestion MakeQuestion(const std::map<std::string, std::string>& fields, int first, int last) {
  for (const Field& f : kFields)
    if (f.width > 0 && !fields.contains(f.key)) Fail(last, std::string("the entry has no ") + f.key + ": line");
  SourceQuestion q;
  q.line = first;
  q.record.SetQuestion(fields.at("Q"));
  for (int i = 0; i < 4; ++i) q.record.SetAnswer(i, fields.at(std::string(1, char('A' + i))));
  const std::string right = core::Upper(fields.at("RIGHT"));
  if (right.size() != 1 || right[0] < 'A' || right[0] > 'D') Fail(first, "RIGHT must be one of A, B, C, D");
  q.record.SetLetter(right);
  q.record.SetReference(fields.at("REF"));
  if (auto v = fields.find("VERSE"); v != fields.end()) q.verse = v->second;
  if (!q.record.IsValid()) Fail(first, "the question would not be asked: it needs a blank");
  return q;
}

}  // namespace

std::vector<SourceQuestion> ParseQuestionSource(std::string_view text) {
  std::vector<SourceQuestion> out;
  std::map<std::string, std::string> fields;
  int first = 0;
  int number = 0;
  auto finish = [&] {
    // The empty test lets several blank lines in a row, or blank lines at either end, pass without
    // making an entry.
    if (!fields.empty()) out.push_back(MakeQuestion(fields, first, number));
    fields.clear();
  };
  size_t at = 0;
  // With <=, a text ending in a newline gets one last empty line. Setting at to end + 1 then
  // carries it past the size and ends the loop.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (core::Trim(line).empty()) {
      finish();
      continue;
    }
    // Only a "#" in the first column counts, and such a line does not end the entry around it.
    if (line[0] == '#') continue;
    // The first colon splits the line, so "REF: GENESIS 6:14" keeps "GENESIS 6:14" whole.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) Fail(number, "expected KEY: text");
    const std::string key = core::Upper(core::Trim(line.substr(0, colon)));
    const std::string value = core::Trim(line.substr(colon + 1));
    const Field* field = nullptr;
    for (const Field& f : kFields)
      if (key == f.key) field = &f;
    if (!field) Fail(number, "unknown field " + key);
    if (fields.contains(key)) Fail(number, key + " given twice in one entry");
    if (field->width > 0 && value.size() > field->width)
      Fail(number, key + " is longer than " + std::to_string(field->width) + " characters");
    if (value.empty()) Fail(number, key + " is empty");
    if (fields.empty()) first = number;
    fields[key] = value;
  }
  finish();
  return out;
}

std::string CategoryFileBytes(const std::vector<SourceQuestion>& questions) {
  std::string bytes;
  for (const SourceQuestion& q : questions) bytes += q.record.bytes();
  return bytes;
}

}  // namespace quizzes
