// A Hayes modem of the test's own on the test clock: it rings when a call is due,
// answers ATA with CONNECT, says OK to every other command, and keeps what reached
// the caller once connected.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/clock.h"
#include "core/platform/line.h"
#include "tests/support/dialogue.h"

namespace testing_support {

// The modem on the test clock. Times are the clock's seconds since midnight; the
// double counts past midnight on its own, so a time after 86400 is the next day.
class ModemDouble : public platform::Line {
 public:
  explicit ModemDouble(platform::TestClock& clock) : clock_(clock), last_(clock.Timer()) {}

  // Something that happens when the clock reaches `at` (a sysop key, say).
  void When(double at, std::function<void()> what) { timeline_.emplace(at, std::move(what)); }
  // A call rings from `at` (2 seconds on, 4 off, for 30 seconds); ATA then
  // connects after a second with "CONNECT " + `connectText`.
  void CallAt(double at, std::string connectText = "2400/ARQ") {
    ringAt_ = at;
    connectText_ = std::move(connectText);
  }
  // The call never gets a carrier after ATA.
  void NoCarrier() { carrierComes_ = false; }
  // A caller already on the line (a front end answered).
  void ConnectedNow() {
    connected_ = true;
    connectedAt_ = Now();
  }
  // The caller hangs up `seconds` after the connect.
  void HangsUpAfter(double seconds) { hangsUpAfter_ = seconds; }
  // Bytes the caller's program sends `seconds` after the connect.
  void CallerSends(double seconds, std::string bytes) { callerBytes_.emplace_back(seconds, std::move(bytes)); }

  void Write(std::string_view bytes) override {
    if (Carrier()) {
      transcript += bytes;
      return;
    }
    for (char c : bytes) {
      if (c != '\r' && c != '\n') {
        pending_ += c;
        continue;
      }
      if (pending_.empty()) continue;
      Command(pending_);
      pending_.clear();
    }
  }
  size_t Read(std::string& into) override {
    Release();
    size_t n = input_.size();
    into += input_;
    input_.clear();
    return n;
  }
  size_t Available() override {
    Release();
    return input_.size();
  }
  bool Carrier() override {
    const double now = Now();
    return connected_ && now >= connectedAt_ && !(hangsUpAfter_ && now >= connectedAt_ + *hangsUpAfter_);
  }
  bool Ring() override {
    if (!ringAt_ || answered_) return false;
    const double t = Now() - *ringAt_;
    return t >= 0 && t < kRingSeconds && std::fmod(t, 6) < 2;
  }
  void SetDtr(bool on) override {
    if (!on && connected_) {
      connected_ = false;
      ++hangUps;
    }
    if (!on) ++dtrDrops;
  }
  void SetRts(bool) override {}
  void SetSpeed(long bps) override { speeds.push_back(bps); }
  bool Wait(double seconds) override {
    if (++waits_ > 2000000 || idle_ > 3 * 86400.0)
      throw ScriptExhausted{"the board waits on the modem and nothing more is scripted"};
    Release();
    if (!input_.empty()) return true;
    const double now = Now();
    const std::optional<double> next = NextChange(now);
    if (next && *next <= now + seconds) {
      clock_.Advance(std::max(0.0, *next - now));
    } else {
      clock_.IdlePoll(seconds);
      idle_ += seconds;
    }
    Release();
    return !input_.empty();
  }
  std::string SaveState() override { return {}; }

  // The caller's side split at the board's line end (LF CR).
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = transcript.find("\n\r", start)) != std::string::npos; start = end + 2)
      lines.push_back(transcript.substr(start, end - start));
    if (start < transcript.size()) lines.push_back(transcript.substr(start));
    return lines;
  }
  int Count(std::string_view command) const {
    return int(std::count(commands.begin(), commands.end(), std::string(command)));
  }

  std::vector<std::string> commands;  // modem commands received, in order
  std::vector<double> commandTimes;   // when each came
  std::string transcript;             // what reached the caller once connected
  std::vector<long> speeds;
  int dtrDrops = 0;
  int hangUps = 0;

 private:
  // The clock's time, counting on past midnight.
  double Now() {
    const double t = clock_.Timer();
    if (t + 43200 < last_) days_ += 86400;
    last_ = t;
    return t + days_;
  }
  void Command(const std::string& command) {
    // A board that sets the modem up again and again without the clock moving.
    if (commands.size() > 2000)
      throw ScriptExhausted{"the board keeps sending modem commands"};
    commands.push_back(command);
    commandTimes.push_back(Now());
    // A, the last command of a line, answers (the board's "ATA", the second
    // line's "ATQ0X1V1A").
    const bool answer = command.size() >= 3 && command.starts_with("AT") && command.back() == 'A';
    if (answer && ringAt_ && Now() >= *ringAt_ && !answered_) {
      answered_ = true;
      if (!carrierComes_) return;
      connected_ = true;
      connectedAt_ = Now() + 1;
      arrivals_.emplace(connectedAt_, "\r\nCONNECT " + connectText_ + "\r\n");
      for (const auto& [after, bytes] : callerBytes_) arrivals_.emplace(connectedAt_ + after, bytes);
      return;
    }
    arrivals_.emplace(Now(), "\r\nOK\r\n");
  }
  std::optional<double> NextChange(double now) const {
    std::optional<double> next;
    auto consider = [&](double t) {
      if (t > now && (!next || t < *next)) next = t;
    };
    if (!timeline_.empty()) consider(timeline_.begin()->first);
    if (!arrivals_.empty()) consider(arrivals_.begin()->first);
    if (ringAt_ && !answered_) {
      for (double edge = 0; edge < kRingSeconds; edge += 6) {
        consider(*ringAt_ + edge);
        consider(*ringAt_ + edge + 2);
      }
    }
    if (connected_) consider(connectedAt_);
    if (connected_ && hangsUpAfter_) consider(connectedAt_ + *hangsUpAfter_);
    return next;
  }
  void Release() {
    const double now = Now();
    while (!arrivals_.empty() && arrivals_.begin()->first <= now) {
      input_ += arrivals_.begin()->second;
      arrivals_.erase(arrivals_.begin());
    }
    while (!timeline_.empty() && timeline_.begin()->first <= now) {
      auto what = std::move(timeline_.begin()->second);
      timeline_.erase(timeline_.begin());
      what();
    }
  }

  static constexpr double kRingSeconds = 30;
  platform::TestClock& clock_;
  double last_;
  double days_ = 0;
  std::multimap<double, std::function<void()>> timeline_;
  std::multimap<double, std::string> arrivals_;
  std::vector<std::pair<double, std::string>> callerBytes_;
  std::optional<double> ringAt_;
  std::string connectText_;
  bool carrierComes_ = true;
  std::optional<double> hangsUpAfter_;
  bool answered_ = false;
  bool connected_ = false;
  double connectedAt_ = 0;
  std::string pending_;
  std::string input_;
  long waits_ = 0;
  double idle_ = 0;
};

}  // namespace testing_support
