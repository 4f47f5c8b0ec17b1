// The board's serial port and modem routines: choosing and programming the caller's
// UART, hanging up, initialising and answering the modem, reading its connect reply
// and the carrier test.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/module_files.h"
#include "core/platform/ports.h"
#include "core/session_state.h"

namespace platform {
class Clock;
}  // namespace platform

namespace core {

// The modem block of SYSTEM.DEF, as the entry program keeps it.
struct ModemBlock {
  std::string portName;         // "COM1:"
  std::string portSpeed;        // "2400"
  std::string lockedSpeedFlag;  // "1": the UART stays at portSpeed
  std::string portOptions;      // ",N,8,1"
  std::string hangupCommand1, hangupCommand2;
  double pauseSeconds1 = 0, pauseSeconds2 = 0, pauseSeconds3 = 0;
  std::string initCommand1, initCommand2, initCommand3, initCommand4;
  std::string answerCommand, sleepCommand, busyCommand;
};

inline constexpr std::string_view kErrorCorrectingNotice = " (error correcting modem detected)";

// What the port routines work on. The module's runner fills in the hooks to the
// console and the hand-over.
struct PortContext {
  PortContext(SessionState& s, platform::Ports& p, platform::Clock& c) : state(s), ports(p), clock(c) {}

  SessionState& state;
  platform::Ports& ports;
  platform::Clock& clock;
  ModemBlock modem;  // the entry program's; other modules leave it empty

  // Shows a line on the sysop's screen (the entry program's status texts).
  std::function<void(std::string_view)> showLocal;
  // Clears the sysop's screen.
  std::function<void()> clearLocal;
  // Sends a line to the first caller through SendLine.
  std::function<void(std::string_view)> sendLine;
  // Hands the call to a module file; does not return (it throws or execs).
  std::function<void(std::string_view module)> handOver;

  std::string modemReply;   // what the caller's modem said since the answer
  std::string messageLine;  // the second line's notice for the first caller
  bool answeringSecondLine = false;
};

// The register set named by `portName` into the session block (and the register
// tables for line 1, and for line 2 the set the device COM2 reaches).
void ChooseUartRegisters(PortContext& port);
// Line `line`'s register addresses into the session block's register tables (the
// view of the CB chat and the awareness quiz).
void FillRegisterTable(SessionState& state, int line, const platform::UartAddresses& a);
// The entry program's BIOS table patch for `portNumber`.
void PatchBiosPortTable(PortContext& port);

// Opens portName + portSpeed + portOptions as channel 10, after closing the
// channels.
platform::Line& OpenCallerPort(PortContext& port);
// Programs the caller's UART divisor for `speed`; false (and nothing changed) for a
// speed outside the divisor table.
bool SetUartSpeed(PortContext& port, long speed);
// Drops DTR for a while and resets the modem (steps before the sysop's key).
void HangUp(PortContext& port);
// How long DTR stays down to end a call.
inline constexpr double kDtrDropSeconds = 2;
// Drops DTR for kDtrDropSeconds and raises it again: how modules end a call.
void DropLine(PortContext& port);
// The same on a line the board holds without its UART model (a line of a test, of a
// front end).
void DropLine(platform::Line& line, platform::Clock& clock);
// Resets the modem when no carrier is there, opens the port, sends the four
// initialisation commands with their pauses.
void ModemInit(PortContext& port);
// The phone rings: answers, waits up to 30 seconds for carrier and the connect
// reply, sets baudRate. False when no call came through (back to the set-up).
bool AnswerRing(PortContext& port);
// Applies lockedSpeedFlag to baudRate and programs the UART; false for a speed
// outside the divisor table.
bool ApplyConnectSpeed(PortContext& port);

struct ConnectReply {
  bool found = false;           // "ONNECT" and the end of its line are there
  long speed = 0;               // the number after "CONNECT ", 300 when there is none
  bool errorCorrecting = false; // the reply holds "ARQ"
};
// Reads a modem's connect reply. `complete` says no more of it will come (the
// deadline passed), so a connect line without its line end counts.
ConnectReply ReadConnect(std::string_view reply, bool complete = false);
// The speed the UART runs at after a connect at `connectSpeed`.
long ConnectSpeed(const ModemBlock& modem, long connectSpeed);

// Carrier detect and ring indicator in the caller port's status register.
bool CarrierPresent(PortContext& port);
bool RingPresent(PortContext& port);
// Sends `command` and a line feed and carriage return (or `ending`) to `line`.
void SendModemCommand(platform::Line& line, std::string_view command, std::string_view ending = "\n\r");

// The second line's routines (SecondLineControl, SecondLineRing) are in
// core/second_line.h.

}  // namespace core
