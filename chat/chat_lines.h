// The chat's own view of the two lines: line 1 is the main caller's (channel 10),
// line 2 the second caller's (channel 11). The console routines serve the line that
// portNumber selects, so the second caller's logon runs through them on line 2.
#pragma once

#include <string>
#include <string_view>

#include "core/module.h"

namespace platform {
class Line;
}

namespace chat {

struct ChatLines {
  explicit ChatLines(core::Module& m);

  core::Module& m;
  platform::Line* line1 = nullptr;  // the main caller's line
  platform::Line* line2 = nullptr;  // the second line
  bool mainRemote = false;          // baudRate above 0 when the chat began
  core::TypeAhead line1Ahead;       // line 1's keys put aside while line 2 is served
  core::TypeAhead line2Ahead;       // line 2's keys not yet taken
  int served = 1;                   // the line the console routines serve

  // The console routines now serve line `n` (1 or 2).
  void Serve(int n);
  bool line2Connected() const { return line2 && m.s.lineSpeed() > 0; }
  // Bytes to one line (nothing to a line that is not there).
  void ToLine1(std::string_view bytes);
  void ToLine2(std::string_view bytes);
  // One byte typed on line 1 or line 2, or "" when none is waiting.
  std::string KeyFromLine1();
  std::string KeyFromLine2();
  // Sleeps until one of the lines or the local keyboard may have a key, or `seconds` pass.
  void WaitForAnyone(double seconds);
  // The register tables of lines 1 and 2, from the ports this program has open.
  void FillUartTable();
  // The UART of line `n` set to divisor 6 (19200 bit/s), its other settings kept.
  void SetDivisor6(int n);
  // The second caller is hung up (DTR dropped, the modem reset and off-hook) and
  // the line closed and disarmed; the main caller's line is served again.
  void HangUpLine2();
};

}  // namespace chat
