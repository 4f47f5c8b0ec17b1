/*
 * Gives the time of day, the date and the waits of a board, once from the host and once from
 * numbers held in memory. RealClock asks the host anew at each call and really sleeps; TestClock
 * turns each wait into Advance, which moves its time and date together. SteadySeconds stands apart
 * from both.
 */
#include "core/platform/clock.h"

#include <ctime>
#include <thread>
#include <chrono>

namespace platform {

double RealClock::Timer() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  const time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  // 01:02:03 with 456789012 ns gives 3723 here and 0.45 below, cut and not rounded, so the result
  // stays under 86400.
  const double s = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  // Hundredths, as the PC's clock gave them.
  return s + double(ts.tv_nsec / 10000000) / 100.0;
}

Date RealClock::Today() {
  const time_t now = time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {
void Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
}  // namespace

void RealClock::IdlePoll(double maxSeconds) { Sleep(maxSeconds); }

void RealClock::Pause(double seconds) { Sleep(seconds * pauseScale_); }

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TestClock::TestClock(double secondsSinceMidnight, Date date)
    : now_(secondsSinceMidnight), date_(date) {}

namespace {
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return days[(month - 1) % 12];
}
}  // namespace

void TestClock::Advance(double seconds) {
  now_ += seconds;
  // A loop, since one step may cross several midnights: 86390 plus 20 becomes 10 on the next day.
  while (now_ >= 86400.0) {
    now_ -= 86400.0;
    if (++date_.day > DaysInMonth(date_.year, date_.month)) {
      date_.day = 1;
      if (++date_.month > 12) { date_.month = 1; ++date_.year; }
    }
  }
}

void TestClock::IdlePoll(double maxSeconds) {
  ++idlePolls_;
  // The least step keeps a loop that polls with 0 moving towards its time-out.
  Advance(maxSeconds < 0.01 ? 0.01 : maxSeconds);
}

void TestClock::Pause(double seconds) { Advance(seconds > 0 ? seconds : 0); }

}  // namespace platform
