#include "core/base/screen_text.h"

namespace core {
namespace {

constexpr char kEscape = 27;

bool TakesColumn(unsigned char c) { return c >= 32 && c != 127; }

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
  for (size_t i = 0; i < text.size();) {
    if (size_t n = SequenceLength(text, i)) {
      i += n;
      continue;
    }
    if (TakesColumn(static_cast<unsigned char>(text[i]))) at.push_back(i);
    ++i;
  }
  return at;
}

size_t VisibleLength(std::string_view text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size();) {
    if (size_t n = SequenceLength(text, i)) {
      i += n;
      continue;
    }
    if (TakesColumn(static_cast<unsigned char>(text[i]))) ++columns;
    ++i;
  }
  return columns;
}

std::string VisibleLeft(std::string_view text, size_t columns) {
  std::string out;
  out.reserve(text.size());
  size_t shown = 0;
  for (size_t i = 0; i < text.size();) {
    if (size_t n = SequenceLength(text, i)) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    bool visible = TakesColumn(static_cast<unsigned char>(text[i]));
    if (!visible || shown < columns) out += text[i];
    if (visible) ++shown;
    ++i;
  }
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
  for (size_t i = 0; i < text.size();) {
    if (size_t n = SequenceLength(text, i)) {
      i += n;
      continue;
    }
    if (text[i] != ' ') keep = i + 1;
    ++i;
  }
  std::string out(text.substr(0, keep));
  for (size_t i = keep; i < text.size();) {
    if (size_t n = SequenceLength(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      ++i;
    }
  }
  return out;
}

std::string StripSequences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (size_t n = SequenceLength(text, i)) {
      i += n;
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace core
