// The emulated modem on a loopback port, with real TCP clients.
#include <gtest/gtest.h>

#include <random>

#include "core/platform/clock.h"
#include "core/platform/modem_line.h"
#include "core/platform/ports.h"
#include "core/second_line.h"
#include "core/serial_port.h"
#include "tests/support/line_fakes.h"
#include "tests/support/scripted_line.h"

namespace {

using line_test::Client;
using line_test::Eventually;
using platform::ModemLine;

constexpr platform::ModemTimings kFast{0.3, 0.3, 2.0, 2.0};

platform::PortBackend Backend(bool raw = false) {
  platform::PortBackend s;
  s.kind = platform::PortBackend::kModem;
  s.host = "127.0.0.1";
  s.port = 0;
  s.connectText = "2400/ARQ";
  s.raw = raw;
  return s;
}

struct Modem {
  platform::RealClock clock;
  ModemLine line;
  explicit Modem(bool raw = false) : line(Backend(raw), clock, kFast) {
    line.SetDtr(true);
    line.Write("ATE0\r");
    Take();
  }
  std::string Take() {
    std::string s;
    line.Read(s);
    return s;
  }
  // Reads from the modem until `want` shows, within a few seconds.
  std::string TakeUntil(std::string_view want) {
    std::string s;
    Eventually([&] {
      line.Wait(0.05);
      line.Read(s);
      return s.find(want) != std::string::npos;
    });
    return s;
  }
  // A caller rings and is answered.
  std::unique_ptr<Client> Call() {
    auto c = std::make_unique<Client>(line.listeningPort());
    EXPECT_TRUE(c->ok());
    EXPECT_TRUE(Eventually([&] { return line.Ring(); }));
    line.Write("ATA\r\n");  // as the board sends it
    EXPECT_NE(TakeUntil("CONNECT").find("CONNECT 2400/ARQ"), std::string::npos);
    return c;
  }
};

TEST(ModemLine, AConnectionRingsInACadence) {
  Modem m;
  Client c(m.line.listeningPort());
  ASSERT_TRUE(c.ok());
  EXPECT_TRUE(Eventually([&] { return m.line.Ring(); }));
  EXPECT_TRUE(Eventually([&] { return !m.line.Ring(); }));
  EXPECT_TRUE(Eventually([&] { return m.line.Ring(); }));
  EXPECT_NE(m.TakeUntil("RING").find("\r\nRING\r\n"), std::string::npos);
  EXPECT_FALSE(m.line.Carrier());
  // The caller hangs up before the answer: the ringing stops.
  c.Close();
  EXPECT_TRUE(Eventually([&] { m.line.Wait(0.05); return !m.line.Ring(); }));
  m.line.Write("ATA\r");
  EXPECT_NE(m.TakeUntil("NO CARRIER").find("NO CARRIER"), std::string::npos);
}

TEST(ModemLine, AnswerConnectsTheCaller) {
  Modem m;
  auto c = m.Call();
  EXPECT_TRUE(m.line.Carrier());
  // The telnet offers, then what the board writes; a command-like text is data.
  m.line.Write("hello ATH0\r\n");
  std::string got = c->ReadUntil("hello ATH0\r\n");
  EXPECT_EQ(got.substr(0, 15), "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfd\x18\xff\xfd\x1f");
  // Nothing of the answer command (its line feed) leaks to the caller.
  EXPECT_EQ(got.substr(15), "hello ATH0\r\n");
  EXPECT_TRUE(m.line.Carrier());
  c->Send("k\r\n");
  EXPECT_EQ(m.TakeUntil("\r"), "k\r");
}

TEST(ModemLine, TheCallerHangingUpDropsCarrier) {
  Modem m;
  auto c = m.Call();
  c->Send("typed");
  c->Close();
  EXPECT_TRUE(Eventually([&] { return !m.line.Carrier(); }));
  // Nothing typed before the hang-up is lost.
  std::string rest = m.TakeUntil("NO CARRIER");
  EXPECT_EQ(rest.substr(0, 5), "typed");
}

TEST(ModemLine, DroppingDtrClosesTheCallersConnection) {
  Modem m;
  auto c = m.Call();
  m.line.SetDtr(false);
  EXPECT_TRUE(c->WaitClosed());
  EXPECT_FALSE(m.line.Carrier());
  // Back in command state once DTR is up again.
  m.line.SetDtr(true);
  m.line.Write("AT\r");
  EXPECT_NE(m.TakeUntil("OK").find("OK"), std::string::npos);
}

TEST(ModemLine, ASecondCallerGetsTheBusyLine) {
  Modem m;
  auto first = m.Call();
  Client second(m.line.listeningPort());
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(Eventually([&] { m.line.Wait(0.05); return second.WaitClosed(0.05); }));
  EXPECT_EQ(second.got, platform::kBusyText);
  EXPECT_TRUE(m.line.Carrier());

  // Off-hook without a call is busy too.
  first->Close();
  EXPECT_TRUE(Eventually([&] { return !m.line.Carrier(); }));
  m.line.Write("ATH1\r");
  Client third(m.line.listeningPort());
  EXPECT_TRUE(Eventually([&] { m.line.Wait(0.05); return third.WaitClosed(0.05); }));
  EXPECT_EQ(third.got, platform::kBusyText);
  EXPECT_FALSE(m.line.Ring());
}

TEST(ModemLine, BusyCallersAreToldWhileTheBoardIsElsewhere) {
  // Fifty callers at once during a call, and the board touches no line meanwhile:
  // every one hears the busy notice within a second, none is left unseen.
  Modem m;
  auto first = m.Call();
  std::vector<std::unique_ptr<Client>> burst;
  for (int i = 0; i < 50; ++i) burst.push_back(std::make_unique<Client>(m.line.listeningPort()));
  auto start = std::chrono::steady_clock::now();
  for (auto& c : burst) {
    ASSERT_TRUE(c->ok());
    EXPECT_TRUE(c->WaitClosed(1.0));
    EXPECT_EQ(c->got, platform::kBusyText);
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.5);
  EXPECT_TRUE(m.line.Carrier());
}

TEST(ModemLine, WithDtrDownACallerWaitsRingingUntilTheBoardIsBack) {
  Modem m;
  m.line.SetDtr(false);
  Client c(m.line.listeningPort());
  ASSERT_TRUE(c.ok());
  // Neither taken nor turned away while the modem is hung up.
  EXPECT_FALSE(c.WaitClosed(0.5));
  EXPECT_FALSE(m.line.Ring());
  m.line.SetDtr(true);
  EXPECT_TRUE(Eventually([&] { return m.line.Ring(); }));
  m.line.Write("ATA\r");
  EXPECT_NE(m.TakeUntil("CONNECT").find("CONNECT 2400/ARQ"), std::string::npos);
  EXPECT_TRUE(m.line.Carrier());
}

TEST(ModemLine, ACallNobodyAnswersIsToldAndClosed) {
  Modem m;
  Client c(m.line.listeningPort());
  EXPECT_TRUE(Eventually([&] { m.line.Wait(0.1); return c.WaitClosed(0.05); }, 5));
  EXPECT_EQ(c.got, platform::kNoAnswerText);
  EXPECT_FALSE(m.line.Ring());
}

TEST(ModemLine, AutoAnswerAfterS0Rings) {
  Modem m;
  m.line.Write("ATS0=1\r");
  Client c(m.line.listeningPort());
  EXPECT_NE(m.TakeUntil("CONNECT").find("RING"), std::string::npos);
  EXPECT_TRUE(m.line.Carrier());
}

TEST(ModemLine, RawPortPassesBytesAsTheyAre) {
  Modem m(true);
  auto c = m.Call();
  const std::string bytes("\xff\xfd\x01\r\0x", 6);
  m.line.Write(bytes);
  EXPECT_EQ(c->ReadUntil("x"), bytes);
  c->Send(bytes);
  EXPECT_EQ(m.TakeUntil("x"), bytes);
}

TEST(ModemLine, GarbageAndAVanishingCallerNeverBreakIt) {
  std::mt19937 rng(11);
  Modem m;
  for (int round = 0; round < 5; ++round) {
    auto c = m.Call();
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>(rng() % 4 ? rng() % 256 : 255);
    c->Send(junk);
    c->Send("half a li");
    c->Close();  // gone mid-line
    EXPECT_TRUE(Eventually([&] { m.line.Wait(0.05); return !m.line.Carrier(); }));
    m.TakeUntil("NO CARRIER");
    m.line.Write("some text for nobody\n\r");  // writing after the end is harmless
  }
}

TEST(ModemLine, WaitSleepsUntilSomethingHappens) {
  Modem m;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(m.line.Wait(0.3));
  double slept = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(slept, 0.25);
  // A key on the other descriptor (the local keyboard) wakes it at once.
  int keyboard[2];
  ASSERT_EQ(pipe(keyboard), 0);
  (void)!write(keyboard[1], "L", 1);
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(m.line.WaitAlso(keyboard[0], 2.0));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  close(keyboard[0]);
  close(keyboard[1]);
  // So does a key from the caller.
  auto c = m.Call();
  c->Send("z");
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Eventually([&] { return m.line.Wait(2.0); }));
  slept = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(slept, 1.0);
}

// The board's routines on the emulated modem.
struct LoopbackBoard {
  platform::RealClock clock;
  core::SessionState state;
  platform::Ports ports;
  core::PortContext port{state, ports, clock};
  std::vector<std::string> toFirstCaller;
  std::string handedTo;

  static platform::HostDef Def() {
    platform::HostDef def;
    def.ports[0] = Backend();
    def.ports[1] = Backend();
    def.ports[1].connectText = "1200";
    return def;
  }
  LoopbackBoard() : ports(Def(), clock, kFast) {
    // The modem routines' pauses (a second after each command) at a twentieth.
    clock.ScalePauses(0.05);
    port.modem.portName = "COM1:";
    port.modem.portSpeed = "2400";
    port.modem.portOptions = ",N,8,1";
    port.modem.answerCommand = "ATA";
    port.modem.initCommand1 = "ATZ";
    port.modem.initCommand2 = "ATE0";
    port.modem.initCommand3 = "ATM0";
    port.modem.initCommand4 = "ATS0=0";
    port.sendLine = [this](std::string_view t) { toFirstCaller.emplace_back(t); };
    port.handOver = [this](std::string_view m) { handedTo = m; };
    core::ChooseUartRegisters(port);
  }
  int PortOf(int com) { return static_cast<ModemLine*>(ports.PortLine(com))->listeningPort(); }
};

TEST(SerialPortOnModem, AnswerRingSetsTheCallersSpeed) {
  LoopbackBoard b;
  core::ModemInit(b.port);
  Client c(b.PortOf(1));
  ASSERT_TRUE(Eventually([&] { return core::RingPresent(b.port); }));
  ASSERT_TRUE(core::AnswerRing(b.port));
  EXPECT_EQ(b.state.baudRate(), 2400);
  EXPECT_NE(b.port.modemReply.find("ARQ"), std::string::npos);
  EXPECT_TRUE(core::CarrierPresent(b.port));
  ASSERT_TRUE(core::ApplyConnectSpeed(b.port));
  // The goodbye's hang-up closes the caller's connection.
  core::DropLine(b.port);
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_FALSE(core::CarrierPresent(b.port));
}

TEST(SerialPortOnModem, TheSecondLineRingsAndIsAnsweredOnItsOwnPort) {
  LoopbackBoard b;
  core::ModemInit(b.port);
  Client caller(b.PortOf(1));
  ASSERT_TRUE(Eventually([&] { return core::RingPresent(b.port); }));
  ASSERT_TRUE(core::AnswerRing(b.port));

  b.state.secondLineState = -1;
  core::SecondLineControl(b.port);
  EXPECT_EQ(b.state.secondLineState, 2);
  EXPECT_EQ(b.state.uartTable[5][2], 0x2FE);
  core::SecondLineRing(b.port);  // nobody rings: nothing happens
  EXPECT_TRUE(b.toFirstCaller.empty());

  Client second(b.PortOf(2));
  ASSERT_TRUE(Eventually([&] {
    b.ports.Channel(11)->Wait(0.05);
    return (b.ports.uart().In(0x2FE) & 0x40) != 0;
  }));
  // The first caller's line does not ring; the second line's does.
  EXPECT_FALSE(core::RingPresent(b.port));
  core::SecondLineRing(b.port);
  EXPECT_EQ(b.handedTo, "WCB.OVL");
  EXPECT_EQ(b.state.lineSpeed(), 1200);
  EXPECT_EQ(b.toFirstCaller,
            (std::vector<std::string>{"", "Please wait a moment...call coming in...", "[ THE LAMPLIT BULLETIN BOARD ]",
                                      "[ WICK - CB CHAT version 6.02 ]"}))
      << "a call that connects is not reported as one that could not";
  std::string got = second.ReadUntil("6.02 ]\n\r");
  std::erase(got, '\0');  // telnet sends a carriage return as CR NUL
  EXPECT_NE(got.find("\n\r[ THE LAMPLIT BULLETIN BOARD ]\n\r[ WICK - CB CHAT version 6.02 ]\n\r"), std::string::npos);
  EXPECT_TRUE(b.ports.Channel(11)->Carrier());
  EXPECT_TRUE(b.ports.Channel(10)->Carrier());

  // Hanging the second line up takes it off-hook: the next caller there is busy.
  b.state.secondLineState = 1;
  core::SecondLineControl(b.port);
  EXPECT_EQ(b.state.secondLineState, 0);
  EXPECT_EQ(b.ports.Channel(11), nullptr);
}

// A ring that comes to nothing (no carrier after the answer): the first caller, told
// a call is coming in, hears that it could not connect, and the line is armed again.
TEST(SecondLine, ACallThatDoesNotConnectIsToldAndTheLineArmedAgain) {
  platform::TestClock clock;
  core::SessionState state;
  platform::Ports ports(platform::HostDef{}, clock);
  auto owned = std::make_unique<testing_support::ScriptedLine>(clock);
  testing_support::ScriptedLine& two = *owned;
  ports.SetPortLine(2, std::move(owned));
  core::PortContext port{state, ports, clock};
  std::vector<std::string> toFirstCaller;
  std::string handedTo;
  port.sendLine = [&](std::string_view t) { toFirstCaller.emplace_back(t); };
  port.handOver = [&](std::string_view m) { handedTo = m; };
  port.modem.portName = "COM1:";
  core::ChooseUartRegisters(port);
  state.secondLineState = -1;
  core::SecondLineControl(port);
  ASSERT_EQ(state.secondLineState, 2);

  two.SetRing(true);
  two.DropCarrier();
  core::SecondLineRing(port);
  EXPECT_EQ(toFirstCaller, (std::vector<std::string>{"", "Please wait a moment...call coming in...",
                                                     "caller couldn't connect!"}));
  EXPECT_EQ(handedTo, "");
  EXPECT_EQ(state.secondLineState, 2);
  EXPECT_NE(ports.Channel(11), nullptr);
}

}  // namespace
