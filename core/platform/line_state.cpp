/*
 * Turns a line's state into text and back. StateWriter appends one escaped field per line;
 * StateReader splits the whole text into a map when constructed, and its getters convert the
 * stored strings on request. Since escaping covers newline, "=" and "%", the reader can cut at raw
 * newlines and the first "=" before it unescapes anything.
 */
#include "core/platform/line_state.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace platform {
namespace {

// Everything outside plain printable ASCII, and the separators, becomes %XX.
std::string Escape(std::string_view s) {
  // Byte 0x1B becomes "%1B": the high four bits pick "1", the low four "B".
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x21 || c > 0x7E || c == '%' || c == '=') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must lie inside the text, so a "%" among the last two characters is refused. For
    // "%1B", 1 * 16 + 11 gives back 27.
    int hi = i + 2 < s.size() ? HexDigit(s[i + 1]) : -1;
    int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
    if (i + 2 >= s.size() || hi < 0 || lo < 0) throw std::runtime_error("line state: bad escape");
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace

void StateWriter::Add(std::string_view key, std::string_view value) {
  text_ += Escape(key);
  text_ += '=';
  text_ += Escape(value);
  text_ += '\n';
}

void StateWriter::Add(std::string_view key, long long value) {
  Add(key, std::string_view(std::to_string(value)));
}

void StateWriter::Add(std::string_view key, double value) {
  char buf[40];
  // Seventeen significant digits bring a double back to exactly the same value.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  // The explicit string_view matters: a bare char array would convert to bool first and pick that
  // overload, storing 1.
  Add(key, std::string_view(buf));
}

StateReader::StateReader(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) throw std::runtime_error("line state: field without '='");
    // A key that appears twice keeps its last value.
    fields_[Unescape(line.substr(0, eq))] = Unescape(line.substr(eq + 1));
  }
}

std::string StateReader::Text(std::string_view key, std::string_view fallback) const {
  auto it = fields_.find(std::string(key));
  return it == fields_.end() ? std::string(fallback) : it->second;
}

long long StateReader::Number(std::string_view key, long long fallback) const {
  auto it = fields_.find(std::string(key));
  if (it == fields_.end()) return fallback;
  char* end = nullptr;
  long long v = std::strtoll(it->second.c_str(), &end, 10);
  // The whole text must be a number: "12x" stops at "x" and throws. Empty text needs its own test,
  // because there the end pointer already rests on the terminator.
  if (it->second.empty() || *end != '\0') throw std::runtime_error("line state: bad number");
  return v;
}

double StateReader::Real(std::string_view key, double fallback) const {
  auto it = fields_.find(std::string(key));
  if (it == fields_.end()) return fallback;
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  if (it->second.empty() || *end != '\0') throw std::runtime_error("line state: bad number");
  return v;
}

}  // namespace platform
