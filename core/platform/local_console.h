// LocalConsole: the sysop's screen and keyboard. The screen is the 80x25 model of
// LocalScreen; when the program has a controlling terminal the model is drawn there
// with ANSI sequences and the keyboard is read raw (and given back as it was on
// exit); without one the console is headless and keys come only from PushKeys.
//
// Keys come one at a time; an extended key (arrows, function keys) is two bytes,
// 0 and the PC scan code, so the left arrow is "\0K".
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/local_screen.h"
#include "core/platform/unique_fd.h"

struct termios;

namespace platform {

class Clock;

class LocalConsole : public LocalScreen {
 public:
  // A headless console: nothing drawn, no keyboard but the queue.
  LocalConsole();
  ~LocalConsole() override;
  LocalConsole(const LocalConsole&) = delete;
  LocalConsole& operator=(const LocalConsole&) = delete;

  // Takes the controlling terminal (/dev/tty) for the screen and keyboard when the
  // program has one in the foreground; stays headless otherwise. Returns whether
  // a terminal was taken.
  bool AttachTerminal();
  // Takes the terminal open on `fd` (the console owns it from here).
  bool AttachTerminalFd(int fd);
  // Gives the terminal back as it was found (also done by the destructor and
  // before a hand-over's exec).
  void ReleaseTerminal();
  bool hasTerminal() const { return bool(ttyFd_); }

  void Cls() override;
  void Locate(int row, int column) override;
  // As LocalScreen::Print; 29 (the board's cursor-left) moves left as back-space does.
  void Print(std::string_view text) override;
  void SetStatusLine(std::string_view text) override;
  void SetCursorVisible(bool visible) override;
  void SetCursorShape(int start, int stop) override;
  // Clears the terminal and draws the whole screen again: after a program that
  // wrote on the terminal itself.
  void Redraw();

  // The next key, or "" when none is waiting (never waits).
  std::string KeyIn();
  // True when a key is waiting.
  bool KeyWaiting();
  // Waits up to `seconds` for a key. With a terminal it sleeps on the keyboard;
  // headless it lets `clock` idle for the time (the test clock moves on).
  virtual void WaitKey(Clock& clock, double seconds);
  // The keyboard's descriptor, for a wait on a line that also wakes on a key; -1
  // when headless.
  int keyboardFd() const { return ttyFd_.get(); }
  // How long a wait on a line alone may last before the keyboard must be looked
  // at again: short with a terminal, unbounded headless.
  double keyboardSlice() const { return hasTerminal() ? 0.1 : 1e9; }

  // The screen (cells, cursor) as bytes, so that the next program of the call
  // shows what this one left; RestoreScreen ignores bytes of another size.
  std::string SaveScreen() const;
  void RestoreScreen(std::string_view saved);

  // The next key without taking it ("" when none is waiting).
  std::string PeekKey();
  // Keys as if typed on the local keyboard (tests, and the terminal reader).
  void PushKeys(std::string_view keys);
  // Forgets every key typed so far, those still in the terminal included.
  void FlushKeys();

 private:
  void ReadTerminal(int timeoutMs);
  void TranslateInput();
  void Render();

  UniqueFd ttyFd_;
  std::unique_ptr<::termios> saved_;  // the terminal's modes as we found them
  std::string raw_;    // bytes from the terminal not yet turned into keys
  std::string keys_;   // keys waiting, extended keys as 0 + scan code
  std::array<std::array<char, kColumns>, kRows> shown_{};
  bool shownValid_ = false;
  bool shownCursorVisible_ = true;
  int shownCursorStart_ = -1;
};

}  // namespace platform
