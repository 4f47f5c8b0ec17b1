#include "core/base/screen_text.h"

#include "core/base/key_codes.h"

namespace core {
namespace {

bool TakesColumn(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 32 && b != 127;
}

// Walks `text` from `from` on, piece by piece: every escape sequence whole to
// `sequence(at, length)`, every other byte to `character(at)`.
template <typename Sequence, typename Character>
void WalkText(std::string_view text, size_t from, Sequence&& sequence, Character&& character) {
  for (size_t i = from; i < text.size();) {
    if (size_t n = SequenceLength(text, i)) {
      sequence(i, n);
      i += n;
    } else {
      character(i);
      ++i;
    }
  }
}

void Skip(size_t, size_t) {}

}  // namespace

size_t SequenceLength(std::string_view text, size_t at) {
  if (at >= text.size() || text[at] != kEscape) return 0;
  size_t i = at + 1;
  if (i < text.size() && text[i] == '[') {
    // Parameters and intermediates, then the final byte.
    ++i;
    while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e)) ++i;
    return i < text.size() ? i + 1 - at : text.size() - at;
  }
  // ESC, intermediates (as in ESC ( B), then one final character.
  while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x2f) ++i;
  return i < text.size() ? i + 1 - at : text.size() - at;
}

std::vector<size_t> VisiblePositions(std::string_view text) {
  std::vector<size_t> at;
  WalkText(text, 0, Skip, [&](size_t i) {
    if (TakesColumn(text[i])) at.push_back(i);
  });
  return at;
}

size_t VisibleLength(std::string_view text) {
  size_t columns = 0;
  WalkText(text, 0, Skip, [&](size_t i) {
    if (TakesColumn(text[i])) ++columns;
  });
  return columns;
}

std::string VisibleLeft(std::string_view text, size_t columns) {
  std::string out;
  out.reserve(text.size());
  size_t shown = 0;
  WalkText(
      text, 0, [&](size_t at, size_t n) { out.append(text.substr(at, n)); },
      [&](size_t i) {
        const bool visible = TakesColumn(text[i]);
        if (!visible || shown < columns) out += text[i];
        if (visible) ++shown;
      });
  return out;
}

std::string VisiblePadRight(std::string_view text, size_t columns) {
  std::string out = VisibleLeft(text, columns);
  size_t shown = VisibleLength(out);
  if (shown < columns) out.append(columns - shown, ' ');
  return out;
}

std::string VisibleRightTrim(std::string_view text) {
  // Everything up to the last character that is not a blank stays; after it only
  // the sequences do.
  size_t keep = 0;
  WalkText(text, 0, Skip, [&](size_t i) {
    if (text[i] != ' ') keep = i + 1;
  });
  std::string out(text.substr(0, keep));
  WalkText(
      text, keep, [&](size_t at, size_t n) { out.append(text.substr(at, n)); }, [](size_t) {});
  return out;
}

std::string StripSequences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  WalkText(text, 0, Skip, [&](size_t i) { out += text[i]; });
  return out;
}

}  // namespace core
