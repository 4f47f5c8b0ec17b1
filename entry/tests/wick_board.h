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
#include "tests/support/modem_double.h"

namespace wick_test {

inline double At(int hour, int minute, double second = 0) { return hour * 3600.0 + minute * 60 + second; }

using testing_support::ModemDouble;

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
