// Exec'd by the line hand-over tests.
//   line_handover_child PORT STATE: takes over the lines from STATE, then sends the
//     caller "got:" and every byte it had typed ahead and types now, up to a carriage
//     return, and exits.
//   line_handover_child restart PORT1 PORT2 --lines=...: a fresh start that takes the
//     modems' listeners back, answers the caller waiting on each port (COM1 as the
//     caller's line, COM2 as the second line) with "answered COMn", and exits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/platform/clock.h"
#include "core/platform/ports.h"

namespace {

bool Answer(platform::Line& line, const char* name) {
  std::string reply;
  line.Write("ATE0\r");
  for (int i = 0; i < 100 && !line.Ring(); ++i) line.Wait(0.05);
  line.Write("ATA\r");
  for (int i = 0; i < 100 && reply.find("CONNECT") == std::string::npos; ++i) {
    line.Wait(0.05);
    line.Read(reply);
  }
  if (!line.Carrier()) return false;
  line.Write(std::string("answered ") + name + "\r\n");
  return line.Flush(2);
}

int Restarted(int argc, char** argv) {
  platform::TakeRestartLines(argc, argv);
  if (argc != 4) return 2;
  platform::HostDef def;
  for (int com : {0, 1}) {
    def.ports[com].kind = platform::PortBackend::kModem;
    def.ports[com].host = "127.0.0.1";
    def.ports[com].port = std::atoi(argv[2 + com]);
    def.ports[com].raw = true;
  }
  platform::RealClock clock;
  platform::Ports ports(def, clock);
  platform::AdoptRestartLines(ports);
  if (!Answer(ports.Open(platform::kCallerChannel, "COM1:2400,N,8,1"), "COM1")) return 4;
  if (!Answer(ports.Open(platform::kSecondLineChannel, "COM2:1200,N,8,1"), "COM2")) return 5;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "restart") return Restarted(argc, argv);
  if (argc != 3) return 2;
  platform::HostDef def;
  def.ports[0].kind = platform::PortBackend::kModem;
  def.ports[0].host = "127.0.0.1";
  def.ports[0].port = std::atoi(argv[1]);
  platform::RealClock clock;
  platform::Ports ports(def, clock);
  platform::RestoreLines(ports, argv[2]);
  platform::Line* line = ports.Channel(platform::kCallerChannel);
  if (!line || !line->Carrier()) return 3;
  std::string keys;
  for (int i = 0; i < 100 && keys.find('\r') == std::string::npos; ++i) {
    line->Wait(0.1);
    line->Read(keys);
  }
  line->Write("got:" + keys);
  return 0;
}
