// The PC's serial port as the board programs it: BIOS table, register sets, the
// divisor table, and the connect reply that fixes the caller's speed.
#include <gtest/gtest.h>

#include <memory>

#include "core/base/board_error.h"
#include "core/platform/ports.h"
#include "core/platform/uart.h"
#include "core/serial_port.h"
#include "tests/support/line_fakes.h"

namespace {

using platform::BiosPortTable;

// Ports 1 and 3 patch entry 0, ports 2 and 4 patch entry 1, and the high byte stays as it was:
// port 3 turns 0x300 into 0x3E8, port 4 turns 0x200 into 0x2E8. Port 0 changes nothing.
TEST(BiosPortTable, PatchesTheLowByteOfTheEntryForThePortNumber) {
  // The table starts with low bytes of 0, so every write shows.
  struct Case {
    int portNumber;
    std::array<uint16_t, 4> expected;
  } cases[] = {
      {1, {0x3F8, 0x200, 0x3E8, 0x2E8}},
      {2, {0x300, 0x2F8, 0x3E8, 0x2E8}},
      {3, {0x3E8, 0x200, 0x3E8, 0x2E8}},
      {4, {0x300, 0x2E8, 0x3E8, 0x2E8}},
      {0, {0x300, 0x200, 0x3E8, 0x2E8}},
  };
  for (const Case& c : cases) {
    BiosPortTable table;
    table.base = {0x300, 0x200, 0x3E8, 0x2E8};
    platform::PatchBiosPortTable(table, c.portNumber);
    EXPECT_EQ(table.base, c.expected) << "portNumber " << c.portNumber;
  }
}

// Names match in either case and anywhere in the text, so "com3:" and "COM2 COM3" both find a
// port. A name without a known COM port gives no value at all.
TEST(UartRegisters, ChosenByPortNameWithTheLaterMatchWinning) {
  struct Case {
    const char* portName;
    int16_t data;
  } cases[] = {
      {"COM1:", 0x3F8}, {"COM2:", 0x2F8}, {"com3:", 0x3E8}, {"COM4:", 0x2E8},
      // COM4 is tested first and COM1 last, so COM1 wins over COM4 in one name.
      {"COM4COM1", 0x3F8}, {"COM2 COM3", 0x2F8},
  };
  for (const Case& c : cases) {
    auto a = platform::AddressesForPortName(c.portName);
    ASSERT_TRUE(a) << c.portName;
    EXPECT_EQ(*a, platform::AddressesAt(c.data)) << c.portName;
  }
  // The six registers sit at offsets 0, 1, 3, 4, 5 and 6 from the base; offset 2 is left out.
  EXPECT_EQ(platform::AddressesAt(0x2F8),
            (platform::UartAddresses{0x2F8, 0x2F9, 0x2FB, 0x2FC, 0x2FD, 0x2FE}));
  EXPECT_FALSE(platform::AddressesForPortName("LPT1:"));
}

// A board whose COM ports are fake lines, for the routines.
struct Board {
  // Members are initialised in this order, and ports and port are built from the ones before them,
  // so clock and state must stay first.
  platform::TestClock clock;
  core::SessionState state;
  platform::Ports ports{platform::HostDef{}, clock};
  // Borrowed pointers for setting up and inspecting the fakes, with COM1 at index 0. They are good
  // only as long as ports keeps the lines.
  std::array<line_test::FakeLine*, 4> lines{};
  core::PortContext port{state, ports, clock};

  Board() {
    for (int com = 1; com <= 4; ++com) {
      auto line = std::make_unique<line_test::FakeLine>(&clock);
      // Taken before the move, after which the unique_ptr no longer gives the pointer.
      lines[com - 1] = line.get();
      ports.SetPortLine(com, std::move(line));
    }
    port.modem.portName = "COM1:";
    port.modem.portSpeed = "2400";
    port.modem.portOptions = ",N,8,1";
    // The port name must be set first, as the registers are chosen by it. With COM1 the tests look
    // at lines[0] and registers(1).
    core::ChooseUartRegisters(port);
  }
};

// The divisor is 115200 / speed split into two bytes: 300 gives 384, which is 1 * 256 + 128, and
// 19200 gives 6.
TEST(SetUartSpeed, ProgramsTheDivisorTable) {
  struct Case {
    long speed;
    int low, high;
  } cases[] = {{300, 128, 1}, {1200, 96, 0}, {2400, 48, 0}, {9600, 12, 0}, {19200, 6, 0}};
  for (const Case& c : cases) {
    Board b;
    core::OpenCallerPort(b.port);
    // The divisor's high byte goes through the same address as the interrupt enable register. No
    // divisor here has a high byte of 5, so a value lost or overwritten while the speed is set
    // shows in the check below.
    b.ports.uart().Out(b.state.uartIer, 0x05);
    ASSERT_TRUE(core::SetUartSpeed(b.port, c.speed));
    const auto& regs = b.ports.uart().registers(1);
    EXPECT_EQ(regs.divisor & 0xFF, c.low) << c.speed;
    EXPECT_EQ(regs.divisor >> 8, c.high) << c.speed;
    // The line control and interrupt enable registers are as they were.
    EXPECT_EQ(regs.lcr, 0x03);
    EXPECT_EQ(regs.ier, 0x05);
    EXPECT_EQ(b.lines[0]->speeds.back(), c.speed);
  }
  Board b;
  core::OpenCallerPort(b.port);
  ASSERT_TRUE(core::SetUartSpeed(b.port, 1200));
  // A speed outside the table is refused before the divisor is touched: it stays at the 96 of 1200
  // baud, where 4800 would need 24.
  EXPECT_FALSE(core::SetUartSpeed(b.port, 4800));
  EXPECT_EQ(b.ports.uart().registers(1).divisor, 96);
}

// A CONNECT without a number means 300 baud, and "/ARQ" after the speed marks an error-correcting
// link. "CONNECT 24" must not count yet, or a caller at 2400 would be taken for one at 24.
TEST(ReadConnect, FixesTheCallersSpeed) {
  struct Case {
    const char* reply;
    bool found;
    long speed;
    bool arq;
  } cases[] = {
      {"\r\nCONNECT 2400/ARQ\r\n", true, 2400, true},
      {"ATA\r\r\nCONNECT\r\n", true, 300, false},
      {"\r\nCONNECT 19200\r\n", true, 19200, false},
      {"\r\nCONNECT 1200\r\n", true, 1200, false},
      {"\r\nRING\r\n", false, 0, false},
      // Half a connect line: the speed is not read until the line has ended.
      {"\r\nCONNECT 24", false, 0, false},
  };
  for (const Case& c : cases) {
    core::ConnectReply r = core::ReadConnect(c.reply);
    EXPECT_EQ(r.found, c.found) << c.reply;
    if (c.found) {
      EXPECT_EQ(r.speed, c.speed) << c.reply;
      EXPECT_EQ(r.errorCorrecting, c.arq) << c.reply;
    }
  }
  // At the deadline, what is there counts.
  EXPECT_EQ(core::ReadConnect("CONNECT 2400", true).speed, 2400);
}

// Without the flag the speed of the connect reply is used, even though portSpeed differs. With the
// flag at "1" the modem keeps talking to the port at portSpeed, whatever the caller's speed.
TEST(ConnectSpeed, LockedPortSpeedWins) {
  core::ModemBlock m;
  m.portSpeed = "19200";
  EXPECT_EQ(core::ConnectSpeed(m, 2400), 2400);
  m.lockedSpeedFlag = "1";
  EXPECT_EQ(core::ConnectSpeed(m, 2400), 19200);

  Board b;
  b.port.modem.lockedSpeedFlag = "1";
  b.port.modem.portSpeed = "19200";
  core::OpenCallerPort(b.port);
  b.state.baudRate() = 2400;
  // Takes the caller's speed from baudRate and leaves the chosen one there, so session state and
  // UART agree: 115200 / 19200 is the divisor 6.
  ASSERT_TRUE(core::ApplyConnectSpeed(b.port));
  EXPECT_EQ(b.state.baudRate(), 19200);
  EXPECT_EQ(b.ports.uart().registers(1).divisor, 6);
}

TEST(AnswerRing, WaitsForTheRingToDropThenReadsTheConnectReply) {
  Board b;
  b.port.modem.answerCommand = "ATA";
  core::OpenCallerPort(b.port);
  line_test::FakeLine& line = *b.lines[0];
  line.ringUntil = b.clock.Timer() + 1.5;
  // Stays negative if the command is never sent, which makes the timing check below fail.
  double answeredAt = -1;
  // Carrier and reply come only in answer to the exact command with its CR LF, so a wrong or
  // missing command leaves the call unanswered.
  line.onWrite = [&](std::string_view bytes) {
    if (bytes == "ATA\r\n") {
      answeredAt = b.clock.Timer();
      line.carrier = true;
      line.input += "ATA\r\r\nCONNECT 2400/ARQ\r\n";
    }
  };
  double start = b.clock.Timer();
  ASSERT_TRUE(core::AnswerRing(b.port));
  EXPECT_GE(answeredAt - start, 2.5);  // ring off at 1.5, then a second's pause
  EXPECT_EQ(b.state.baudRate(), 2400);
  EXPECT_NE(b.port.modemReply.find("ARQ"), std::string::npos);
}

// The carrier is up from the start and the reply breaks off inside the speed. The routine has to
// keep the first piece and join the second to it to arrive at 2400.
TEST(AnswerRing, ConnectReplySplitOverTwoReads) {
  Board b;
  b.port.modem.answerCommand = "ATA";
  core::OpenCallerPort(b.port);
  line_test::FakeLine& line = *b.lines[0];
  line.carrier = true;
  line.input = "\r\nCONNECT 24";
  line.later = {"00/ARQ\r\n"};
  ASSERT_TRUE(core::AnswerRing(b.port));
  EXPECT_EQ(b.state.baudRate(), 2400);
}

// Nothing raises the carrier here. The time is the test clock's, so the wait costs no real time,
// and the limit of 40 leaves room for pauses around the thirty seconds.
TEST(AnswerRing, NoCarrierWithinThirtySecondsGivesUp) {
  Board b;
  b.port.modem.answerCommand = "ATA";
  core::OpenCallerPort(b.port);
  double start = b.clock.Timer();
  EXPECT_FALSE(core::AnswerRing(b.port));
  EXPECT_LT(b.clock.Timer() - start, 40);
}

TEST(ModemInit, DropsDtrWithoutCarrierAndSendsTheInitCommands) {
  Board b;
  auto& m = b.port.modem;
  m.initCommand1 = "ATZ";
  m.initCommand2 = "ATE0";
  m.initCommand3 = "ATS0=0";
  m.initCommand4 = "ATM0";
  m.pauseSeconds1 = 1;
  m.pauseSeconds2 = 2;
  m.pauseSeconds3 = 1;
  core::OpenCallerPort(b.port);
  double start = b.clock.Timer();
  core::ModemInit(b.port);
  line_test::FakeLine& line = *b.lines[0];
  EXPECT_EQ(line.written, "ATZ\r\nATE0\r\nATS0=0\r\nATM0\r\n");
  // DTR went down (4, then 0) and came back with the open.
  ASSERT_GE(line.dtrLog.size(), 2u);
  // The size check above matters here: on an empty log the unsigned size() - 2 would wrap around
  // to a huge index.
  EXPECT_FALSE(line.dtrLog[line.dtrLog.size() - 2]);
  EXPECT_TRUE(line.dtrLog.back());
  // The configured pauses add up to 4, yet 6 seconds are expected, so a changed wait shows here
  // even when the bytes sent are the same.
  EXPECT_DOUBLE_EQ(b.clock.Timer() - start, 6);
}

TEST(HangUp, PulsesDtrAndSendsTheHangupCommands) {
  Board b;
  b.state.viewCallerSwitch() = 1;
  std::vector<std::string> shown;
  b.port.showLocal = [&](std::string_view t) { shown.emplace_back(t); };
  b.port.modem.hangupCommand1 = "+++";
  b.port.modem.hangupCommand2 = "ATH0";
  b.port.modem.pauseSeconds1 = 1;
  core::HangUp(b.port);
  line_test::FakeLine& line = *b.lines[0];
  // These commands end in LF CR, whereas the init commands end in CR LF.
  EXPECT_EQ(line.written, "+++\n\rATH0\n\r");
  // The port was not opened beforehand, so the first rise of DTR is HangUp's own; the drop ends
  // the call and the last rise makes the modem ready again.
  EXPECT_EQ(line.dtrLog, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(shown, (std::vector<std::string>{"hanging up the phone... ESC key terminates setup",
                                             "setting up modem to answer"}));
}

TEST(Ports, DeviceNamesReachRegisterSetsThroughTheBiosTable) {
  Board b;
  b.state.portNumber() = 3;
  // Port number 3 puts E8 into the low byte of COM1's entry, which then reads 0x3E8, the base of
  // the third port.
  core::PatchBiosPortTable(b.port);
  // COM1 now opens the third port's UART.
  b.ports.Open(10, "COM1:2400,N,8,1");
  EXPECT_EQ(b.ports.ChannelPort(10), 3);
  EXPECT_EQ(b.ports.Channel(10), b.lines[2]);
  EXPECT_TRUE(b.lines[2]->dtr);
  EXPECT_EQ(b.lines[2]->speeds.back(), 2400);
  // Channel 10 is still open from above, so a second open is refused. Channel 12 is free, so there
  // it is the device name that fails.
  EXPECT_THROW(b.ports.Open(10, "COM1:2400"), core::BoardError);
  EXPECT_THROW(b.ports.Open(12, "LPT1:"), core::BoardError);
  // Closing keeps the line and its call.
  b.ports.Close(10);
  EXPECT_EQ(b.ports.Channel(10), nullptr);
  EXPECT_TRUE(b.lines[2]->dtr);
}

TEST(CarrierPresent, ReadsTheStatusRegisterOfTheCallersPort) {
  Board b;
  core::OpenCallerPort(b.port);
  EXPECT_FALSE(core::CarrierPresent(b.port));
  b.lines[0]->carrier = true;
  EXPECT_TRUE(core::CarrierPresent(b.port));
  b.lines[0]->ring = true;
  // In the modem status register 0x80 is carrier and 0x40 is ring; both lines are up, so both bits
  // must show.
  EXPECT_EQ(b.ports.uart().In(b.state.uartMsr) & 0xC0, 0xC0);
  // Another port's carrier is not the caller's.
  b.lines[0]->carrier = false;
  b.lines[1]->carrier = true;
  EXPECT_FALSE(core::CarrierPresent(b.port));
}

}  // namespace
