// The board's line layer behind the console and supervision routines: the ports
// HOST.DEF puts behind COM1..COM4, the drive map, and the calls by which SendLine,
// GetKey, ModuleStart and the hand-over reach the serial port routines.
//
// Every call works on the board's ports when the line layer is attached; without
// them (a test of a module in process) it works on the module's own channel 10 and
// 11 where that means anything, and does nothing otherwise.
#pragma once

#include <string>
#include <vector>

#include "core/module.h"
#include "core/serial_port.h"

namespace platform {
class Ports;
}

namespace core {

// Installs the hooks into InstalledLineHooks(); every program of the board calls it
// before running (RunModule then reads HOST.DEF from the board directory).
void InstallBoardLines();
// Sets up `m`'s line layer at once (what RunModule does through the hook).
void AttachBoardLines(Module& m);

// What HOST.DEF said that could not be used (the defaults stand in its place), as
// the line layer found it when it was attached (ReportHostDefProblems in
// core/supervision.h logs them).
const std::vector<std::string>& HostDefProblems();

// The ports of this program; valid once the line layer is attached.
platform::Ports& BoardPorts();
bool HasBoardPorts();
// Forgets the ports (and the clock they run on): a test that builds a board in
// process starts and ends with this, so no test sees another's lines.
void DetachBoardLines();
// Drops DTR on the caller's line for 2 seconds and raises it again, through the
// modem control register when the board's ports are there (on the line itself in
// a test without them): how a call is hung up.
void PulseDtr(Module& m);
// The serial port routines' view of a module's call. `modem` is the entry
// program's modem block; other modules leave it empty.
PortContext MakePortContext(Module& m, ModemBlock modem = {});
// Points the module's channel 10 and 11 at what the ports have open.
void SyncChannels(Module& m);

// Programs the caller port's UART for `speed` (ModuleStart, the sysop's give-back);
// without the ports, the caller's line is set to the speed itself.
void SetCallerSpeed(Module& m, long speed);
// True when the armed second line rings.
bool SecondLineRinging(Module& m);
// Answers the second line's ring; does not come back when the second caller
// connects. Nothing without the ports.
void AnswerSecondLine(Module& m);
// Acts on secondLineState (arm or hang up the second line). Nothing without the
// ports.
void ControlSecondLine(Module& m);
// What the lines keep across a fresh start of the entry program, as an argument for
// it (empty: nothing).
std::string SaveLinesForRestart(Module& m);

}  // namespace core
