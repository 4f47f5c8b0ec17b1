// USER.DAT at a size a busy board reaches: reading and rewriting random records,
// and the full scan registration makes for a free record.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/platform/dos_files.h"
#include "core/session_state.h"
#include "core/user_record.h"

namespace {

constexpr long kRecords = 10000;

// Members are built in declaration order: the comma expression creates the directory before
// `files` is opened on it, and `users` refers to `files`. Reordering the fields would break this.
struct Board {
  std::filesystem::path dir;
  platform::DosFiles files;
  core::UserFile users;
  Board()
      : dir(std::filesystem::temp_directory_path() / ("user-bench-" + std::to_string(getpid()))),
        files((std::filesystem::create_directories(dir), dir)),
        users(files) {
    platform::RecordFile f(files, "USER.DAT", core::kUserRecordLength);
    // Records count from 1, which is why the benchmarks pick from 1 to kRecords and not from 0.
    for (long n = 1; n <= kRecords; ++n) {
      core::UserRecord r;
      r.Set(core::UserRecord::kFirstName, "CALLER");
      r.Set(core::UserRecord::kLastName, "NUMBER" + std::to_string(n));
      f.Put(n, r.bytes());
    }
  }
  ~Board() { std::filesystem::remove_all(dir); }
};

// Built on the first call and shared by the benchmarks, which call it ahead of their timed loops,
// so filling the file is not measured. The directory goes when the program exits.
Board& TheBoard() {
  static Board b;
  return b;
}

void BM_ReadRandomRecord(benchmark::State& state) {
  Board& b = TheBoard();
  // The fixed seed gives the same sequence of picks on every run.
  std::mt19937 rng(1);
  std::uniform_int_distribution<long> pick(1, kRecords);
  for (auto _ : state) benchmark::DoNotOptimize(b.users.Read(pick(rng)));
}
BENCHMARK(BM_ReadRandomRecord);

void BM_RewriteRandomRecord(benchmark::State& state) {
  Board& b = TheBoard();
  std::mt19937 rng(2);
  std::uniform_int_distribution<long> pick(1, kRecords);
  for (auto _ : state)
    b.users.Update(pick(rng), [](core::UserRecord& r) { r.SetNumber(core::UserRecord::kMinutesToday, 42); });
}
BENCHMARK(BM_RewriteRandomRecord);

void BM_FullScanForFreeRecord(benchmark::State& state) {
  Board& b = TheBoard();
  for (auto _ : state) {
    core::SessionState s;
    core::UserRecord fresh;
    benchmark::DoNotOptimize(core::findFreeRecord(b.users, fresh, s));
  }
  // Counts each scan as kRecords items, so the rate reads as records per second, not scans.
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FullScanForFreeRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
