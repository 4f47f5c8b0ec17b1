/*
 * Plays the caller from a queue of timed keys. TypeAfter files keys under a clock time, and
 * Release moves those that are due into arrived_, which Read empties. Read, Available and Wait
 * each call Release first, so they agree on what has come in by now.
 */
#include "tests/support/scripted_line.h"

#include <algorithm>

namespace testing_support {

void ScriptedLine::TypeAfter(double seconds, std::string_view keys) {
  double at = clock_.Timer() + seconds;
  // Goes in before the first later entry: the queue stays sorted, which Release needs as it looks
  // only at the front, and keys due at the same time keep their order.
  auto pos = std::find_if(scheduled_.begin(), scheduled_.end(),
                          [at](const auto& s) { return s.first > at; });
  scheduled_.insert(pos, {at, std::string(keys)});
}

void ScriptedLine::ReportWindow(int columns, int rows) {
  if (!telnet_) telnet_ = std::make_unique<platform::TelnetCodec>();
  constexpr char kIac = char(255), kSb = char(250), kSe = char(240), kWill = char(251), kNaws = char(31);
  // Each size goes as two bytes, high byte first: 132 columns are sent as 0, 132.
  const std::string naws{kIac, kWill, kNaws, kIac, kSb, kNaws, char((columns >> 8) & 0xFF), char(columns & 0xFF),
                         char((rows >> 8) & 0xFF), char(rows & 0xFF), kIac, kSe};
  std::string data, wire;
  telnet_->Receive(naws, data, wire);
}

void ScriptedLine::Release() {
  while (!scheduled_.empty() && scheduled_.front().first <= clock_.Timer()) {
    arrived_ += scheduled_.front().second;
    scheduled_.pop_front();
  }
}

size_t ScriptedLine::Read(std::string& into) {
  Release();
  size_t n = arrived_.size();
  into += arrived_;
  arrived_.clear();
  return n;
}

size_t ScriptedLine::Available() {
  Release();
  return arrived_.size();
}

bool ScriptedLine::Wait(double seconds) {
  Release();
  if (!arrived_.empty()) return true;
  // Keys still scheduled put the hang-up off. The wait then ends with true although nothing can be
  // read; the dropped carrier is the news.
  if (hangUpWhenIdle_ && scheduled_.empty()) {
    carrier_ = false;
    return true;
  }
  if (!scheduled_.empty() && scheduled_.front().first <= clock_.Timer() + seconds) {
    // Moves only as far as the next keys: waiting 10 seconds for keys due in 3 moves the clock by
    // 3.
    clock_.Advance(std::max(0.0, scheduled_.front().first - clock_.Timer()));
    Release();
    return true;
  }
  clock_.IdlePoll(seconds);
  return false;
}

std::vector<std::string> ScriptedLine::Lines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = transcript_.find("\n\r", start);
    if (end == std::string::npos) {
      // A transcript that ends in LF CR gives no empty last line.
      if (start < transcript_.size()) lines.push_back(transcript_.substr(start));
      return lines;
    }
    lines.push_back(transcript_.substr(start, end - start));
    start = end + 2;
  }
}

}  // namespace testing_support
