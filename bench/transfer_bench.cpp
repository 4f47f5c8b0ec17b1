// Zmodem through the board's relay on loopback: sz on the board's side run by the
// program runner on a telnet line, rz on the caller's side behind a telnet client.
// The relay must never be what holds a fast line back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "core/platform/programs.h"
#include "core/platform/stdio_line.h"
#include "core/tests/temp_dir.h"
#include "tests/support/telnet_receiver.h"

namespace {

void BM_ZmodemThroughTheRelay(benchmark::State& state) {
  const size_t size = size_t(state.range(0)) << 20;
  testing_support::TempDir dir;
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  const auto file = dir.Write("SEND/BIG.BIN", bytes);
  std::filesystem::create_directories(dir.path() / "RECV");
  platform::Programs programs({});
  platform::PortBackend telnet;
  telnet.kind = platform::PortBackend::kStdio;
  telnet.telnet = true;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir.path() / "RECV" / "BIG.BIN");
    auto [board, caller] = testing_support::LoopbackPair();
    platform::StdioLine line(telnet, board, board);
    testing_support::TelnetReceiver receiver(caller);
    state.ResumeTiming();
    std::thread side([&] { receiver.Receive({"rz", "-b"}, (dir.path() / "RECV").string()); });
    platform::ProgramRun run = programs.Run({"sz", "-b", file.string()}, &line, {});
    side.join();
    state.PauseTiming();
    if (!run.ok() || std::filesystem::file_size(dir.path() / "RECV" / "BIG.BIN") != size)
      state.SkipWithError("the transfer did not complete");
    receiver.HangUp();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_ZmodemThroughTheRelay)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
