// SYSTEM.DEF, the board's configuration, and WICK's command line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/session_state.h"

namespace platform {
class DosFiles;
}

namespace entry {

// The entry program's own part of SYSTEM.DEF: the local cursor and the 18 lines of
// the modem block.
struct SystemDef {
  int cursorVisible = 1;
  int cursorStartLine = 6;
  int cursorStopLine = 7;
  std::array<std::string, 19> modemLine{};  // lines 1..18; element 0 unused

  const std::string& portName() const { return modemLine[1]; }
  const std::string& portSpeed() const { return modemLine[2]; }
  const std::string& lockedSpeedFlag() const { return modemLine[3]; }
  const std::string& portOptions() const { return modemLine[4]; }
  const std::string& hangupCommand1() const { return modemLine[5]; }
  const std::string& hangupCommand2() const { return modemLine[6]; }
  double pauseSeconds1() const;
  const std::string& initCommand1() const { return modemLine[8]; }
  const std::string& answerCommand() const { return modemLine[10]; }
  const std::string& initCommand4() const { return modemLine[11]; }
  const std::string& sleepCommand() const { return modemLine[12]; }
  const std::string& busyCommand() const { return modemLine[13]; }
  const std::string& initCommand2() const { return modemLine[14]; }
  const std::string& initCommand3() const { return modemLine[15]; }
  double pauseSeconds3() const;
  double pauseSeconds2() const;
  // The device opened for the caller: "COM1:" + "2400" + ",N,8,1".
  std::string DeviceName() const { return portName() + portSpeed() + portOptions(); }
};

// How far a read of SYSTEM.DEF got.
enum class SystemDefRead { kComplete, kMissing, kCutShort };

// Reads SYSTEM.DEF into the SYSTEM.DEF slots of `state` and into `def`, item by
// item: numbers as numbers, the text lines whole with their commas and quotes.
// What a short file does not hold stays empty and zero.
SystemDefRead ReadSystemDef(const platform::DosFiles& files, core::SessionState& state,
                            SystemDef& def);

// The first user of a board is its sysop: SYSTEM.DEF's sysop lines (4 and 5, the
// first and last name) are made to name them, and the session's copy with them, so
// that mail to the sysop, the chat and the name check all mean the same person.
// The rest of the file is kept line for line. False when the file already names
// them or there is no SYSTEM.DEF to change.
bool NameTheSysop(const platform::DosFiles& files, core::SessionState& state, std::string_view first,
                  std::string_view last);

// PORT BAUD EVENTTIME LOGON, split at single blanks.
struct CommandLine {
  int port = 0;
  int baud = 0;
  int eventMinute = 0;
  std::string eventText;  // EVENTTIME as given
  std::string logon;      // the name prompt's answer; empty when none was given
};

// The usage text for a command line that cannot be split.
inline constexpr std::string_view kCommandLineUsage =
    "Error on WICK command line, should be 'WICK_PORT_BAUD_EVENTTIME_USERNAME(or Fn Ln,#;Pw)'";

// Splits a command line. nullopt for an empty one; throws std::invalid_argument for
// one with fewer than three fields.
std::optional<CommandLine> ParseCommandLine(std::string_view line);

// "Parameters (4.1.2.3) - User JOHN DOE, Port 2 at 2400 baud, 1380 next event"
std::string ParameterDisplay(const CommandLine& c);

}  // namespace entry
