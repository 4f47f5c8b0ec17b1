/*
 * Owns the one set of ports this process uses and connects a module's caller and second-line
 * channels to it. InstallBoardLines registers the hooks, and the attach hook then reads the host
 * definition, builds the ports and points the module at them. Later calls wrap the ports in a
 * short-lived PortContext, hand it to the serial port routines, and mostly finish with
 * SyncChannels, since the module holds plain pointers to lines the ports own.
 */
#include "core/board_lines.h"

#include <memory>
#include <stdexcept>

#include "core/console.h"
#include "core/second_line.h"
#include "core/platform/node.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/host_def.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/platform/ports.h"

namespace core {
namespace {

// Empty until AttachBoardLines fills it and again after DetachBoardLines; modules in the same
// process share it.
std::unique_ptr<platform::Ports>& PortsSlot() {
  static std::unique_ptr<platform::Ports> ports;
  return ports;
}

std::vector<std::string>& ProblemsSlot() {
  static std::vector<std::string> problems;
  return problems;
}

}  // namespace

const std::vector<std::string>& HostDefProblems() { return ProblemsSlot(); }

// Throws before attachment, so callers that can run without ports ask HasBoardPorts first.
platform::Ports& BoardPorts() {
  if (!PortsSlot()) throw std::logic_error("the line layer is not attached");
  return *PortsSlot();
}

bool HasBoardPorts() { return PortsSlot() != nullptr; }

void DetachBoardLines() { PortsSlot().reset(); }

void PulseDtr(Module& m) {
  if (HasBoardPorts()) {
    PortContext pc = MakePortContext(m);
    DropLine(pc);
    return;
  }
  if (m.callerLine) DropLine(*m.callerLine, m.clock);
}

void SyncChannels(Module& m) {
  platform::Ports& ports = BoardPorts();
  m.callerLine = ports.Channel(platform::kCallerChannel);
  m.secondLine = ports.Channel(platform::kSecondLineChannel);
}

// The callbacks hold `m` by reference, so the context must not outlive the module.
PortContext MakePortContext(Module& m, ModemBlock modem) {
  PortContext pc(m.s, BoardPorts(), m.clock);
  pc.modem = std::move(modem);
  pc.showLocal = [&m](std::string_view text) { m.console.PrintLine(text); };
  pc.clearLocal = [&m] { m.console.Cls(); };
  // The second line's answer tells the first caller through SendLine: the one way
  // from supervision back into the send path (the ring check waits meanwhile).
  pc.sendLine = [&m](std::string_view text) { Send(m, text); };
  pc.handOver = [&m](std::string_view module) { HandOver(m, module); };
  return pc;
}

void AttachBoardLines(Module& m) {
  platform::HostDef def = platform::LoadHostDef(m.files);
  if (platform::NodeNumber() > 0) {
    // A node's caller line is its modem on the manager's hand-off socket; the CB
    // chat's second line stays with node 1.
    platform::PortBackend node;
    node.kind = platform::PortBackend::kModem;
    node.nodeSocket = platform::kNodeSocketFd;
    // Must be copied before ports[0] is replaced below; it is the only setting of that port a node
    // keeps from the host definition.
    node.connectText = def.ports[0].connectText;
    def.ports[0] = node;
    if (platform::NodeNumber() > 1) def.ports[1] = {};
  }
  ProblemsSlot() = def.problems;
  m.clock.ScalePauses(def.pauseScale);
  for (const auto& [letter, dir] : def.drives) m.files.MapDrive(letter, dir);
  // Problems, pause scale and drives are applied on every attach, but existing ports are kept, so
  // a second attach neither rebuilds them nor adopts the restart lines again.
  if (!PortsSlot()) {
    PortsSlot() = std::make_unique<platform::Ports>(def, m.clock);
    platform::AdoptRestartLines(*PortsSlot());
  }
  SyncChannels(m);
}

void SetCallerSpeed(Module& m, long speed) {
  if (!HasBoardPorts()) {
    if (m.callerLine) m.callerLine->SetSpeed(speed);
    return;
  }
  PortContext pc = MakePortContext(m);
  SetUartSpeed(pc, speed);
  SyncChannels(m);
}

bool SecondLineRinging(Module& m) {
  // Refreshes the pointers first, so the ring is looked for on the line the ports have open now.
  if (HasBoardPorts()) SyncChannels(m);
  return m.s.secondLineState == 2 && m.secondLine && m.secondLine->Ring();
}

void AnswerSecondLine(Module& m) {
  if (!HasBoardPorts()) return;
  PortContext pc = MakePortContext(m);
  SecondLineRing(pc);
  // Reached only when the answer comes back without handing the second caller over.
  SyncChannels(m);
}

void ControlSecondLine(Module& m) {
  if (!HasBoardPorts()) return;
  PortContext pc = MakePortContext(m);
  SecondLineControl(pc);
  SyncChannels(m);
}

std::string SaveLinesForRestart(Module&) {
  return HasBoardPorts() ? platform::SaveForRestart(BoardPorts()) : std::string();
}

void InstallBoardLines() {
  LineHooks& hooks = InstalledLineHooks();
  hooks.attach = AttachBoardLines;
  // Goes straight to BoardPorts, so it throws unless the ports are attached.
  hooks.saveLines = [](Module&) { return platform::SaveLines(BoardPorts()); };
  hooks.restoreLines = [](Module& m, std::string_view saved) {
    platform::RestoreLines(BoardPorts(), saved);
    // Lets the module's pointers follow whatever the restore left open.
    SyncChannels(m);
  };
}

}  // namespace core
