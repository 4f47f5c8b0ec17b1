/*
 * Translates I/O addresses into one of four register sets and turns reads and writes there into
 * calls on the Line behind that port. ComBase is the root of the address arithmetic: ComForAddress
 * searches with it, and Uart::In and Out subtract it to get the register's offset, 0 to 7. Each
 * port's registers last between calls, and the latch bit in its line control register decides what
 * offsets 0 and 1 mean, so the order of writes matters.
 */
#include "core/platform/uart.h"

#include <string>

#include "core/platform/line.h"

namespace platform {

int16_t ComBase(int com) {
  static constexpr int16_t bases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  return com >= 1 && com <= 4 ? bases[com - 1] : 0;
}

UartAddresses AddressesAt(int16_t base) {
  return {base, static_cast<int16_t>(base + 1), static_cast<int16_t>(base + 3),
          static_cast<int16_t>(base + 4), static_cast<int16_t>(base + 5),
          static_cast<int16_t>(base + 6)};
}

int ComForAddress(int address) {
  for (int com = 1; com <= 4; ++com) {
    // Each port covers eight addresses from its base, and the four ranges do not overlap: 0x2FD is
    // COM2 at offset 5, while 0x300 belongs to none.
    if (address >= ComBase(com) && address < ComBase(com) + 8) return com;
  }
  return 0;
}

std::optional<UartAddresses> AddressesForPortName(std::string_view portName) {
  std::string upper(portName);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  std::optional<UartAddresses> chosen;
  // Counting down without leaving the loop lets the lowest number win: a name holding both COM3
  // and COM1 gets COM1's addresses.
  for (int com = 4; com >= 1; --com) {
    if (upper.find("COM" + std::to_string(com)) != std::string::npos) {
      chosen = AddressesAt(ComBase(com));
    }
  }
  return chosen;
}

void PatchBiosPortTable(BiosPortTable& table, int portNumber) {
  int entry = 0, low = 0;
  switch (portNumber) {
    case 1: entry = 0, low = 0xF8; break;
    case 2: entry = 1, low = 0xF8; break;
    // COM1 and COM3 differ only in the low byte, as do COM2 and COM4: entry 0 goes from 0x3F8 to
    // 0x3E8 here, the mask below keeping the high byte.
    case 3: entry = 0, low = 0xE8; break;
    case 4: entry = 1, low = 0xE8; break;
    default: return;
  }
  table.base[entry] = static_cast<uint16_t>((table.base[entry] & 0xFF00) | low);
}

std::optional<Divisor> DivisorFor(long speed) {
  switch (speed) {
    // The two bytes make a divisor of 115200: 1 * 256 + 128 is 384, and 115200 / 384 is 300.
    case 300: return Divisor{128, 1};
    case 1200: return Divisor{96, 0};
    case 2400: return Divisor{48, 0};
    case 9600: return Divisor{12, 0};
    case 19200: return Divisor{6, 0};
    default: return std::nullopt;
  }
}

long Uart::SpeedForDivisor(int divisor) { return divisor > 0 ? 115200L / divisor : 0; }

int Uart::In(int address) {
  int com = ComForAddress(address);
  if (com == 0) return 0xFF;  // nothing decodes the address: the bus floats high
  Registers& r = regs_[com - 1];
  bool latch = (r.lcr & kLcrDivisorLatch) != 0;
  Line* line = lineFor_(com);
  switch (address - ComBase(com)) {
    case 0:
      if (latch) return r.divisor & 0xFF;
      // Reading the receive buffer takes a byte, as on the chip.
      if (line) {
        std::string one;
        if (line->Available() > 0 && line->Read(one) > 0) return static_cast<unsigned char>(one[0]);
      }
      return 0;
    case 1: return latch ? (r.divisor >> 8) & 0xFF : r.ier;
    case 2: return 0x01;  // no interrupt pending
    case 3: return r.lcr;
    case 4: return r.mcr;
    case 5: return kLsrTransmitterEmpty | (line && line->Available() > 0 ? kLsrDataReady : 0);
    case 6: {
      if (!line) return 0;
      int msr = 0;
      if (line->Carrier()) msr |= kMsrCarrier;
      if (line->Ring()) msr |= kMsrRing;
      // Modems hold CTS and DSR up while they are powered and DTR is on.
      if (r.mcr & kMcrDtr) msr |= 0x30;
      return msr;
    }
    default: return r.scratch;
  }
}

void Uart::Out(int address, int value) {
  int com = ComForAddress(address);
  if (com == 0) return;
  value &= 0xFF;
  Registers& r = regs_[com - 1];
  // Taken before the write, so a write to the line control register can still tell that the latch
  // was set until now.
  bool latch = (r.lcr & kLcrDivisorLatch) != 0;
  Line* line = lineFor_(com);
  switch (address - ComBase(com)) {
    case 0:
      if (latch) {
        r.divisor = (r.divisor & 0xFF00) | value;
      } else if (line) {
        line->Write(std::string(1, static_cast<char>(value)));
      }
      break;
    case 1:
      if (latch) {
        r.divisor = (r.divisor & 0x00FF) | (value << 8);
      } else {
        r.ier = value;
      }
      break;
    case 3:
      r.lcr = value;
      // The new divisor takes effect when the latch is released.
      if (latch && !(value & kLcrDivisorLatch) && line && r.divisor > 0) {
        line->SetSpeed(SpeedForDivisor(r.divisor));
      }
      break;
    case 4: {
      // Only a bit that changes reaches the line; writing the same value again does not repeat
      // SetDtr or SetRts.
      int changed = r.mcr ^ value;
      r.mcr = value;
      if (line && (changed & kMcrDtr)) line->SetDtr(value & kMcrDtr);
      if (line && (changed & kMcrRts)) line->SetRts(value & kMcrRts);
      break;
    }
    case 7: r.scratch = value; break;
    default: break;
  }
}

}  // namespace platform
