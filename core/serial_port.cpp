/*
 * Drives the caller's modem from hang-up to a working connection and holds the waiting and
 * register helpers the second line shares. Modem commands are written to the Line on the caller
 * channel, while ring, carrier and speed go through the UART registers whose addresses
 * ChooseUartRegisters puts in the session state, so it has to run before them. A call moves from
 * AnswerRing, which stores the speed the modem reports in baudRate, to ApplyConnectSpeed, which
 * settles the speed and programs the divisor.
 */
#include "core/serial_port.h"

#include <algorithm>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/port_routines.h"

namespace core {

double SecondsSince(platform::Clock& clock, double start) { return SecondsBetween(start, clock.Timer()); }

bool WaitFor(PortContext& port, platform::Line* line, double seconds, const std::function<bool()>& ready) {
  double start = port.clock.Timer();
  // The count ends the wait even if the clock stands still. Short slices, at most 1 second on the
  // line and 0.1 on the clock, let ready be asked again soon.
  for (int guard = 0; guard < 1000000; ++guard) {
    if (ready()) return true;
    double left = seconds - SecondsSince(port.clock, start);
    if (left <= 0) return false;
    if (line && line->Available() == 0) {
      line->Wait(std::min(left, 1.0));
    } else {
      port.clock.IdlePoll(std::min(left, 0.1));
    }
  }
  return false;
}

namespace {

platform::Line& CallerLine(PortContext& port) {
  platform::Line* line = port.ports.Channel(platform::kCallerChannel);
  if (!line) throw BoardError(kBadFileNumber, "the caller's port is not open");
  return *line;
}

}  // namespace

platform::UartAddresses SecondLineRegisters(PortContext& port) {
  return platform::AddressesAt(static_cast<int16_t>(port.ports.bios().base[1]));
}

// Rows of the table are registers and columns are lines: 1 for the caller's, 2 for the second.
void FillRegisterTable(SessionState& state, int line, const platform::UartAddresses& a) {
  state.uartTable[0][line] = a.data;
  state.uartTable[1][line] = a.ier;
  state.uartTable[2][line] = a.lcr;
  state.uartTable[3][line] = a.mcr;
  state.uartTable[4][line] = a.lsr;
  state.uartTable[5][line] = a.msr;
}

namespace {

void Show(PortContext& port, std::string_view text) {
  if (port.showLocal) port.showLocal(text);
}

}  // namespace

void SendToCaller(PortContext& port, std::string_view text) {
  if (port.sendLine) port.sendLine(text);
}

namespace {

void SetDtr(PortContext& port, int16_t mcr, bool on) {
  platform::Uart& uart = port.ports.uart();
  int v = uart.In(mcr);
  uart.Out(mcr, on ? v | platform::kMcrDtr : v & ~platform::kMcrDtr);
}

}  // namespace

long LeadingSpeed(std::string_view text) {
  long long n = ValInt(text);
  return n == 0 ? 300 : static_cast<long>(std::clamp<long long>(n, -1000000000, 1000000000));
}

namespace {

int16_t ToBaudRate(long speed) {
  // The result has 16 bits: 19200 fits, while 38400 raises the overflow error instead of wrapping
  // to a negative speed.
  if (speed > 32767 || speed < -32768) throw BoardError(kOverflow, "connect speed " + std::to_string(speed));
  return static_cast<int16_t>(speed);
}

}  // namespace

void ChooseUartRegisters(PortContext& port) {
  // A port name without COM1 to COM4 leaves the caller's addresses as they were; the second line's
  // column is filled either way.
  if (auto a = platform::AddressesForPortName(port.modem.portName)) {
    SessionState& s = port.state;
    s.uartData = a->data;
    s.uartIer = a->ier;
    s.uartLcr = a->lcr;
    s.uartMcr = a->mcr;
    s.uartLsr = a->lsr;
    s.uartMsr = a->msr;
    FillRegisterTable(s, 1, *a);
  }
  FillRegisterTable(port.state, 2, SecondLineRegisters(port));
}

void PatchBiosPortTable(PortContext& port) {
  platform::PatchBiosPortTable(port.ports.bios(), port.state.portNumber());
}

platform::Line& OpenCallerPort(PortContext& port) {
  port.ports.CloseAll();
  const ModemBlock& m = port.modem;
  // The three parts are joined as they stand, so the punctuation between them must already be in
  // the modem block.
  return port.ports.Open(platform::kCallerChannel, m.portName + m.portSpeed + m.portOptions);
}

bool SetUartSpeed(PortContext& port, long speed) {
  auto divisor = platform::DivisorFor(speed);
  if (!divisor) return false;
  platform::Uart& uart = port.ports.uart();
  const SessionState& s = port.state;
  int lcr = uart.In(s.uartLcr);
  int ier = uart.In(s.uartIer);
  uart.Out(s.uartIer, 0);
  // With the latch up, the data and interrupt enable addresses take the divisor's bytes; for 300
  // these are 128 and 1. Dropping the latch hands the speed to the line, and only then can the
  // interrupt enable byte be put back.
  uart.Out(s.uartLcr, lcr | platform::kLcrDivisorLatch);
  uart.Out(s.uartData, divisor->low);
  uart.Out(s.uartIer, divisor->high);
  uart.Out(s.uartLcr, lcr & ~platform::kLcrDivisorLatch);
  uart.Out(s.uartIer, ier);
  return true;
}

void HangUp(PortContext& port) {
  const ModemBlock& m = port.modem;
  bool view = port.state.viewCallerSwitch() > 0;
  if (view) Show(port, "hanging up the phone... ESC key terminates setup");
  platform::Line& line = OpenCallerPort(port);
  port.clock.Pause(m.pauseSeconds1);
  SetDtr(port, port.state.uartMcr, false);
  port.clock.Pause(m.pauseSeconds1);
  SetDtr(port, port.state.uartMcr, true);
  port.clock.Pause(m.pauseSeconds1);
  SendModemCommand(line, m.hangupCommand1);
  port.clock.Pause(m.pauseSeconds1);
  SendModemCommand(line, m.hangupCommand2);
  port.clock.Pause(m.pauseSeconds1);
  if (view) Show(port, "setting up modem to answer");
}

void DropLine(PortContext& port) {
  SetDtr(port, port.state.uartMcr, false);
  port.clock.Pause(kDtrDropSeconds);
  SetDtr(port, port.state.uartMcr, true);
}

// Acts on the line directly, past the registers, so the modem control value held in Uart does not
// change. DTR ends up raised, as with the other overload.
void DropLine(platform::Line& line, platform::Clock& clock) {
  line.SetDtr(false);
  clock.Pause(kDtrDropSeconds);
  line.SetDtr(true);
}

void ModemInit(PortContext& port) {
  const ModemBlock& m = port.modem;
  // With a carrier up these writes are skipped, so DTR and RTS stay as they are; otherwise both go
  // down, as neither 4 nor 0 has their bits.
  if (!CarrierPresent(port)) {
    port.ports.uart().Out(port.state.uartMcr, 4);
    port.ports.uart().Out(port.state.uartMcr, 0);
  }
  platform::Line& line = OpenCallerPort(port);
  port.clock.Pause(m.pauseSeconds1);
  SendModemCommand(line, m.initCommand1, "\r\n");
  port.clock.Pause(m.pauseSeconds2);
  SendModemCommand(line, m.initCommand2, "\r\n");
  port.clock.Pause(m.pauseSeconds3);
  SendModemCommand(line, m.initCommand3, "\r\n");
  port.clock.Pause(m.pauseSeconds3);
  SendModemCommand(line, m.initCommand4, "\r\n");
  port.clock.Pause(m.pauseSeconds3);
}

ConnectReply ReadConnect(std::string_view reply, bool complete) {
  ConnectReply r;
  // Searching without the first letter still finds the reply if that letter was lost or garbled.
  size_t at = InStr(1, reply, "ONNECT");
  if (at == 0) return r;
  std::string rest = Mid(reply, at + 6);
  // A modem sends its connect line in one piece, but it may reach us in two; the
  // speed is only read once the line has ended.
  if (!complete && rest.find_first_of("\r\n") == std::string::npos) return r;
  r.found = true;
  r.speed = LeadingSpeed(Mid(reply, at + 7, 10));
  r.errorCorrecting = InStr(1, reply, "ARQ") > 0;
  return r;
}

long ConnectSpeed(const ModemBlock& modem, long connectSpeed) {
  if (modem.lockedSpeedFlag == "1") return static_cast<long>(ValInt(modem.portSpeed));
  return connectSpeed;
}

bool AnswerRing(PortContext& port) {
  platform::Line& line = CallerLine(port);
  WaitFor(port, &line, kAnswerSeconds, [&] { return !RingPresent(port); });
  port.clock.Pause(1);
  SendModemCommand(line, port.modem.answerCommand, "\r\n");
  double start = port.clock.Timer();
  port.modemReply.clear();
  for (;;) {
    double left = kAnswerSeconds - SecondsSince(port.clock, start);
    if (!WaitFor(port, &line, left, [&] { return CarrierPresent(port); })) return false;
    port.clock.Pause(1);
    line.Read(port.modemReply);
    // Measured after the read, so the last pass accepts a reply with no line end instead of
    // waiting for more.
    bool late = SecondsSince(port.clock, start) >= kAnswerSeconds;
    ConnectReply r = ReadConnect(port.modemReply, late);
    if (r.found) {
      port.state.baudRate() = ToBaudRate(r.speed);
      if (port.clearLocal) port.clearLocal();
      return true;
    }
    if (late) return false;
  }
}

bool ApplyConnectSpeed(PortContext& port) {
  port.state.baudRate() = ToBaudRate(ConnectSpeed(port.modem, port.state.baudRate()));
  // False means the speed is not in the divisor table, such as 14400; baudRate has changed by then
  // but the UART registers have not.
  return SetUartSpeed(port, port.state.baudRate());
}

// uartMsr must hold a COM port's address: In gives 0xFF for an address outside the four ports,
// which would count as a carrier.
bool CarrierPresent(PortContext& port) {
  return port.ports.uart().In(port.state.uartMsr) & platform::kMsrCarrier;
}

bool RingPresent(PortContext& port) {
  return port.ports.uart().In(port.state.uartMsr) & platform::kMsrRing;
}

void SendModemCommand(platform::Line& line, std::string_view command, std::string_view ending) {
  std::string text(command);
  text += ending;
  line.Write(text);
}

}  // namespace core
