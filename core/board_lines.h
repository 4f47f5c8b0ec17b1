// The board's line layer behind the console and supervision routines: the ports
// HOST.DEF puts behind COM1..COM4, the drive map, and the hooks that let SendLine,
// GetKey, ModuleStart and the hand-over reach the serial port routines.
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
// the line layer found it when it was attached.
const std::vector<std::string>& HostDefProblems();
// Shows those problems on the sysop's local screen and appends them to the error
// log: the entry program does so at its start.
void ReportHostDefProblems(Module& m);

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

}  // namespace core
