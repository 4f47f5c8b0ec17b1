// The logon search over a USER.DAT of 10,000 callers: a search that fails reads the
// whole file and sends the progress dots to the caller.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/module.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/user_record.h"
#include "entry/entry_call.h"
#include "entry/logon.h"

namespace {

// Times a logon from the splitting of the typed answer to the search result, once for a name that
// is not in the file and once for the caller in the last record. Whichever benchmark runs first
// builds the board, its user file and a silent caller's line; the other then uses the same board.
// That happens before the timed loop, so the cost of writing the file stays out of the figures.
constexpr long kRecords = 10000;

// A caller who reads everything and types nothing.
class SinkLine : public platform::Line {
 public:
  void Write(std::string_view bytes) override { written += bytes.size(); }
  size_t Read(std::string&) override { return 0; }
  size_t Available() override { return 0; }
  bool Carrier() override { return true; }
  bool Ring() override { return false; }
  void SetDtr(bool) override {}
  void SetRts(bool) override {}
  void SetSpeed(long) override {}
  // No key ever comes, so a wait ends at once with false and adds no sleep to the timing.
  bool Wait(double) override { return false; }
  std::string SaveState() override { return {}; }
  size_t written = 0;
};

struct Board {
  std::filesystem::path dir;
  platform::DosFiles files;
  platform::TestClock clock;
  platform::LocalConsole console;
  core::SessionState state;
  SinkLine line;
  // Declared last because it is given the state, files, clock and console, which must be built
  // before it and outlive it.
  core::Module m;
  // The comma expression makes the folder before files gets its path, so dir must stay declared
  // ahead of files.
  Board()
      : dir(std::filesystem::temp_directory_path() / ("logon-bench-" + std::to_string(getpid()))),
        files((std::filesystem::create_directories(dir), dir)),
        m(state, files, clock, console) {
    platform::RecordFile f(files, "USER.DAT", core::kUserRecordLength);
    // Record n holds CALLER NUMBERn with the password PWn: record 42 is CALLER NUMBER42, PW42.
    for (long n = 1; n <= kRecords; ++n) {
      core::UserRecord r;
      r.Set(core::UserRecord::kFirstName, "CALLER");
      r.Set(core::UserRecord::kLastName, "NUMBER" + std::to_string(n));
      r.Set(core::UserRecord::kPassword, "PW" + std::to_string(n));
      f.Put(n, r.bytes());
    }
    state.portNumber() = 1;
    state.baudRate() = 2400;
    m.callerLine = &line;
  }
  ~Board() { std::filesystem::remove_all(dir); }
};

Board& TheBoard() {
  static Board b;
  return b;
}

void BM_FailedLogonSearch(benchmark::State& state) {
  Board& b = TheBoard();
  entry::EntryCall call;
  call.logonAnswer = "NOBODY HERE;WRONG";
  for (auto _ : state) {
    entry::SplitLogonAnswer(call);
    benchmark::DoNotOptimize(entry::SearchUsers(b.m, call));
  }
}
BENCHMARK(BM_FailedLogonSearch)->Unit(benchmark::kMillisecond);

void BM_LogonSearchFindsTheLastRecord(benchmark::State& state) {
  Board& b = TheBoard();
  entry::EntryCall call;
  // Names record kRecords, so a change to that count needs the same change here.
  call.logonAnswer = "CALLER NUMBER10000;PW10000";
  for (auto _ : state) {
    entry::SplitLogonAnswer(call);
    benchmark::DoNotOptimize(entry::SearchUsers(b.m, call));
  }
}
BENCHMARK(BM_LogonSearchFindsTheLastRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
