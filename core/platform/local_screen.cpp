/*
 * Models a text screen as a grid of characters with a 1-based cursor. Print writes at the cursor
 * and scrolls rows 1..24 through Scroll, while SetStatusLine alone writes row 25. Locate may still
 * leave the cursor on row 25, so Print first moves it off.
 */
#include "core/platform/local_screen.h"

#include <algorithm>

namespace platform {

LocalScreen::LocalScreen() {
  for (auto& row : cells_) row.fill(' ');
}

void LocalScreen::Cls() {
  for (int r = 0; r < kRows - 1; ++r) cells_[size_t(r)].fill(' ');
  row_ = 1;
  column_ = 1;
}

void LocalScreen::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
}

void LocalScreen::Scroll() {
  for (int r = 0; r < kRows - 2; ++r) cells_[size_t(r)] = cells_[size_t(r + 1)];
  cells_[size_t(kRows - 2)].fill(' ');
}

void LocalScreen::Print(std::string_view text) {
  // Row 25 is the status line's: text that would start there (the cursor was put
  // on it) goes on a new bottom line of rows 1..24 instead.
  if (row_ >= kRows && !text.empty()) {
    Scroll();
    row_ = kRows - 1;
  }
  for (char c : text) {
    switch (c) {
      case '\r': column_ = 1; continue;
      case '\n':
        if (row_ >= kRows - 1) Scroll(); else ++row_;
        continue;
      case '\a': continue;
      case '\b':
        if (column_ > 1) --column_;
        continue;
      default: break;
    }
    // The wrap waits for the next printable character: after the 80th the column is 81, so a full
    // line followed by CR LF moves down one row, not two.
    if (column_ > kColumns) {
      column_ = 1;
      if (row_ >= kRows - 1) Scroll(); else ++row_;
    }
    cells_[size_t(row_ - 1)][size_t(column_ - 1)] = c;
    ++column_;
  }
}

void LocalScreen::PrintLine(std::string_view text) {
  Print(text);
  Print("\r\n");
}

void LocalScreen::SetStatusLine(std::string_view text) {
  auto& row = cells_[size_t(kRows - 1)];
  row.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), size_t(kColumns)), row.begin());
}

std::string LocalScreen::Row(int row) const {
  if (row < 1 || row > kRows) return {};
  const auto& cells = cells_[size_t(row - 1)];
  std::string s(cells.begin(), cells.end());
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string LocalScreen::Dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) out += Row(r) + "\n";
  return out;
}

}  // namespace platform
