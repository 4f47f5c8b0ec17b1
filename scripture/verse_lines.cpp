#include "scripture/verse_lines.h"

#include <algorithm>

namespace scripture {

// The break is looked for in steps of five columns back from the end of the room:
// the first blank at or after a step's column that lies within the room.
void AddVersePiece(VerseLines& v, std::string piece) {
  const long room = std::max(1, v.width - v.margin);
  for (;;) {
    if (static_cast<long>(v.line.size() + piece.size()) < room) {
      v.line += piece;
      return;
    }
    long limit = room - static_cast<long>(v.line.size());
    long start = limit - 5;
    size_t cut = 0;  // characters of the piece that end this line
    while (cut == 0 && start > 0) {
      const size_t blank = std::string_view(piece).substr(0, static_cast<size_t>(limit))
                               .find(' ', static_cast<size_t>(start - 1));
      if (blank != std::string_view::npos) {
        cut = blank + 1;
      } else {
        limit = start;
        start -= 5;
      }
    }
    // No blank at all: a line of its own for what is there, or the piece cut at the
    // room's end when the line is empty, so the text always moves on.
    if (cut == 0 && v.line.empty()) cut = std::min(piece.size(), static_cast<size_t>(room));
    if (v.out) v.out(v.line + piece.substr(0, cut));
    piece.erase(0, cut);
    v.line.clear();
    if (piece.empty()) return;
  }
}

void EndVerseLines(VerseLines& v) {
  if (v.out) v.out(v.line);
  v.line.clear();
}

}  // namespace scripture
