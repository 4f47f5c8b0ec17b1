// LocalScreen: the sysop's 80x25 text screen as the board sees it: cells, cursor,
// and row 25 for the status line. The console renders it to a terminal; here it is
// the model that code writes to and tests read back.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

class LocalScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  LocalScreen();
  virtual ~LocalScreen() = default;

  // Clears rows 1..24 (row 25, the status line, is kept) and homes the cursor.
  virtual void Cls();
  // Moves the cursor to `row`, `column` (1-based), as BASIC's LOCATE.
  virtual void Locate(int row, int column);
  // Writes text at the cursor, wrapping at column 80 and scrolling rows 1..24; row
  // 25 is never written (a cursor put there starts a new bottom line of 1..24).
  // CR returns to column 1, LF moves down a row, BEL is ignored, BS moves left.
  virtual void Print(std::string_view text);
  // Writes text at the cursor and then moves to the start of the next line.
  void PrintLine(std::string_view text);
  // Replaces row 25.
  virtual void SetStatusLine(std::string_view text);
  virtual void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  // Cursor shape by start and stop scan lines.
  virtual void SetCursorShape(int start, int stop) { cursorStart_ = start; cursorStop_ = stop; }

  // Row `row` (1-based) as text, trailing blanks dropped.
  std::string Row(int row) const;
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStart() const { return cursorStart_; }
  int cursorStop() const { return cursorStop_; }
  // Every row, one per line, for a test's failure message.
  std::string Dump() const;

 protected:
  void Scroll();
  std::array<std::array<char, kColumns>, kRows> cells_;
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = true;
  int cursorStart_ = 6;
  int cursorStop_ = 7;
};

}  // namespace platform
