/*
 * Runs the second line as a small state machine held in secondLineState: 0 is off, 1 asks for a
 * hang-up, 2 is armed. SecondLineControl arms or hangs up; SecondLineRing acts only in state 2,
 * answers the modem, waits for its connect reply and ends in ChatHandOver, or in NoConnect, which
 * arms the line again. Modem commands travel through the Line on the second channel, while ring
 * and carrier are read from the UART registers.
 */
#include "core/second_line.h"

#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/port_routines.h"

namespace core {

namespace {

constexpr std::string_view kSecondLineDevice = "COM2:1200,N,8,1";

platform::Line& OpenSecondLine(PortContext& port) {
  port.ports.Close(platform::kSecondLineChannel);
  return port.ports.Open(platform::kSecondLineChannel, kSecondLineDevice);
}

void ArmSecondLine(PortContext& port);

void ChatHandOver(PortContext& port, int savedLcr, int savedIer);

// The ring came to nothing: the first caller, told a call was coming in, hears
// so, and the line waits for the next ring.
void NoConnect(PortContext& port) {
  SendToCaller(port, "caller couldn't connect!");
  // Arming ends in SecondLineRing, which returns at once here because answeringSecondLine is still
  // set, so the two do not recurse.
  ArmSecondLine(port);
}

void ArmSecondLine(PortContext& port) {
  platform::Uart& uart = port.ports.uart();
  platform::UartAddresses regs = SecondLineRegisters(port);
  FillRegisterTable(port.state, 2, regs);
  port.ports.Close(platform::kSecondLineChannel);
  port.clock.Pause(1);
  platform::Line* line = &OpenSecondLine(port);
  SendModemCommand(*line, "ATZ");
  port.clock.Pause(1);
  // Without a carrier, both writes leave DTR and RTS down before the port is reopened; with one
  // they are skipped, so that they do not drop a connection.
  if (!(uart.In(regs.msr) & platform::kMsrCarrier)) {
    uart.Out(regs.mcr, 4);
    uart.Out(regs.mcr, 0);
  }
  port.ports.Close(platform::kSecondLineChannel);
  port.clock.Pause(1);
  line = &OpenSecondLine(port);
  port.messageLine.clear();
  SendModemCommand(*line, "ATZ");
  port.clock.Pause(1);
  SendModemCommand(*line, "ATM1Q1S2=255S10=30S0=0");
  // State 2 must be set first: SecondLineRing returns at once in any other, and a ring may already
  // be there.
  port.state.secondLineState = 2;
  SecondLineRing(port);
}

void ChatHandOver(PortContext& port, int savedLcr, int savedIer) {
  platform::Uart& uart = port.ports.uart();
  // Line control goes back first: while its latch bit is set, the interrupt enable address reaches
  // the divisor's high byte instead.
  uart.Out(port.state.uartLcr, savedLcr);
  uart.Out(port.state.uartIer, savedIer);
  platform::Line* line = port.ports.Channel(platform::kSecondLineChannel);
  if (line) line->Write("\n\r");
  for (std::string_view banner : {"[ THE LAMPLIT BULLETIN BOARD ]", "[ WICK - CB CHAT version 6.02 ]"}) {
    if (line) SendModemCommand(*line, banner);
    SendToCaller(port, banner);
  }
  if (port.handOver) port.handOver(kChatModule);
}

}  // namespace

void SecondLineControl(PortContext& port) {
  SessionState& s = port.state;
  if (s.secondLineState == 0) return;
  if (s.secondLineState == 1) {
    platform::Line* line = port.ports.Channel(platform::kSecondLineChannel);
    if (!line) line = &OpenSecondLine(port);
    SendModemCommand(*line, "ATZ");
    port.clock.Pause(1);
    SendModemCommand(*line, "ATH1M0");
    port.ports.Close(platform::kSecondLineChannel);
    s.secondLineState = 0;
    return;
  }
  ArmSecondLine(port);
}

void SecondLineRing(PortContext& port) {
  if (port.answeringSecondLine || port.state.secondLineState != 2) return;
  platform::Line* line = port.ports.Channel(platform::kSecondLineChannel);
  if (!line) return;
  platform::Uart& uart = port.ports.uart();
  platform::UartAddresses regs = SecondLineRegisters(port);
  if (!(uart.In(regs.msr) & platform::kMsrRing)) return;

  // SendLine looks at the ring again while we talk to the first caller; this
  // dialogue answers it once.
  port.answeringSecondLine = true;
  // Clears the flag on each way out, an exception included; left set, it would keep later rings
  // from being answered.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{port.answeringSecondLine};

  SendToCaller(port, "");
  SendToCaller(port, "Please wait a moment...call coming in...");
  WaitFor(port, line, kAnswerSeconds, [&] { return !(uart.In(regs.msr) & platform::kMsrRing); });
  port.clock.Pause(1);
  SendModemCommand(*line, "ATQ0X1V1A");
  double start = port.clock.Timer();
  std::string reply;
  for (;;) {
    // This can fall to zero or below, but WaitFor tests the carrier before the time, so a carrier
    // that is already up still gets its reply read.
    double left = kAnswerSeconds - SecondsSince(port.clock, start);
    if (!WaitFor(port, line, left, [&] { return (uart.In(regs.msr) & platform::kMsrCarrier) != 0; })) {
      return NoConnect(port);
    }
    port.clock.Pause(1);
    line->Read(reply);
    bool late = SecondsSince(port.clock, start) >= kAnswerSeconds;
    ConnectReply r = ReadConnect(reply, late);
    if (r.found) {
      // InStr counts from 1: in CONNECT 2400 the match is at 2, and 7 further on is the first
      // digit. Ten characters leave room for a suffix, as in 9600/ARQ, which the test for ARQ
      // below needs.
      reply = Mid(reply, InStr(1, reply, "ONNECT") + 7, 10);
      break;
    }
    if (late) return NoConnect(port);
  }
  port.state.lineSpeed() = static_cast<int32_t>(LeadingSpeed(reply));
  if (InStr(1, reply, "ARQ") > 0) port.messageLine = std::string(kErrorCorrectingNotice);
  std::string drained;
  line->Read(drained);
  int lcr = uart.In(port.state.uartLcr);
  int ier = uart.In(port.state.uartIer);
  uart.Out(port.state.uartLcr, lcr | platform::kLcrDivisorLatch);
  ChatHandOver(port, lcr, ier);
}

}  // namespace core
