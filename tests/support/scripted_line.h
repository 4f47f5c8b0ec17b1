// ScriptedLine: a caller on the test clock. Keys the test types arrive at once or
// at a time of the clock; every byte the board sends is kept as the transcript;
// waiting on the line moves the test clock on instead of sleeping.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/clock.h"
#include "core/platform/line.h"
#include "core/platform/telnet_codec.h"

namespace testing_support {

class ScriptedLine : public platform::Line {
 public:
  explicit ScriptedLine(platform::TestClock& clock) : clock_(clock) {}

  // Keys the caller has typed (available now).
  void Type(std::string_view keys) { arrived_.append(keys); }
  // Keys that arrive when the clock has moved on by `seconds` from now.
  void TypeAfter(double seconds, std::string_view keys);
  // The caller hangs up as soon as the board waits with nothing left to read.
  void HangUpWhenKeysRunOut() { hangUpWhenIdle_ = true; }
  void DropCarrier() { carrier_ = false; }
  void SetRing(bool on) { ring_ = on; }
  // The caller's client tells its window over telnet (NAWS); from then on the line
  // speaks telnet for what it learnt (the keys and the transcript stay plain).
  void ReportWindow(int columns, int rows);

  const std::string& transcript() const { return transcript_; }
  // The transcript split at the line end the board sends (LF CR).
  std::vector<std::string> Lines() const;
  void ClearTranscript() { transcript_.clear(); }
  std::string pending() const { return arrived_; }
  bool dtr() const { return dtr_; }
  const std::vector<long>& speeds() const { return speeds_; }

  void Write(std::string_view bytes) override { transcript_.append(bytes); }
  size_t Read(std::string& into) override;
  size_t Available() override;
  bool Carrier() override { return carrier_; }
  bool Ring() override { return ring_; }
  void SetDtr(bool on) override { dtr_ = on; }
  void SetRts(bool) override {}
  void SetSpeed(long bitsPerSecond) override { speeds_.push_back(bitsPerSecond); }
  bool Wait(double seconds) override;
  std::string SaveState() override { return {}; }
  platform::TelnetCodec* Telnet() override { return telnet_.get(); }

 private:
  void Release();
  platform::TestClock& clock_;
  std::string arrived_;
  std::deque<std::pair<double, std::string>> scheduled_;  // clock time, keys
  std::string transcript_;
  std::vector<long> speeds_;
  bool carrier_ = true;
  bool ring_ = false;
  bool dtr_ = true;
  bool hangUpWhenIdle_ = false;
  std::unique_ptr<platform::TelnetCodec> telnet_;
};

}  // namespace testing_support
