// The entry program in process: a board directory with SYSTEM.DEF and USER.DEF, the
// test clock, a headless sysop console, and a Hayes modem of the test's own behind
// COM1 that rings when a call is due and answers ATA with CONNECT.
#pragma once

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/board_lines.h"
#include "core/platform/line.h"
#include "core/platform/ports.h"
#include "core/supervision.h"
#include "entry/wick.h"
#include "tests/support/dialogue.h"

namespace wick_test {

inline double At(int hour, int minute, double second = 0) { return hour * 3600.0 + minute * 60 + second; }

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
      throw testing_support::ScriptExhausted{"the board waits on the modem and nothing more is scripted"};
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
      throw testing_support::ScriptExhausted{"the board keeps sending modem commands"};
    commands.push_back(command);
    commandTimes.push_back(Now());
    if (command == "ATA" && ringAt_ && Now() >= *ringAt_ && !answered_) {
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

// The demo board's SYSTEM.DEF with items replaced (item number -> its line).
inline std::string SystemDefText(const std::map<int, std::string>& items) {
  std::ifstream in(BOARD_SOURCE_DIR "/board/SYSTEM.DEF", std::ios::binary);
  std::string text, line;
  for (int item = 1; std::getline(in, line); ++item) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto it = items.find(item);
    text += (it == items.end() ? line : it->second) + "\r\n";
  }
  return text;
}

// Item numbers of SYSTEM.DEF the tests change.
enum Item {
  kPortNumber = 1,
  kMailSignature = 3,
  kViewCallerSwitch = 33,
  kMailEvent1 = 36,
  kMailEvent2 = 37,
  kSleepEnd = 38,
  kSleepStart = 42,
  kJobEvent = 43,
  kChatLine = 44,
  kPortName = 46,
  kLockedSpeed = 48,
  kSleepCommand = 57,
  kBusyCommand = 58,
};

// Where the call went when WICK was done with it.
struct Outcome {
  std::optional<core::HandOverTarget> handOver;  // none: the program ended
  std::optional<entry::LogonStart> logon;        // the logon was entered
  std::string mailCommand;
  std::optional<int> endStatus;
};

class WickBoard {
 public:
  explicit WickBoard(const std::map<int, std::string>& items = {}) {
    d.dir.Write("SYSTEM.DEF", SystemDefText(items));
    CopyDemoFile("USER.DEF");
    d.m.callerLine = nullptr;
    d.m.info.name = "WICK";
    d.m.info.errorTitle = "WICK Entry Module";
    core::DetachBoardLines();
    core::AttachBoardLines(d.m);
    auto line = std::make_unique<ModemDouble>(d.clock);
    modem = line.get();
    core::BoardPorts().SetPortLine(1, std::move(line));
    w.logon = [this](entry::Wick& wick, entry::LogonStart start) {
      logon = start;
      logonAnswer = wick.command ? wick.command->logon : "";
      core::HandOver(wick.m, core::kMainMenuModule);
    };
  }
  ~WickBoard() { core::DetachBoardLines(); }

  void CopyDemoFile(const std::string& name) {
    std::ifstream in(BOARD_SOURCE_DIR "/board/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    d.dir.Write(name, text.str());
  }

  Outcome Run() {
    Outcome o;
    try {
      o.handOver = entry::RunWick(w);
    } catch (const core::ProgramEnd& e) {
      o.endStatus = e.status;
    } catch (const testing_support::ScriptExhausted& e) {
      ADD_FAILURE() << e.what;
    }
    o.logon = logon;
    o.mailCommand = d.state.mailCommand();
    return o;
  }

  // WICK started by a front end with its caller already connected.
  Outcome RunCommandLine(std::string_view line) {
    modem->ConnectedNow();
    w.command = entry::ParseCommandLine(line);
    w.frontEnd = true;
    return Run();
  }

  // The sysop presses `keys` when the clock reaches `at`.
  void KeysAt(double at, std::string keys) {
    modem->When(at, [this, keys] { d.console.PushKeys(keys); });
  }
  const std::string& Shown() const { return d.console.printed; }

  testing_support::Dialogue d;
  ModemDouble* modem = nullptr;
  entry::Wick w{d.m};
  std::optional<entry::LogonStart> logon;
  std::string logonAnswer;  // the command line's answer to the name prompt
};

}  // namespace wick_test
