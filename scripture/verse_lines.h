// Verse text laid out on the caller's lines: the pieces ReadVerses hands over are
// added to the verse line, and a line that would grow too long is broken at a blank
// near its end. The lookup module keeps 4 columns free at the right, the message
// editor 3.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace scripture {

struct VerseLines {
  int width = 80;   // terminalWidth
  int margin = 4;   // columns kept free at the right
  std::string line; // the verse line being filled
  std::function<void(const std::string&)> out;  // writes one finished line
};

// Adds a piece (it ends in one blank); whole lines are written as they fill. A piece
// with no blank near the end of the room left is cut where the room ends.
void AddVersePiece(VerseLines& v, std::string piece);
// Writes what is left in the verse line as the last line.
void EndVerseLines(VerseLines& v);

}  // namespace scripture
