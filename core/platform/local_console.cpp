#include "core/platform/local_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/platform/clock.h"

namespace platform {
namespace {

// The terminal to give back when a signal ends the program while it is raw.
int gSignalTtyFd = -1;
// Set when the terminal's size changed: whoever looks at it now sees it whole again
// (a node manager's sysop who has just started watching this screen).
volatile sig_atomic_t gResized = 0;

void OnResize(int) { gResized = 1; }
struct termios gSignalSaved;

void RestoreOnSignal(int sig) {
  if (gSignalTtyFd >= 0) {
    tcsetattr(gSignalTtyFd, TCSANOW, &gSignalSaved);
    const char show[] = "\x1b[?25h\x1b[0m\r\n";
    ssize_t ignored = write(gSignalTtyFd, show, sizeof show - 1);
    (void)ignored;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the sysop's terminal went away; the call goes on without it
    }
    bytes.remove_prefix(size_t(n));
  }
}

// PC scan codes of the keys a terminal sends as escape sequences.
struct KeySequence {
  std::string_view sequence;  // after ESC
  char scanCode;
};
constexpr KeySequence kSequences[] = {
    {"[A", 'H'},   {"[B", 'P'},   {"[C", 'M'},   {"[D", 'K'},   {"OA", 'H'},
    {"OB", 'P'},   {"OC", 'M'},   {"OD", 'K'},   {"[H", 'G'},   {"[F", 'O'},
    {"OH", 'G'},   {"OF", 'O'},   {"[1~", 'G'},  {"[4~", 'O'},  {"[2~", 'R'},
    {"[3~", 'S'},  {"[5~", 'I'},  {"[6~", 'Q'},  {"OP", ';'},   {"OQ", '<'},
    {"OR", '='},   {"OS", '>'},   {"[15~", '?'}, {"[17~", '@'}, {"[18~", 'A'},
    {"[19~", 'B'}, {"[20~", 'C'}, {"[21~", 'D'},
};

// The PC's upper character set (code page 437) as the terminal's UTF-8.
constexpr const char* kCodePage437[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// One cell as the terminal shows it; control codes never reach the terminal, so
// text from a caller cannot drive the sysop's terminal.
void AppendCell(std::string& out, char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128) {
    out += kCodePage437[u - 128];
  } else if (u < 32 || u == 127) {
    out += ' ';
  } else {
    out += c;
  }
}

}  // namespace

LocalConsole::LocalConsole() = default;

LocalConsole::~LocalConsole() { ReleaseTerminal(); }

bool LocalConsole::AttachTerminal() {
  if (ttyFd_) return true;
  UniqueFd fd(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!fd) return false;
  // Only a program in the terminal's foreground may take its keyboard.
  if (tcgetpgrp(fd.get()) != getpgrp()) return false;
  return AttachTerminalFd(fd.release());
}

bool LocalConsole::AttachTerminalFd(int given) {
  UniqueFd fd(given);
  if (ttyFd_) return true;
  auto saved = std::make_unique<termios>();
  if (tcgetattr(fd.get(), saved.get()) != 0) return false;
  termios raw = *saved;
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);  // ISIG kept: Ctrl-C still ends it
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd.get(), TCSANOW, &raw) != 0) return false;
  ttyFd_ = std::move(fd);
  saved_ = std::move(saved);
  gSignalSaved = *saved_;
  gSignalTtyFd = ttyFd_.get();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, RestoreOnSignal);
  signal(SIGWINCH, OnResize);
  shownValid_ = false;
  Render();
  return true;
}

void LocalConsole::ReleaseTerminal() {
  if (!ttyFd_) return;
  WriteAll(ttyFd_.get(), "\x1b[?25h\x1b[0m\x1b[0 q");
  tcsetattr(ttyFd_.get(), TCSANOW, saved_.get());
  gSignalTtyFd = -1;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
  ttyFd_.reset();
  shownCursorStart_ = -1;
}

void LocalConsole::Cls() {
  LocalScreen::Cls();
  Render();
}

void LocalConsole::Locate(int row, int column) {
  LocalScreen::Locate(row, column);
  Render();
}

void LocalConsole::Print(std::string_view text) {
  // The caller's colour sequences are not for the local screen, and 29 is the
  // board's cursor-left.
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\x1b') {
      if (i + 1 < text.size() && text[i + 1] == '[') {
        i += 2;
        while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e)) ++i;
      }
      continue;
    }
    shown += c == '\x1d' ? '\b' : c;
  }
  LocalScreen::Print(shown);
  Render();
}

void LocalConsole::SetStatusLine(std::string_view text) {
  LocalScreen::SetStatusLine(text);
  Render();
}

void LocalConsole::SetCursorVisible(bool visible) {
  LocalScreen::SetCursorVisible(visible);
  Render();
}

void LocalConsole::SetCursorShape(int start, int stop) {
  LocalScreen::SetCursorShape(start, stop);
  Render();
}

void LocalConsole::Redraw() {
  if (!ttyFd_) return;
  WriteAll(ttyFd_.get(), "\x1b[0m\x1b[H\x1b[2J");
  shownValid_ = false;
  Render();
}

// Draws the rows that changed since the last drawing, then the cursor.
void LocalConsole::Render() {
  if (!ttyFd_) return;
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    if (shownValid_ && shown_[size_t(r)] == cells_[size_t(r)]) continue;
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    std::string_view row(cells_[size_t(r)].data(), kColumns);
    size_t end = row.find_last_not_of(' ');
    for (char c : row.substr(0, end == std::string_view::npos ? 0 : end + 1)) AppendCell(out, c);
    out += "\x1b[K";
    shown_[size_t(r)] = cells_[size_t(r)];
  }
  out += "\x1b[" + std::to_string(row_) + ";" + std::to_string(column_) + "H";
  if (!shownValid_ || shownCursorVisible_ != cursorVisible_)
    out += cursorVisible_ ? "\x1b[?25h" : "\x1b[?25l";
  shownCursorVisible_ = cursorVisible_;
  if (shownCursorStart_ != cursorStart_) {
    // Scan lines from near the top make a block cursor, the last ones an underline.
    out += cursorStart_ <= 3 ? "\x1b[2 q" : "\x1b[4 q";
    shownCursorStart_ = cursorStart_;
  }
  shownValid_ = true;
  WriteAll(ttyFd_.get(), out);
}

namespace {
constexpr size_t kScreenBytes = LocalScreen::kRows * LocalScreen::kColumns;
constexpr size_t kCursorBytes = 5;  // row, column, visible, shape start and stop
}  // namespace

std::string LocalConsole::SaveScreen() const {
  std::string out;
  out.reserve(kScreenBytes + kCursorBytes);
  for (const auto& row : cells_) out.append(row.data(), row.size());
  out += char(row_);
  out += char(column_);
  out += char(cursorVisible_ ? 1 : 0);
  out += char(cursorStart_);
  out += char(cursorStop_);
  return out;
}

void LocalConsole::RestoreScreen(std::string_view saved) {
  if (saved.size() != kScreenBytes + kCursorBytes) return;
  for (size_t r = 0; r < size_t(kRows); ++r)
    std::copy_n(saved.data() + r * kColumns, kColumns, cells_[r].begin());
  const char* cursor = saved.data() + kScreenBytes;
  LocalScreen::Locate(cursor[0], cursor[1]);
  LocalScreen::SetCursorVisible(cursor[2] != 0);
  LocalScreen::SetCursorShape(cursor[3], cursor[4]);
  Render();
}

void LocalConsole::PushKeys(std::string_view keys) { keys_.append(keys); }

void LocalConsole::FlushKeys() {
  if (ttyFd_) tcflush(ttyFd_.get(), TCIFLUSH);
  raw_.clear();
  keys_.clear();
}

void LocalConsole::ReadTerminal(int timeoutMs) {
  if (!ttyFd_) return;
  if (gResized) {
    gResized = 0;
    Redraw();
  }
  pollfd p{ttyFd_.get(), POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buf[256];
  ssize_t n = read(ttyFd_.get(), buf, sizeof buf);
  if (n > 0) raw_.append(buf, size_t(n));
  // A lone escape may be the start of a key's sequence still on its way.
  if (raw_.size() == 1 && raw_[0] == '\x1b' && poll(&p, 1, 25) > 0) {
    n = read(ttyFd_.get(), buf, sizeof buf);
    if (n > 0) raw_.append(buf, size_t(n));
  }
  TranslateInput();
}

// Turns terminal bytes into PC keys: escape sequences into 0 + scan code, the
// delete that terminals send for the back-space key into 8.
void LocalConsole::TranslateInput() {
  while (!raw_.empty()) {
    char c = raw_[0];
    if (c != '\x1b' || raw_.size() == 1) {
      keys_ += c == '\x7f' ? '\b' : c;
      raw_.erase(0, 1);
      continue;
    }
    char kind = raw_[1];
    if (kind != '[' && kind != 'O') {  // escape followed by an ordinary key
      keys_ += '\x1b';
      raw_.erase(0, 1);
      continue;
    }
    // The sequence runs to its final byte (a letter or "~").
    size_t end = 2;
    while (end < raw_.size() && !(std::isalpha(static_cast<unsigned char>(raw_[end])) ||
                                  raw_[end] == '~'))
      ++end;
    if (end >= raw_.size()) {
      raw_.clear();  // cut short: drop it rather than read it as keys
      return;
    }
    std::string_view seq(raw_.data() + 1, end);
    for (const KeySequence& k : kSequences) {
      if (k.sequence == seq) {
        keys_ += '\0';
        keys_ += k.scanCode;
        break;
      }
    }
    raw_.erase(0, end + 1);
  }
}

bool LocalConsole::KeyWaiting() {
  if (keys_.empty()) ReadTerminal(0);
  return !keys_.empty();
}

std::string LocalConsole::PeekKey() {
  if (!KeyWaiting()) return "";
  return keys_.substr(0, (keys_[0] == '\0' && keys_.size() >= 2) ? 2 : 1);
}

std::string LocalConsole::KeyIn() {
  std::string key = PeekKey();
  keys_.erase(0, key.size());
  return key;
}

void LocalConsole::WaitKey(Clock& clock, double seconds) {
  if (!keys_.empty()) return;
  if (ttyFd_) {
    ReadTerminal(seconds <= 0 ? 0 : int(seconds * 1000 + 0.5));
  } else {
    clock.IdlePoll(seconds);
  }
}

}  // namespace platform
