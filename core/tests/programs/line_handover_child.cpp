// Exec'd by the line hand-over test: line_handover_child PORT STATE. Takes over the
// lines from STATE, then sends the caller "got:" and every byte it had typed ahead
// and types now, up to a carriage return, and exits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/platform/clock.h"
#include "core/platform/ports.h"

int main(int argc, char** argv) {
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
