#include "chat/chat_lines.h"

#include <algorithm>

#include "core/board_lines.h"
#include "core/console.h"
#include "core/platform/clock.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/platform/ports.h"
#include "core/platform/uart.h"
#include "core/serial_port.h"

namespace chat {

ChatLines::ChatLines(core::Module& mod) : m(mod), line1(mod.callerLine), line2(mod.secondLine) {
  mainRemote = m.s.baudRate() > 0 && line1 != nullptr;
}

void ChatLines::Serve(int n) {
  if (n == served) return;
  // The console routines' type-ahead belongs to the line they serve.
  core::TypeAhead& away = served == 2 ? line2Ahead : line1Ahead;
  away = std::move(m.callerTypeAhead);
  core::TypeAhead& back = n == 2 ? line2Ahead : line1Ahead;
  m.callerTypeAhead = std::move(back);
  back.clear();
  served = n;
  m.callerLine = n == 2 ? line2 : line1;
  // A main caller at the local keyboard stays local.
  m.s.portNumber() = n == 2 ? 2 : (mainRemote ? 1 : 0);
}

void ChatLines::ToLine1(std::string_view bytes) {
  if (mainRemote && line1) line1->Write(bytes);
}

void ChatLines::ToLine2(std::string_view bytes) {
  if (line2Connected()) line2->Write(bytes);
}

std::string ChatLines::KeyFromLine1() {
  if (!mainRemote) return "";
  return core::TakeLineKey(line1, served == 1 ? m.callerTypeAhead : line1Ahead);
}

std::string ChatLines::KeyFromLine2() {
  if (!line2Connected()) return "";
  return core::TakeLineKey(line2, served == 2 ? m.callerTypeAhead : line2Ahead);
}

void ChatLines::WaitForAnyone(double seconds) {
  platform::Line* a = mainRemote ? line1 : nullptr;
  platform::Line* b = line2Connected() ? line2 : nullptr;
  if ((a && a->Available() > 0) || (b && b->Available() > 0) || m.console.KeyWaiting()) return;
  const int keyboard = m.console.keyboardFd();
  if (a && b) {
    // One sleep on both lines; the keyboard is looked at between sleeps.
    const int other = b->DataDescriptor();
    if (other >= 0) {
      a->WaitAlso(other, std::min(seconds, m.console.keyboardSlice()));
    } else if (!a->WaitAlso(keyboard, 0.025)) {
      // A line without a descriptor to sleep on: the two take turns.
      b->WaitAlso(keyboard, 0.025);
    }
  } else if (a || b) {
    (a ? a : b)->WaitAlso(keyboard, seconds);
  } else {
    m.console.WaitKey(m.clock, seconds);
  }
}

void ChatLines::FillUartTable() {
  if (!core::HasBoardPorts()) return;
  core::SessionState& s = m.s;
  const platform::UartAddresses one{s.uartData, s.uartIer, s.uartLcr, s.uartMcr, s.uartLsr, s.uartMsr};
  const platform::UartAddresses two =
      platform::AddressesAt(static_cast<int16_t>(core::BoardPorts().bios().base[1]));
  core::FillRegisterTable(s, 1, one);
  core::FillRegisterTable(s, 2, two);
}

void ChatLines::SetDivisor6(int n) {
  if (!core::HasBoardPorts() || n < 1 || n > 4) return;
  core::SessionState& s = m.s;
  const int16_t data = s.uartTable[0][n], ier = s.uartTable[1][n], lcr = s.uartTable[2][n];
  if (data == 0) return;
  platform::Uart& uart = core::BoardPorts().uart();
  const int savedLcr = uart.In(lcr);
  const int savedIer = uart.In(ier);
  uart.Out(ier, 0);
  uart.Out(lcr, savedLcr | platform::kLcrDivisorLatch);
  uart.Out(data, 6);
  uart.Out(ier, 0);
  uart.Out(lcr, savedLcr & ~platform::kLcrDivisorLatch);
  uart.Out(ier, savedIer);
}

void ChatLines::HangUpLine2() {
  if (line2) {
    // Dropping DTR is what hangs a modem up; the commands after it reset it and take
    // it off-hook, so no further call rings in until a module arms the line again.
    line2->SetDtr(false);
    m.clock.Pause(2);
    core::SendModemCommand(*line2, "ATZ");
    m.clock.Pause(2);
    core::SendModemCommand(*line2, "ATH1M0");
  }
  if (core::HasBoardPorts()) {
    core::BoardPorts().Close(platform::kSecondLineChannel);
    core::SyncChannels(m);
  }
  Serve(1);
  line2 = nullptr;
  line2Ahead.clear();
  m.secondLine = nullptr;
  m.callerLine = line1;
  m.s.secondLineState = 0;
  m.s.lineSpeed() = 0;
}

}  // namespace chat
