// Output to a caller who does not read, over a real loopback line: the write never
// holds the board up, nothing written is lost, and a caller who takes nothing for the
// stall time is hung up.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "core/console.h"
#include "core/platform/clock.h"
#include "core/platform/modem_line.h"
#include "core/supervision.h"
#include "tests/support/line_fakes.h"
#include "tests/support/dialogue.h"

namespace {

using line_test::Client;
using line_test::Eventually;
using Steady = std::chrono::steady_clock;

double SecondsSince(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

// The emulated modem with a caller answered on it; `stall` is the write stall time.
struct AnsweredCall {
  platform::RealClock clock;
  platform::ModemLine line;
  std::unique_ptr<Client> caller;

  static platform::PortBackend Raw() {
    platform::PortBackend b;
    b.kind = platform::PortBackend::kModem;
    b.host = "127.0.0.1";
    b.raw = true;
    return b;
  }
  explicit AnsweredCall(double stall) : line(Raw(), clock, {0.3, 0.3, 5.0, stall}) {
    line.SetDtr(true);
    line.Write("ATE0\r");
    caller = std::make_unique<Client>(line.listeningPort());
    EXPECT_TRUE(Eventually([&] { return line.Ring(); }));
    line.Write("ATA\r");
    std::string reply;
    EXPECT_TRUE(Eventually([&] {
      line.Wait(0.05);
      line.Read(reply);
      return reply.find("CONNECT") != std::string::npos;
    }));
  }
};

// Text that shows where a byte went missing or came twice.
std::string Numbered(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + " of the text for a slow caller\r\n";
  return text;
}

TEST(LineOutput, WritesNeverWaitAndNothingIsLostWhenTheCallerReadsAgain) {
  AnsweredCall call(30);
  const std::string text = Numbered(100000);  // some 4 MB, more than TCP holds
  auto start = Steady::now();
  for (size_t at = 0; at < text.size(); at += 4096) call.line.Write(std::string_view(text).substr(at, 4096));
  EXPECT_LT(SecondsSince(start), 2.0) << "a write waited on the caller";
  EXPECT_GT(call.line.Pending(), 0u);
  EXPECT_TRUE(call.line.Carrier());
  // The caller reads again: every byte arrives, in order, as the board waits.
  auto reader = std::async(std::launch::async, [&] {
    std::string got;
    char buf[65536];
    auto until = Steady::now() + std::chrono::seconds(20);
    while (got.size() < text.size() && Steady::now() < until) {
      pollfd p{call.caller->fd(), POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      ssize_t n = recv(call.caller->fd(), buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  });
  for (int i = 0; i < 2000 && call.line.Pending() > 0; ++i) call.line.WaitToSend(-1, 0.05);
  std::string got = reader.get();
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text) << "the text arrived changed";
}

TEST(LineOutput, WhatIsQueuedReachesAReadingCallerBeforeTheHangUp) {
  AnsweredCall call(30);
  const std::string text = Numbered(200000);
  call.line.Write(text);
  ASSERT_GT(call.line.Pending(), 0u);
  auto reader = std::async(std::launch::async, [&] { return call.caller->ReadUntil({}, 10); });
  call.line.SetDtr(false);
  EXPECT_FALSE(call.line.Carrier());
  std::string got = reader.get();
  EXPECT_TRUE(call.caller->closedByPeer);
  EXPECT_EQ(got.size(), text.size());
}

TEST(LineOutput, ACallerWhoTakesNothingForTheStallTimeIsHungUp) {
  AnsweredCall call(1.5);
  const std::string chunk(65536, 'x');
  auto start = Steady::now();
  for (int i = 0; i < 200 && call.line.Carrier(); ++i) call.line.Write(chunk);
  for (int i = 0; i < 100 && call.line.Carrier(); ++i) call.line.WaitToSend(-1, 0.1);
  EXPECT_FALSE(call.line.Carrier());
  EXPECT_EQ(call.line.Pending(), 0u);
  EXPECT_GE(SecondsSince(start), 1.4);
  EXPECT_LT(SecondsSince(start), 8.0);
  std::string said;
  call.line.Read(said);
  EXPECT_NE(said.find("NO CARRIER"), std::string::npos);
}

// The board writing through the console routines to a caller who stopped reading.
struct StalledCall : testing_support::Dialogue {
  explicit StalledCall(double stall) : call(stall) { m.callerLine = &call.line; }
  AnsweredCall call;
  // Writes until the module is left (or a great deal has been written).
  core::HandOverTarget WriteOn() {
    return Run([](core::Module& mm) {
      const std::string chunk(16384, 'y');
      for (int i = 0; i < 4000; ++i) core::WriteCaller(mm, chunk);
    });
  }
};

TEST(LineOutput, TheSysopIsServedWhileTheBoardWaitsOnASlowCaller) {
  StalledCall board(60);
  board.console.PushKeys("\x1bG");  // escape, then "Goodbye nicely"
  auto start = Steady::now();
  core::HandOverTarget to = board.WriteOn();
  EXPECT_EQ(to.file, "WBYE.OVL");
  EXPECT_LT(SecondsSince(start), 20.0) << "the sysop waited on the caller";
  EXPECT_NE(board.console.printed.find("---- Sysop Interrupt ----"), std::string::npos);
  EXPECT_TRUE(board.call.line.Carrier()) << "the call is the sysop's to end";
}

TEST(LineOutput, OtherCallersHearBusyAndTheStalledCallerIsHungUpAtTheTimeOut) {
  StalledCall board(3);
  // A second caller while the board waits on the first.
  auto second = std::async(std::launch::async, [&] {
    usleep(500000);
    Client c(board.call.line.listeningPort());
    auto rang = Steady::now();
    bool closed = c.WaitClosed(2.0);
    return std::make_pair(closed && c.got == platform::kBusyText, SecondsSince(rang));
  });
  auto start = Steady::now();
  core::HandOverTarget to = board.WriteOn();
  auto [busy, within] = second.get();
  EXPECT_TRUE(busy);
  EXPECT_LT(within, 1.0);
  EXPECT_EQ(to.file, "WBYE.OVL");
  EXPECT_EQ(board.state.carrierLost(), 1);
  EXPECT_GE(SecondsSince(start), 2.9);
  EXPECT_LT(SecondsSince(start), 15.0);
}

}  // namespace
