/*
 * Checks a transcript in two passes over the same bytes. The first looks for escape sequences that
 * are not whole, the second splits the text at line feeds and measures what each line shows, so
 * sequence faults come before line faults in the result. Plain supplies readable text for the
 * fault messages and for matching a caller's answers.
 */
#include "tests/support/screen_check.h"

#include <algorithm>

#include "core/base/screen_text.h"

namespace testing_support {

void UseColour(core::SessionState& s) {
  s.attrHighlight() = "\x1b[1;33m";
  const char* attrs[] = {"\x1b[1;36m", "\x1b[1;32m", "\x1b[1;35m", "\x1b[1;31m", "\x1b[1;34m", "\x1b[1;37m"};
  // Slots 7 to 12 take the six colours in order: attrs[0] goes to slot 7, attrs[5] to slot 12.
  for (int i = 0; i < 6; ++i) s.attr(7 + i) = attrs[i];
  s.attrNormal() = "\x1b[0m";
}

namespace {

// A sequence the board sends whole: ESC [, digits and semicolons, a letter.
bool WholeSequence(std::string_view text, size_t at, size_t* length) {
  size_t i = at + 1;
  if (i >= text.size() || text[i] != '[') return false;
  ++i;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ';' || text[i] == '?')) ++i;
  // The text ended among the parameters, so the sequence was cut.
  if (i >= text.size()) return false;
  const char final = text[i];
  if (!((final >= 'A' && final <= 'Z') || (final >= 'a' && final <= 'z'))) return false;
  *length = i + 1 - at;
  return true;
}

}  // namespace

std::vector<std::string> ScreenFaults(std::string_view transcript, size_t width,
                                      const std::vector<std::string>& answers) {
  std::vector<std::string> faults;
  for (size_t i = 0; i < transcript.size(); ++i) {
    if (transcript[i] != '\x1b') continue;
    size_t length = 0;
    if (!WholeSequence(transcript, i, &length)) {
      faults.push_back("cut sequence at byte " + std::to_string(i) + ": \"" +
                       Plain(transcript.substr(i > 20 ? i - 20 : 0, 40)) + "\"");
    } else {
      // The loop's own ++i takes the last step: a four-byte sequence at byte 10 sets i to 13, and
      // byte 14 is looked at next.
      i += length - 1;
    }
  }
  size_t start = 0;
  int number = 1;
  // With <=, text after the last line feed is measured even when it is empty; the npos break then
  // ends the loop.
  while (start <= transcript.size()) {
    size_t end = transcript.find('\n', start);
    std::string_view line = transcript.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    size_t shown = core::VisibleLength(line);
    if (shown > width) {
      const std::string plain = core::VisibleRightTrim(Plain(line));
      for (const std::string& answer : answers) {
        if (answer.empty() || plain.size() < answer.size() ||
            plain.compare(plain.size() - answer.size(), answer.size(), answer) != 0)
          continue;
        // The shortest measure wins when several answers fit: a 70-column prompt with 15 columns
        // typed after it shows 85, but counts as 70.
        shown = std::min(shown, core::VisibleLength(plain.substr(0, plain.size() - answer.size())));
      }
    }
    if (shown > width)
      faults.push_back("line " + std::to_string(number) + " is " + std::to_string(shown) + " wide: \"" +
                       Plain(line) + "\"");
    if (end == std::string_view::npos) break;
    start = end + 1;
    ++number;
  }
  return faults;
}

std::string Plain(std::string_view transcript) { return core::StripSequences(transcript); }

}  // namespace testing_support
