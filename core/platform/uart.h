// The PC's 8250 UARTs as the board programs them: the register addresses of COM1 to
// COM4, the BIOS serial-port table, the divisor table, and a model of the registers
// whose modem control and status bits act on the Line behind each port.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace platform {

class Line;

// Bits the board uses.
inline constexpr int kLcrDivisorLatch = 0x80;
inline constexpr int kMcrDtr = 0x01;
inline constexpr int kMcrRts = 0x02;
inline constexpr int kMsrCarrier = 0x80;
inline constexpr int kMsrRing = 0x40;
inline constexpr int kLsrDataReady = 0x01;
inline constexpr int kLsrTransmitterEmpty = 0x60;

// The six register addresses of one port, in the order the session block keeps them.
struct UartAddresses {
  int16_t data = 0, ier = 0, lcr = 0, mcr = 0, lsr = 0, msr = 0;
  bool operator==(const UartAddresses&) const = default;
};

// Base address of COM1..COM4 (`com` 1..4) on the PC.
int16_t ComBase(int com);
UartAddresses AddressesAt(int16_t base);
// The COM port (1..4) whose registers hold `address`; 0 for none.
int ComForAddress(int address);

// The register set the board uses for `portName`: the names are tested in the order
// COM4, COM3, COM2, COM1 and a later match overrides an earlier one; nullopt when the
// name holds none of them.
std::optional<UartAddresses> AddressesForPortName(std::string_view portName);

// The BIOS serial-port table at segment 0x40: the base address each of the four
// device names COM1..COM4 opens.
struct BiosPortTable {
  std::array<uint16_t, 4> base{0x3F8, 0x2F8, 0x3E8, 0x2E8};
};
// The entry program's patch of the table's low bytes so that the two device names the
// board opens reach the wanted UART; `portNumber` 0 (a local call) changes nothing.
void PatchBiosPortTable(BiosPortTable& table, int portNumber);

// Divisor latch bytes for `speed`, nullopt for a speed outside the table.
struct Divisor {
  int low = 0, high = 0;
};
std::optional<Divisor> DivisorFor(long speed);

// The register file of the four UARTs. Writes of the modem control register drive
// DTR and RTS of the port's line, a divisor latched in and released sets the line's
// speed, reads of the status registers ask the line. A port without a line reads as
// a UART with nothing connected.
class Uart {
 public:
  using LineLookup = std::function<Line*(int com)>;
  explicit Uart(LineLookup lineFor) : lineFor_(std::move(lineFor)) {}

  int In(int address);               // BASIC's INP
  void Out(int address, int value);  // BASIC's OUT

  struct Registers {
    int divisor = 12;  // 9600 bps until programmed
    int lcr = 0x03;    // 8 data bits, 1 stop bit, no parity
    int ier = 0;
    int mcr = 0;
    int scratch = 0;
  };
  const Registers& registers(int com) const { return regs_[com - 1]; }
  Registers& registers(int com) { return regs_[com - 1]; }
  // The speed the divisor stands for.
  static long SpeedForDivisor(int divisor);

 private:
  LineLookup lineFor_;
  std::array<Registers, 4> regs_{};
};

}  // namespace platform
