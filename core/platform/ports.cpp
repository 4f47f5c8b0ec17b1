/*
 * Connects numbered channels to COM ports 1..4, and each port to a line made on first use from its
 * HOST.DEF backend. Open finds the port through the BIOS address table, and the UART reaches the
 * same line through a callback, so both share one object. SaveLines and RestoreLines carry
 * registers, channels and lines to the next program. SaveForRestart carries only what the lines
 * keep across a restart, as one argument that TakeRestartLines must pull from argv before
 * AdoptRestartLines can use it.
 */
#include "core/platform/ports.h"

#include <cctype>
#include <cstring>

#include "core/base/board_error.h"
#include "core/platform/clock.h"
#include "core/platform/line_state.h"
#include "core/platform/serial_line.h"
#include "core/platform/stdio_line.h"

namespace platform {

Ports::Ports(HostDef def, Clock& clock, ModemTimings modemTimings)
    : def_(std::move(def)),
      clock_(clock),
      modemTimings_(modemTimings.RingScaled(def_.pauseScale)),
      uart_([this](int com) -> Line* {
        // Registers of a port whose line cannot be made read as an empty UART; the
        // failure is reported when the port is opened.
        if (lines_[com - 1] || failed_[com - 1]) return lines_[com - 1].get();
        try {
          return PortLine(com);
        } catch (const core::BoardError&) {
          // Remembered so that repeated register accesses do not try to make the line each time.
          // Open goes to PortLine directly, so it still tries again and reports the error.
          failed_[com - 1] = true;
          return nullptr;
        }
      }) {}

Ports::~Ports() = default;

std::unique_ptr<Line> Ports::MakeLine(int com, const StateReader* saved) {
  const PortBackend& backend = def_.ports[com - 1];
  switch (backend.kind) {
    case PortBackend::kModem:
      if (saved) return std::make_unique<ModemLine>(backend, clock_, *saved, modemTimings_);
      return std::make_unique<ModemLine>(backend, clock_, modemTimings_);
    case PortBackend::kSerial:
      if (saved) return std::make_unique<SerialLine>(backend, *saved);
      return std::make_unique<SerialLine>(backend);
    case PortBackend::kStdio:
      if (saved) return std::make_unique<StdioLine>(backend, *saved);
      return std::make_unique<StdioLine>(backend);
    case PortBackend::kNone:
      break;
  }
  return nullptr;
}

Line* Ports::PortLine(int com) {
  if (com < 1 || com > 4) return nullptr;
  if (!lines_[com - 1]) {
    // If MakeLine throws, the slot stays empty and the failure mark stays as it was, so a later
    // call makes a new attempt.
    lines_[com - 1] = MakeLine(com, nullptr);
    failed_[com - 1] = false;
  }
  return lines_[com - 1].get();
}

void Ports::SetPortLine(int com, std::unique_ptr<Line> line) {
  // The line held before is destroyed here, which ends any reference Open returned to it.
  lines_[com - 1] = std::move(line);
  failed_[com - 1] = false;
}

Line& Ports::Open(int channel, std::string_view deviceText) {
  if (channels_.count(channel)) throw core::BoardError(core::kFileAlreadyOpen, "channel already open");
  std::string text(deviceText);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t colon = text.find(':');
  std::string name = text.substr(0, colon);
  if (name.size() != 4 || name.compare(0, 3, "COM") != 0 || name[3] < '1' || name[3] > '4') {
    throw core::BoardError(core::kBadFileName, "not a COM device: " + std::string(deviceText));
  }
  // The digit picks a slot in the BIOS table, and the address in that slot decides the port. If
  // the table's first two addresses are swapped, "COM1" opens the line of port 2.
  int com = ComForAddress(bios_.base[name[3] - '1']);
  Line* line = com ? PortLine(com) : nullptr;
  if (!line) throw core::BoardError(core::kDeviceUnavailable, name + " has no line on this machine");
  long speed = 0;
  for (size_t i = colon == std::string::npos ? text.size() : colon + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    speed = speed * 10 + (text[i] - '0');
    // Stops a long run of digits before it can overflow; the value is already beyond the range
    // accepted below.
    if (speed > 1000000) break;
  }
  Uart::Registers& regs = uart_.registers(com);
  // A speed that is absent or out of range leaves the divisor and the line's speed unchanged. For
  // "COM1:2400" the divisor becomes 115200 / 2400 = 48.
  if (speed >= 50 && speed <= 115200) {
    regs.divisor = static_cast<int>(115200 / speed);
    line->SetSpeed(speed);
  }
  regs.lcr &= ~kLcrDivisorLatch;
  regs.mcr |= kMcrDtr | kMcrRts;
  line->SetDtr(true);
  line->SetRts(true);
  channels_[channel] = com;
  return *line;
}

// Only the channel is forgotten: the line stays in its slot with DTR as it was, so closing a
// channel does not itself hang up.
void Ports::Close(int channel) { channels_.erase(channel); }

void Ports::CloseAll() { channels_.clear(); }

Line* Ports::Channel(int channel) {
  auto it = channels_.find(channel);
  return it == channels_.end() ? nullptr : lines_[it->second - 1].get();
}

int Ports::ChannelPort(int channel) const {
  auto it = channels_.find(channel);
  return it == channels_.end() ? 0 : it->second;
}

std::string SaveLines(Ports& ports) {
  StateWriter w;
  for (int i = 0; i < 4; ++i) w.Add("bios" + std::to_string(i), static_cast<long long>(ports.bios_.base[i]));
  for (const auto& [channel, com] : ports.channels_) w.Add("channel" + std::to_string(channel), com);
  for (int com = 1; com <= 4; ++com) {
    std::string p = "com" + std::to_string(com) + ".";
    const Uart::Registers& r = ports.uart_.registers(com);
    w.Add(p + "divisor", r.divisor);
    w.Add(p + "lcr", r.lcr);
    w.Add(p + "ier", r.ier);
    w.Add(p + "mcr", r.mcr);
    w.Add(p + "scratch", r.scratch);
    // Only lines HOST.DEF describes can be made again in the next program.
    Line* line = ports.lines_[com - 1].get();
    if (line && ports.def_.ports[com - 1].kind != PortBackend::kNone) {
      w.Add(p + "kind", static_cast<int>(ports.def_.ports[com - 1].kind));
      // The line's whole state is nested as one text value, which RestoreLines opens with a second
      // StateReader.
      w.Add(p + "line", line->SaveState());
    }
  }
  return w.text();
}

void RestoreLines(Ports& ports, std::string_view saved) {
  StateReader in(saved);
  for (int i = 0; i < 4; ++i) {
    ports.bios_.base[i] = static_cast<uint16_t>(in.Number("bios" + std::to_string(i), ports.bios_.base[i]));
  }
  ports.channels_.clear();
  // Only these two channels are looked up, so any other channel SaveLines wrote is not open after
  // the restore.
  for (int channel : {kCallerChannel, kSecondLineChannel}) {
    long long com = in.Number("channel" + std::to_string(channel), 0);
    if (com >= 1 && com <= 4) ports.channels_[channel] = static_cast<int>(com);
  }
  for (int com = 1; com <= 4; ++com) {
    std::string p = "com" + std::to_string(com) + ".";
    Uart::Registers& r = ports.uart_.registers(com);
    r.divisor = static_cast<int>(in.Number(p + "divisor", r.divisor));
    r.lcr = static_cast<int>(in.Number(p + "lcr", r.lcr));
    r.ier = static_cast<int>(in.Number(p + "ier", r.ier));
    r.mcr = static_cast<int>(in.Number(p + "mcr", r.mcr));
    r.scratch = static_cast<int>(in.Number(p + "scratch", r.scratch));
    // A line is taken over only by the same kind of backend it was saved from.
    if (in.Has(p + "line") && in.Number(p + "kind") == static_cast<int>(ports.def_.ports[com - 1].kind)) {
      StateReader lineState(in.Text(p + "line"));
      ports.lines_[com - 1] = ports.MakeLine(com, &lineState);
    }
  }
  // Runs after the lines are made, because only then is it known which ports have one. A channel
  // whose port has no line is dropped, so opening it again is possible.
  for (auto it = ports.channels_.begin(); it != ports.channels_.end();) {
    it = ports.lines_[it->second - 1] ? std::next(it) : ports.channels_.erase(it);
  }
}

namespace {

std::string& RestartLinesText() {
  static std::string text;
  return text;
}

}  // namespace

std::string SaveForRestart(Ports& ports) {
  StateWriter w;
  bool any = false;
  for (int com = 1; com <= 4; ++com) {
    Line* line = ports.lines_[com - 1].get();
    if (!line || ports.def_.ports[com - 1].kind == PortBackend::kNone) continue;
    std::string kept = line->SaveForRestart();
    // A line with nothing to keep adds no entry; when no line has any, the result is empty and no
    // argument is needed.
    if (kept.empty()) continue;
    w.Add("com" + std::to_string(com) + ".kind", static_cast<int>(ports.def_.ports[com - 1].kind));
    w.Add("com" + std::to_string(com) + ".line", kept);
    any = true;
  }
  return any ? std::string(kRestartLinesArg) + w.text() : std::string();
}

void TakeRestartLines(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kRestartLinesArg.data(), kRestartLinesArg.size()) != 0) continue;
    RestartLinesText() = argv[i] + kRestartLinesArg.size();
    // Closes the gap so that later argument parsing does not see this entry. With argc 3 and the
    // match at 1, argv[2] moves to 1, argc becomes 2 and argv[2] becomes null.
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    argv[--argc] = nullptr;
    return;
  }
}

void AdoptRestartLines(Ports& ports) {
  // Taking the text out and clearing it means the saved descriptors are adopted once; a second
  // call finds nothing.
  std::string text = std::move(RestartLinesText());
  RestartLinesText().clear();
  if (text.empty()) return;
  try {
    StateReader in(text);
    for (int com = 1; com <= 4; ++com) {
      std::string p = "com" + std::to_string(com) + ".";
      if (!in.Has(p + "line") || ports.lines_[com - 1]) continue;
      if (in.Number(p + "kind") != static_cast<int>(ports.def_.ports[com - 1].kind)) continue;
      try {
        StateReader lineState(in.Text(p + "line"));
        ports.lines_[com - 1] = ports.MakeLine(com, &lineState);
      } catch (const core::BoardError&) {
        // Caught for each port, so one line that cannot be made does not keep the others from
        // being adopted.
        ports.failed_[com - 1] = true;
      }
    }
  } catch (const std::runtime_error&) {
    // Not the text a board program writes: the ports start as on a first start.
  }
}

}  // namespace platform
