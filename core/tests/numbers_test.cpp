/*
 * Checks BASIC-style helpers for numbers, clock times, dates and strings, mostly against tables of
 * inputs and expected results. The tests call free functions with constants and share no state, so
 * they can run in any order. Times are seconds or minutes since midnight, so an end smaller than
 * its start means that midnight has passed. String positions count from 1, and 0 means not found.
 */
#include "core/base/numbers.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// Blanks are skipped even between digits, and reading stops at the first character that cannot
// continue the number: "1,000" gives 1 and "1.2.3" gives 1.2. D works as an exponent like E. Hex
// is a signed 16-bit value, so &HFFFF is -1.
TEST(Numbers, ValReadsAsBasicDoes) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},         {"abc", 0},        {"12", 12},         {"  12", 12},
      {"1 2 3", 123},  {"-3", -3},        {" - 3", -3},       {"+4", 4},
      {"12abc", 12},   {"3.75", 3.75},    {".5", 0.5},        {"1.2.3", 1.2},
      {"1E3", 1000},   {"2D2", 200},      {"1E", 1},          {"80 ", 80},
      {"00042", 42},   {"&H1F", 31},      {"&HFFFF", -1},     {"&O17", 15},
      {"-", 0},        {"1,000", 1},      {"2400/ARQ", 2400}, {"\t7", 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << "Val(\"" << c.text << "\")";
  EXPECT_EQ(ValInt("12.9"), 12);
  // The fraction is cut towards zero, not rounded down; a value too large for the type stops at
  // its maximum.
  EXPECT_EQ(ValInt("-12.9"), -12);
  EXPECT_EQ(ValInt("1E30"), std::numeric_limits<long long>::max());
}

TEST(Numbers, RoundHalfEvenGoesToTheEvenNeighbour) {
  struct Case {
    double x;
    long long r;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2},
               {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7, 7}, {1439.5, 1440}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.r) << c.x;
}

// Signed puts a blank where a minus would stand, Bare leaves it out, and Printed adds a blank
// after the number.
TEST(Numbers, SignedBareAndPrintedForms) {
  EXPECT_EQ(Signed(12), " 12");
  EXPECT_EQ(Signed(0), " 0");
  EXPECT_EQ(Signed(-3), "-3");
  EXPECT_EQ(Bare(12), "12");
  EXPECT_EQ(Bare(-3), "-3");
  EXPECT_EQ(Printed(12), " 12 ");
  EXPECT_EQ(Printed(-3), "-3 ");
}

TEST(Numbers, ClockAndDateTexts) {
  EXPECT_EQ(ClockText(0), "00:00:00");
  EXPECT_EQ(ClockText(9 * 3600 + 59 * 60 + 59), "09:59:59");
  EXPECT_EQ(ClockText(86399), "23:59:59");
  EXPECT_EQ(DateText(1991, 1, 30), "01-30-1991");
  EXPECT_EQ(DateYYMMDD(1991, 1, 30), "910130");
  EXPECT_EQ(DateYYMMDD(2026, 12, 3), "261203");
  EXPECT_EQ(MinuteOfDay(0), 0);
  EXPECT_EQ(MinuteOfDay(599.99), 9);
  EXPECT_EQ(MinuteOfDay(86399.99), 1439);
}

// Two-digit years from 70 up belong to the 1900s, those below to the 2000s. An empty year counts
// as 0, hence 2000.
TEST(Numbers, RecordDatesAsCallersSeeThem) {
  struct Case {
    const char* yymmdd;
    const char* shortForm;
    const char* longForm;
  };
  const Case cases[] = {
      {"910130", "01-30-91", "01-30-1991"},
      {"250203", "02-03-25", "02-03-2025"},  // a date of this century is not shown as 19xx
      {"691231", "12-31-69", "12-31-2069"},
      {"700101", "01-01-70", "01-01-1970"},
      {"", "--", "--2000"},                   // a first call's empty date, sliced as it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortDate(c.yymmdd), c.shortForm) << c.yymmdd;
    EXPECT_EQ(LongDate(c.yymmdd), c.longForm) << c.yymmdd;
  }
}

TEST(Numbers, RoundedMinutesAndSecondsAcrossMidnight) {
  EXPECT_EQ(RoundedMinute(0), 0);
  EXPECT_EQ(RoundedMinute(90), 2) << "a minute and a half rounds to the even minute";
  EXPECT_EQ(RoundedMinute(150), 2);
  EXPECT_EQ(RoundedMinute(86380), 0) << "rounding up to midnight is minute 0";
  // The second argument is in minutes: 1380 + 90 is 1470, less the 1440 of a day is 30. Likewise
  // 10 - 20 wraps to 1430.
  EXPECT_EQ(RoundedMinute(23 * 3600, 90), 30) << "a call's end past midnight";
  EXPECT_EQ(RoundedMinute(600, -20), 1430) << "never a negative minute";
  EXPECT_DOUBLE_EQ(SecondsBetween(100, 130.5), 30.5);
  EXPECT_DOUBLE_EQ(SecondsBetween(86390, 5), 15);
  EXPECT_DOUBLE_EQ(SecondsBetween(7, 7), 0);
  EXPECT_EQ(MinutesBetween(600, 645), 45);
  EXPECT_EQ(MinutesBetween(1430, 15), 25) << "across midnight";
  EXPECT_EQ(MinutesBetween(15, 15), 0);
}

// Both times lose their fraction before the subtraction, so 100.99 to 101.01 is a full second
// while 100.0 to 100.99 is none.
TEST(Numbers, ElapsedSecondsAcrossTheHourAndMidnight) {
  struct Case {
    double start, now;
    long seconds;
  } cases[] = {
      {10 * 3600 + 59 * 60 + 50, 11 * 3600 + 10, 20},
      {10 * 3600, 11 * 3600 + 5 * 60 + 3, 3903},  // more than an hour
      {86390.5, 10.2, 20},                        // midnight; the clock's whole seconds
      {100.99, 101.01, 1},
      {100.0, 100.99, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ElapsedSeconds(c.start, c.now), c.seconds) << c.start << " " << c.now;
}

TEST(Numbers, BasicStringFunctions) {
  EXPECT_EQ(Mid("HELLO", 2, 3), "ELL");
  EXPECT_EQ(Mid("HELLO", 9), "");
  EXPECT_EQ(Right("HELLO", 2), "LO");
  EXPECT_EQ(Right("HI", 5), "HI");
  EXPECT_EQ(InStr(1, "A,B,C", ","), 2u);
  // The search starts at position 3, but the result still counts from the start of the text.
  EXPECT_EQ(InStr(3, "A,B,C", ","), 4u);
  EXPECT_EQ(InStr(1, "ABC", "X"), 0u);
  EXPECT_EQ(PadRight("AB", 4), "AB  ");
  EXPECT_EQ(PadRight("ABCDE", 4), "ABCD");
  EXPECT_EQ(RightTrim("A B  "), "A B");
  // Only ASCII letters change; the bytes of é pass through untouched.
  EXPECT_EQ(Upper("abc-1é"), "ABC-1é");
}

}  // namespace
}  // namespace core
