// The time-of-day clock: seconds since midnight to the hundredth, and the date.
#pragma once

#include <memory>

namespace platform {

struct Date {
  int year = 1991;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, resolution 1/100 s (BASIC's TIMER).
  virtual double Timer() = 0;
  virtual Date Today() = 0;
  // Called by every waiting loop that found nothing to do. Waits no longer than
  // `maxSeconds` (the real clock sleeps; the test clock advances its own time by the
  // amount instead, so a waiting loop in a test always reaches its time-out).
  virtual void IdlePoll(double maxSeconds) = 0;
  // Sleep for `seconds` of board time (BASIC's pauses).
  virtual void Pause(double seconds) = 0;
  // Makes every later Pause `factor` of its length; Timer, Today and IdlePoll stay as
  // they are. Only tests ask for it (HOST.DEF's TEST PAUSE SCALE); a clock that never
  // sleeps has nothing to scale.
  virtual void ScalePauses(double factor) { (void)factor; }
};

// The host's local time.
class RealClock : public Clock {
 public:
  double Timer() override;
  Date Today() override;
  void IdlePoll(double maxSeconds) override;
  void Pause(double seconds) override;
  void ScalePauses(double factor) override { pauseScale_ = factor; }

 private:
  double pauseScale_ = 1.0;
};

// Seconds on the host's monotonic clock, for how long the host itself takes (a
// caller's program draining its input): never board time, never scaled, never a test's.
double SteadySeconds();

// A clock that only moves when told to or when code waits on it.
class TestClock : public Clock {
 public:
  TestClock(double secondsSinceMidnight = 12 * 3600.0, Date date = {1991, 1, 30});
  double Timer() override { return now_; }
  Date Today() override { return date_; }
  // Advances by `maxSeconds` (at least 0.01 s), crossing midnight into the next day.
  void IdlePoll(double maxSeconds) override;
  void Pause(double seconds) override;

  void Set(double secondsSinceMidnight) { now_ = secondsSinceMidnight; }
  void SetDate(Date d) { date_ = d; }
  void Advance(double seconds);
  long idlePolls() const { return idlePolls_; }

 private:
  double now_;
  Date date_;
  long idlePolls_ = 0;
};

}  // namespace platform
