// Ports: the four COM ports of this machine as the board sees them. Behind each port
// is the Line HOST.DEF names for it, made when the port is first used; in front of
// them the UART model and the BIOS port table. Channels 10 (the caller's line) and
// 11 (the second line) are COM devices opened by name, as BASIC opens them.
//
// Closing a channel keeps the line and its call: only DTR dropped hangs up.
//
// Across a hand-over: SaveLines writes the lines' descriptors and state (and the
// UART registers, the BIOS table and which port each channel is open on) into a
// text for the session block's extension, and leaves the descriptors open across
// the exec; RestoreLines in the next program takes them over from that text. A
// program started without the text (a restart) closes them at the exec.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/host_def.h"
#include "core/platform/line.h"
#include "core/platform/modem_line.h"
#include "core/platform/uart.h"

namespace platform {

class Clock;

inline constexpr int kCallerChannel = 10;
inline constexpr int kSecondLineChannel = 11;

class Ports {
 public:
  Ports(HostDef def, Clock& clock, ModemTimings modemTimings = {});
  ~Ports();
  Ports(const Ports&) = delete;
  Ports& operator=(const Ports&) = delete;

  const HostDef& hostDef() const { return def_; }
  Clock& clock() { return clock_; }
  BiosPortTable& bios() { return bios_; }
  Uart& uart() { return uart_; }

  // The line behind COM `com` (1..4), made on first use; nullptr when HOST.DEF puts
  // nothing behind it. core::BoardError when it cannot be made (address taken,
  // device missing).
  Line* PortLine(int com);
  // Puts `line` behind COM `com` in place of what HOST.DEF says (tests, front ends).
  void SetPortLine(int com, std::unique_ptr<Line> line);

  // OPEN "COM1:2400,N,8,1" AS #channel: the device name goes through the BIOS table
  // to a register set; the UART is set to the speed and DTR and RTS are raised.
  // core::BoardError 55 when the channel is open, 68 for a device that is not there.
  Line& Open(int channel, std::string_view deviceText);
  void Close(int channel);
  void CloseAll();
  // The line open as `channel`, nullptr when the channel is closed.
  Line* Channel(int channel);
  // The COM port (1..4) `channel` is open on, 0 when closed.
  int ChannelPort(int channel) const;

 private:
  friend std::string SaveLines(Ports& ports);
  friend void RestoreLines(Ports& ports, std::string_view saved);
  friend std::string SaveForRestart(Ports& ports);
  friend void AdoptRestartLines(Ports& ports);
  std::unique_ptr<Line> MakeLine(int com, const class StateReader* saved);

  HostDef def_;
  Clock& clock_;
  ModemTimings modemTimings_;
  BiosPortTable bios_;
  std::array<std::unique_ptr<Line>, 4> lines_;
  std::array<bool, 4> failed_{};
  Uart uart_;
  std::map<int, int> channels_;
};

std::string SaveLines(Ports& ports);
// Takes over what SaveLines wrote in the program before; throws std::runtime_error
// for a text that is not one.
void RestoreLines(Ports& ports, std::string_view saved);

// The argument that carries the lines across a fresh start ("--lines=" and the text).
inline constexpr std::string_view kRestartLinesArg = "--lines=";
// What crosses a fresh start, as that argument; empty when nothing does.
std::string SaveForRestart(Ports& ports);
// Removes the argument from argv (wherever it stands) and keeps its text for
// AdoptRestartLines.
void TakeRestartLines(int& argc, char** argv);
// Makes the lines the program before kept across its restart, at once, so that
// callers waiting on them are served from the start. Lines that cannot be made are
// left to be reported when their port is opened.
void AdoptRestartLines(Ports& ports);

}  // namespace platform
