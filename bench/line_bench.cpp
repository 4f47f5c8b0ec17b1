// The caller's line: bytes per second from the board to a loopback telnet client,
// and the CPU an idle board costs while it waits for a call and for a key.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/platform/clock.h"
#include "core/platform/modem_line.h"
#include "core/platform/ports.h"
#include "core/serial_port.h"
#include "tests/support/line_fakes.h"

namespace {

platform::PortBackend Backend(bool raw) {
  platform::PortBackend s;
  s.kind = platform::PortBackend::kModem;
  s.host = "127.0.0.1";
  s.connectText = "2400";
  s.raw = raw;
  return s;
}

// A connected call: the board's modem and a client that reads everything.
struct Call {
  platform::RealClock clock;
  platform::ModemLine line;
  std::unique_ptr<line_test::Client> client;
  std::atomic<bool> stop{false};
  std::atomic<long long> received{0};
  std::thread reader;

  explicit Call(bool raw) : line(Backend(raw), clock) {
    line.SetDtr(true);
    client = std::make_unique<line_test::Client>(line.listeningPort());
    for (int i = 0; i < 200 && !line.Ring(); ++i) line.Wait(0.05);
    line.Write("ATE0A\r");
    std::string reply;
    for (int i = 0; i < 200 && reply.find("CONNECT") == std::string::npos; ++i) {
      line.Wait(0.05);
      line.Read(reply);
    }
    reader = std::thread([this] {
      char buf[1 << 16];
      while (!stop) {
        pollfd p{client->fd(), POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = recv(client->fd(), buf, sizeof buf, 0);
        if (n <= 0) break;
        received += n;
      }
    });
  }
  ~Call() {
    stop = true;
    reader.join();
  }
};

// A screenful of board text: 80-column lines ending in LF CR, as SendLine sends them.
std::string BoardText(size_t bytes) {
  std::string line(78, 'x');
  for (size_t i = 0; i < line.size(); i += 7) line[i] = ' ';
  line += "\n\r";
  std::string text;
  while (text.size() < bytes) text += line;
  text.resize(bytes);
  return text;
}

void BM_BoardToTelnetClient(benchmark::State& state) {
  Call call(state.range(0) != 0);
  const std::string chunk = BoardText(static_cast<size_t>(state.range(1)));
  for (auto _ : state) {
    call.line.Write(chunk);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.size()));
  state.SetLabel(state.range(0) ? "raw" : "telnet");
}
// {raw, bytes per Write}: one line at a time as SendLine writes, and large blocks.
BENCHMARK(BM_BoardToTelnetClient)->Args({0, 80})->Args({0, 65536})->Args({1, 65536})->UseRealTime();

// What SendLine does for each line on a call: the ring and carrier tests in the
// caller port's status register, then the line itself.
void BM_SendLinePattern(benchmark::State& state) {
  platform::RealClock clock;
  platform::HostDef def;
  def.ports[0] = Backend(false);
  def.ports[1] = platform::PortBackend{};
  core::SessionState session;
  platform::Ports ports(def, clock);
  core::PortContext port{session, ports, clock};
  port.modem.portName = "COM1:";
  port.modem.portSpeed = "2400";
  core::ChooseUartRegisters(port);
  platform::Line& line = core::OpenCallerPort(port);
  auto* modem = static_cast<platform::ModemLine*>(&line);
  line_test::Client caller(modem->listeningPort());
  for (int i = 0; i < 200 && !core::RingPresent(port); ++i) line.Wait(0.05);
  line.Write("ATE0A\r");
  for (int i = 0; i < 200 && !core::CarrierPresent(port); ++i) line.Wait(0.05);
  std::string reply;
  line.Read(reply);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buf[1 << 16];
    while (!stop) {
      pollfd p{caller.fd(), POLLIN, 0};
      if (poll(&p, 1, 100) > 0 && recv(caller.fd(), buf, sizeof buf, 0) <= 0) break;
    }
  });
  const std::string text = BoardText(80);
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::RingPresent(port));
    if (!core::CarrierPresent(port)) state.SkipWithError("carrier lost");
    line.Write(text);
  }
  stop = true;
  reader.join();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 80);
}
BENCHMARK(BM_SendLinePattern)->UseRealTime();

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The entry program waiting for a ring (range 0), or a module waiting for the
// caller's next key (range 1), for 10 seconds: the share of one core it uses.
void BM_IdleBoard(benchmark::State& state) {
  platform::RealClock clock;
  platform::HostDef def;
  def.ports[0] = Backend(false);
  def.ports[0].port = 0;
  def.ports[1] = platform::PortBackend{};
  core::SessionState session;
  platform::Ports ports(def, clock);
  core::PortContext port{session, ports, clock};
  port.modem.portName = "COM1:";
  port.modem.portSpeed = "2400";
  core::ChooseUartRegisters(port);
  platform::Line& line = core::OpenCallerPort(port);
  std::unique_ptr<line_test::Client> caller;
  if (state.range(0) == 1) {
    auto* modem = static_cast<platform::ModemLine*>(&line);
    caller = std::make_unique<line_test::Client>(modem->listeningPort());
    for (int i = 0; i < 200 && !core::RingPresent(port); ++i) line.Wait(0.05);
    line.Write("ATE0A\r");
    std::string reply;
    for (int i = 0; i < 200 && !core::CarrierPresent(port); ++i) line.Wait(0.05);
    line.Read(reply);
  }
  for (auto _ : state) {
    double cpu0 = CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    auto end = t0 + std::chrono::seconds(10);
    long wakeups = 0;
    while (std::chrono::steady_clock::now() < end) {
      // What the waiting loops test on every pass: ring or carrier, and a key.
      if (state.range(0) == 0 && core::RingPresent(port)) break;
      if (state.range(0) == 1 && !core::CarrierPresent(port)) break;
      if (line.Available() > 0) break;
      line.Wait(1.0);
      ++wakeups;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / wall;
    state.counters["wakeups_per_s"] = wakeups / wall;
  }
  state.SetLabel(state.range(0) ? "waiting for a key" : "waiting for a call");
}
BENCHMARK(BM_IdleBoard)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
