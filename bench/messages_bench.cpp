// The message files at the size a busy board reaches: a base of 32,000 messages.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "messages/append_message.h"
#include "messages/message_base.h"

#include "bench/big_base.h"

namespace {

using namespace messages;
using bench::Base;
using bench::kMessages;
using bench::Message;

// Times reading, appending to and repairing one shared message base, which is built on first use.
// Reading opens the base once, ahead of the loop, while each append opens it anew as part of the
// timed work. The appends and the repair change the files the others use, so each append is undone
// and each damaged index must come back repaired.
void BM_ReadRandomMessage(benchmark::State& state) {
  platform::DosFiles files(Base().dir);
  auto base = OpenBase(files, "", "GENERAL", 5, RepairVariant::kReader);
  if (base->count() != kMessages) state.SkipWithError("base not consistent");
  std::mt19937 rng(1);
  for (auto _ : state) {
    // The remainder runs from 0 to 31999, so n covers messages 1 to 32000; the fixed seed gives
    // the same order in every run.
    long n = 1 + long(rng() % kMessages);
    MessageHeader h = base->ReadHeader(n);
    auto lines = base->ReadText(n);
    benchmark::DoNotOptimize(h);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_ReadRandomMessage);

// The whole save (open and check, pack, every write) without the flush.
void AppendOnce(platform::DosFiles& files, bool flush) {
  MessageDirs dirs{"", "NET\\"};
  auto base = OpenBase(files, "", "GENERAL", 5, RepairVariant::kEditor);
  AppendPlan plan = PlanAppend(files, dirs, *base, Message("Benchmark"));
  ApplyWrites(files, *base, plan, plan.writes.size(), flush);
}

void BM_Append(benchmark::State& state) {
  bool flush = state.range(0) != 0;
  platform::DosFiles files(Base().dir);
  for (auto _ : state) {
    AppendOnce(files, flush);
    state.PauseTiming();
    // Untimed, and needed after each append: the base already ends at record 32763 (a header,
    // 32000 messages, 761 texts and the end marker) and would otherwise keep growing.
    Base().Restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Append)->Arg(0)->ArgName("flush")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Append)->Arg(1)->ArgName("flush")->Unit(benchmark::kMicrosecond);

void BM_FullRepair(benchmark::State& state) {
  platform::DosFiles files(Base().dir);
  MessageBase base(files, "", "GENERAL");
  for (auto _ : state) {
    state.PauseTiming();
    // Spoils the closing index entry, which held 32763, the end marker's record. It is done before
    // every check, since the previous pass has repaired it.
    base.idx().Put(kMessages + 1, BlankRecord("1", kIndexRecordLength));
    state.ResumeTiming();
    CheckReport report = base.Check(5, RepairVariant::kEditor);
    if (!report.repaired || report.count != kMessages) state.SkipWithError("repair failed");
  }
}
BENCHMARK(BM_FullRepair)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
