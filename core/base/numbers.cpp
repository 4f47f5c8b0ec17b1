/*
 * Turns numbers, clock readings and record dates into the board's text forms and reads them back.
 * Text input runs through Val, which ValInt cuts to a whole number; LongDate and RecordDateKey
 * build on ValInt together with the slicing helpers Left and Mid. Clock arithmetic wraps at 86400
 * seconds or 1440 minutes, so a negative difference is taken as one crossing of midnight. The
 * functions keep no state between calls and may be called in any order.
 */
#include "core/base/numbers.h"

#include "core/base/board_error.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace core {

std::string Bare(long long n) { return std::to_string(n); }

std::string Signed(long long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string Printed(long long n) { return Signed(n) + " "; }

long long RoundHalfEven(double x) {
  // nearbyint rounds by the current mode, which is to-nearest-even unless changed.
  const int saved = std::fegetround();
  if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(x);
  // The rounding mode belongs to the whole thread, so a changed mode is put back before returning.
  if (saved != FE_TONEAREST) std::fesetround(saved);
  // The limits sit just inside the range of long long (about 9.223e18), because casting a double
  // beyond that range is undefined.
  if (r >= 9.2e18) return std::numeric_limits<long long>::max();
  if (r <= -9.2e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(r);
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The text with every blank taken out, as BASIC's VAL sees it.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!IsBlank(c)) out += c;
  return out;
}

// Stops at the first character that is no digit of the radix, so "18" in octal gives 1, and no
// digits give 0. Values from 32768 to 65535 wrap to negative (8000 in hexadecimal becomes -32768);
// larger ones stay as they are.
double ValRadix(std::string_view digits, int radix) {
  double v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (d >= radix) break;
    v = v * radix + d;
  }
  // BASIC reads &H and &O as 16-bit integers: &HFFFF is -1.
  if (v >= 32768 && v <= 65535) v -= 65536;
  return v;
}

}  // namespace

double Val(std::string_view text) {
  // Taking the blanks out first makes "1 2" read as 12 and lets a prefix or exponent be split by
  // blanks.
  const std::string s = WithoutBlanks(text);
  size_t i = 0;
  if (s.size() >= 2 && s[0] == '&') {
    const char r = s[1];
    if (r == 'H' || r == 'h') return ValRadix(std::string_view(s).substr(2), 16);
    if (r == 'O' || r == 'o') return ValRadix(std::string_view(s).substr(2), 8);
    // An ampersand without H or O reads as octal too: "&17" gives 15.
    return ValRadix(std::string_view(s).substr(1), 8);
  }
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') { number += s[i++]; digits = true; }
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { number += s[i++]; digits = true; }
  }
  // A sign or a point alone is no number; ".5" and "5." both count because either side of the
  // point sets the flag.
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    // The exponent is gathered apart and joined only if it has digits, so "5E+" reads as 5.
    // Writing "e" here also turns BASIC's D into a letter strtod understands.
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    bool expDigits = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') { exponent += s[j++]; expDigits = true; }
    if (expDigits) number += exponent;
  }
  const double v = std::strtod(number.c_str(), nullptr);
  // Only a sign, digits, a point and an exponent reach strtod, so a result that is not finite
  // means overflow: "1E999" becomes the largest double.
  return std::isfinite(v) ? v : (v > 0 ? std::numeric_limits<double>::max()
                                       : -std::numeric_limits<double>::max());
}

long long ValInt(std::string_view text) {
  const double v = Val(text);
  if (v >= 9.2e18) return std::numeric_limits<long long>::max();
  if (v <= -9.2e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(v);
}

void ThrowOverflow(double value, std::source_location where) {
  throw BoardError(kOverflow, "number out of range: " + std::to_string(value), where);
}

long ElapsedSeconds(double startSeconds, double nowSeconds) {
  // Both readings are floored before subtracting, so 10.9 to 11.1 counts as 1 second, as the clock
  // texts show it. From 86399 to 5 gives -86394, and the added day makes it 6.
  long d = static_cast<long>(std::floor(nowSeconds)) - static_cast<long>(std::floor(startSeconds));
  return d < 0 ? d + 86400 : d;
}

std::string ClockText(long secondsSinceMidnight) {
  // The remainder of a negative number is negative in C++, hence the added day and second
  // remainder: -1 becomes 86399, shown as 23:59:59.
  long s = ((secondsSinceMidnight % 86400) + 86400) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

std::string DateText(int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month % 100, day % 100, year % 10000);
  return buf;
}

std::string DateYYMMDD(int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", year % 100, month % 100, day % 100);
  return buf;
}

int RoundedMinute(double secondsSinceMidnight, double minutes) {
  const long long m = RoundHalfEven(secondsSinceMidnight / 60.0 + minutes);
  // Rounding can reach the next day: 86380 seconds is 1439.67 minutes, rounds to 1440 and wraps to
  // 0.
  return int(((m % 1440) + 1440) % 1440);
}

double SecondsBetween(double from, double to) {
  // Unlike ElapsedSeconds this keeps fractions: 86390.5 to 10 gives 19.5.
  const double d = to - from;
  return d < 0 ? d + 86400 : d;
}

int MinutesBetween(int fromMinute, int toMinute) {
  // From 1430 to 10 gives 1440 - 1430 + 10 = 20; equal minutes give 0, not a whole day.
  return fromMinute > toMinute ? 1440 - fromMinute + toMinute : toMinute - fromMinute;
}

int MinuteOfDay(double secondsSinceMidnight) {
  // Floors where RoundedMinute rounds: 59 seconds is still minute 0 here, but minute 1 there.
  const int m = static_cast<int>(std::floor(secondsSinceMidnight / 60.0));
  return ((m % 1440) + 1440) % 1440;
}

std::string RightTrim(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string LeftTrim(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string Trim(std::string_view s) { return LeftTrim(RightTrim(s)); }

// Without a branch, so that the compiler takes many bytes a step: the searches
// upper-case megabytes at a time.
void UpperInPlace(char* text, size_t length) {
  auto* p = reinterpret_cast<unsigned char*>(text);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = p[i];
    // The subtraction wraps below 'a' to a large byte, so one comparison tests both ends of a-z. A
    // match shifts to 32, the distance to upper case: 'b' (98) becomes 66, 'B'. Bytes above 'z'
    // stay unchanged.
    p[i] = static_cast<unsigned char>(c - ((static_cast<unsigned char>(c - 'a') < 26) << 5));
  }
}

std::string Upper(std::string_view s) {
  std::string out(s);
  UpperInPlace(out.data(), out.size());
  return out;
}

std::string PadRight(std::string_view s, size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string Mid(std::string_view s, size_t start1, size_t length) {
  if (start1 == 0) start1 = 1;
  // Without this check substr would throw for a start beyond the end.
  if (start1 > s.size()) return {};
  return std::string(s.substr(start1 - 1, length));
}

std::string Left(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

std::string Right(std::string_view s, size_t n) {
  // The comparison comes first because the unsigned subtraction would wrap for a larger n.
  return n >= s.size() ? std::string(s) : std::string(s.substr(s.size() - n));
}

size_t InStr(size_t start1, std::string_view haystack, std::string_view needle) {
  if (start1 == 0) start1 = 1;
  // Tested before the empty needle, so an empty haystack gives 0 even then.
  if (start1 > haystack.size()) return 0;
  if (needle.empty()) return start1;
  const size_t at = haystack.find(needle, start1 - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

int FourDigitYear(int twoDigitYear) { return twoDigitYear < 70 ? 2000 + twoDigitYear : 1900 + twoDigitYear; }

std::string ShortDate(std::string_view yymmdd) {
  return Mid(yymmdd, 3, 2) + "-" + Mid(yymmdd, 5, 2) + "-" + Left(yymmdd, 2);
}

std::string LongDate(std::string_view yymmdd) {
  const int yy = static_cast<int>(ValInt(Left(yymmdd, 2)));
  return Mid(yymmdd, 3, 2) + "-" + Mid(yymmdd, 5, 2) + "-" + Bare(FourDigitYear(yy));
}

long RecordDateKey(std::string_view yymmdd) {
  long yy = long(ValInt(Left(yymmdd, 2)));
  // "991231" gives 1999 * 10000 + 1231 = 19991231, which sorts before 20000101 from "000101". An
  // empty date reads as zeros and gives 20000000.
  return FourDigitYear(int(yy)) * 10000L + long(ValInt(Mid(yymmdd, 3, 4)));
}

bool DateBefore(std::string_view a, std::string_view b) { return RecordDateKey(a) < RecordDateKey(b); }

}  // namespace core
