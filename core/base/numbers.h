// The board's number and text forms: how numbers are shown, stored and read back.
#pragma once

#include <cstdint>
#include <limits>
#include <source_location>
#include <string>
#include <string_view>

namespace core {

// " 12" or "-3": a leading blank stands where a minus sign would.
std::string Signed(long long n);
// "12" or "-3": the digits alone.
std::string Bare(long long n);
// " 12 " or "-3 ": the signed form and one trailing blank, as in printed lists.
std::string Printed(long long n);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
long long RoundHalfEven(double x);

// BASIC's reading of a number: blanks are skipped wherever they stand, an optional
// sign, digits, a decimal point, an exponent (E or D); reading stops at the first
// character that cannot continue the number. No digits give 0. "&H" and "&O" prefixes
// read hexadecimal and octal.
double Val(std::string_view text);
// Val cut to a whole number (towards zero) and kept inside the range of long long.
long long ValInt(std::string_view text);

// BASIC's Overflow (error 6) for a number that does not fit where it is kept.
[[noreturn]] void ThrowOverflow(double value, std::source_location where);
// A number kept in an integer variable of type T, as BASIC keeps it: cut towards
// zero, and Overflow, naming the caller's line, when it does not fit.
template <class T>
T Whole(double value, std::source_location where = std::source_location::current()) {
  constexpr double low = double(std::numeric_limits<T>::min()) - 1;
  constexpr double high = double(std::numeric_limits<T>::max()) + 1;
  if (!(value > low && value < high)) ThrowOverflow(value, where);
  return static_cast<T>(value);
}

// The clock text "hh:mm:ss" for a number of seconds since midnight.
std::string ClockText(long secondsSinceMidnight);
// The date text "mm-dd-yyyy".
std::string DateText(int year, int month, int day);
// A record date "YYMMDD".
std::string DateYYMMDD(int year, int month, int day);
// Whole seconds from one clock reading (seconds since midnight) to a later one, as
// the clock texts of the two differ: right across an hour and across midnight.
long ElapsedSeconds(double startSeconds, double nowSeconds);
// A two-digit record year as four digits: below 70 it is 20xx, else 19xx.
int FourDigitYear(int twoDigitYear);
// A record date "YYMMDD" as callers see it: "mm-dd-yy", and "mm-dd-yyyy" with the
// year in four digits (windowed as FourDigitYear).
std::string ShortDate(std::string_view yymmdd);
std::string LongDate(std::string_view yymmdd);
// A record date "YYMMDD" as a number that sorts by calendar date (yyyymmdd).
long RecordDateKey(std::string_view yymmdd);
// Record dates compared in calendar order (two-digit years windowed as above).
bool DateBefore(std::string_view yymmddA, std::string_view yymmddB);
// Minute of the day (0..1439) for a number of seconds since midnight.
int MinuteOfDay(double secondsSinceMidnight);
// The minute of the day (0..1439) a clock reading rounds to, `minutes` later: how
// the board takes the logon minute, and the call's end from it.
int RoundedMinute(double secondsSinceMidnight, double minutes = 0);
// Seconds from clock reading `from` to `to` (seconds since midnight); a `to` past
// midnight counts on from the day before.
double SecondsBetween(double from, double to);
// Minutes of the day from `fromMinute` to `toMinute` (0..1439), across midnight when
// `toMinute` is the smaller.
int MinutesBetween(int fromMinute, int toMinute);

// Text helpers every module needs.
std::string RightTrim(std::string_view s);          // drops trailing blanks
std::string LeftTrim(std::string_view s);           // drops leading blanks
std::string Trim(std::string_view s);
std::string Upper(std::string_view s);              // ASCII upper case only, as DOS did
void UpperInPlace(char* text, size_t length);       // the same, in place
std::string PadRight(std::string_view s, size_t width);  // blank-padded, cut to width
// BASIC's MID$, LEFT$ and RIGHT$ with 1-based positions and forgiving ranges.
std::string Mid(std::string_view s, size_t start1, size_t length = std::string::npos);
std::string Left(std::string_view s, size_t n);
std::string Right(std::string_view s, size_t n);
// BASIC's INSTR with a 1-based start; 0 when not found.
size_t InStr(size_t start1, std::string_view haystack, std::string_view needle);

}  // namespace core
