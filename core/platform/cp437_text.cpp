/*
 * Converts text between a 128-entry upper-half table and UTF-8, and tells from a terminal's name
 * whether UTF-8 suits it. Going out, AppendCp437AsUtf8 indexes the table by byte; coming in,
 * Cp437Byte searches the same table backwards, so one table serves both ways. Decode takes input
 * byte by byte and keeps an unfinished character in partial_ between calls, so the chunks of one
 * stream must reach the same decoder in order.
 */
#include "core/platform/cp437_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {
namespace {

// What the PC shows for 0x80..0xFF.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes at most three bytes, which is enough because the input comes from the 16-bit table.
// 0x00C7 gives C3 87, and 0x2500 gives E2 94 80.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// How many bytes a sequence starting with `lead` has; 0 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could start only overlong two-byte forms and are refused here, which is why Decode
  // tests just the longer forms for that. Leads above F4 would lie beyond U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void AppendCp437AsUtf8(std::string_view cp437, std::string& utf8) {
  utf8.reserve(utf8.size() + cp437.size());
  for (char ch : cp437) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      utf8 += ch;
    } else {
      AppendUtf8(kUpperHalf[b - 0x80], utf8);
    }
  }
}

unsigned char Cp437Byte(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  const auto* at = std::find(kUpperHalf.begin(), kUpperHalf.end(), static_cast<char16_t>(c));
  // The search compares 16 bits, so U+100E9 would be cut to 0x00E9 and found; the range test turns
  // it away.
  if (c > 0xFFFF || at == kUpperHalf.end()) return 0;
  return static_cast<unsigned char>(0x80 + (at - kUpperHalf.begin()));
}

void Utf8Decoder::Emit(char32_t c, std::string& out) {
  const unsigned char b = Cp437Byte(c);
  out += b ? char(b) : '?';
}

void Utf8Decoder::Decode(std::string_view utf8, std::string& cp437) {
  for (char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    if (!partial_.empty()) {
      // For example, C3 waits in partial_, then A9 makes (3 << 6) | 0x29 = 0xE9, third in the
      // table, so byte 0x82 comes out.
      if ((b & 0xC0) == 0x80) {
        partial_ += ch;
        const size_t need = SequenceLength(static_cast<unsigned char>(partial_[0]));
        if (partial_.size() < need) continue;
        const auto lead = static_cast<unsigned char>(partial_[0]);
        char32_t c = need == 2 ? (lead & 0x1F) : need == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (size_t i = 1; i < need; ++i) c = (c << 6) | (static_cast<unsigned char>(partial_[i]) & 0x3F);
        partial_.clear();
        // Overlong forms and surrogates are not characters.
        const bool overlong = (need == 3 && c < 0x800) || (need == 4 && c < 0x10000);
        Emit(overlong || (c >= 0xD800 && c <= 0xDFFF) ? U'\uFFFD' : c, cp437);
        continue;
      }
      // The character broke off: it counts as one unknown, and this byte starts afresh.
      partial_.clear();
      // No continue here: C3 followed by 'A' gives '?' and then 'A' itself.
      cp437 += '?';
    }
    const size_t need = SequenceLength(b);
    if (need == 1) {
      // ASCII skips Emit, so a zero byte passes through instead of being taken for Cp437Byte's
      // "none".
      cp437 += ch;
    } else if (need == 0) {
      cp437 += '?';
    } else {
      partial_ += ch;
    }
  }
}

bool IsUtf8TerminalType(std::string_view type) {
  std::string t;
  for (char c : type) t += char(std::tolower(static_cast<unsigned char>(c)));
  // Explicit: "xterm-utf8", "linux-utf-8", "...;utf8".
  if (t.find("utf8") != std::string::npos || t.find("utf-8") != std::string::npos) return true;
  static constexpr std::string_view kFamilies[] = {"xterm", "screen", "tmux", "rxvt", "linux", "putty",
                                                   "vte", "gnome", "konsole", "alacritty", "kitty",
                                                   "foot", "st-", "wezterm", "iterm", "contour"};
  // Families count only as prefixes: "xterm-256color" matches, and the hyphen in "st-" keeps out a
  // name such as "standard".
  for (std::string_view f : kFamilies)
    if (t.compare(0, f.size(), f) == 0) return true;
  return false;
}

}  // namespace platform
