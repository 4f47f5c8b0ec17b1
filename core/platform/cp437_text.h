// The board's text is the PC's character set (code page 437: box lines, shades, accented
// letters). A caller whose terminal shows UTF-8 gets each character as its Unicode
// counterpart, and what such a caller types comes back into code page 437.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Code page 437 bytes as UTF-8. Bytes below 0x80 pass unchanged, control characters
// included (they still move the cursor and start escape sequences).
void AppendCp437AsUtf8(std::string_view cp437, std::string& utf8);

// UTF-8 from a caller into code page 437. A character the PC has no glyph for becomes
// '?', and so does a malformed sequence; a character split across reads waits in the
// decoder for its last bytes.
class Utf8Decoder {
 public:
  void Decode(std::string_view utf8, std::string& cp437);
  // The start of a character still to be completed (crosses a hand-over).
  const std::string& partial() const { return partial_; }
  void set_partial(std::string_view partial) { partial_ = partial; }

 private:
  void Emit(char32_t c, std::string& out);
  std::string partial_;
};

// The code page 437 byte for `c`, or 0 when there is none (below 0x80 it is `c`).
unsigned char Cp437Byte(char32_t c);

// True when a terminal type (telnet's, or TERM from an SSH pseudo-terminal) names a
// terminal of today that shows UTF-8; the types of the PC's own terminal programs
// ("ANSI", "ANSI-BBS", "VT100", ...) and unknown types keep code page 437.
bool IsUtf8TerminalType(std::string_view type);

}  // namespace platform
