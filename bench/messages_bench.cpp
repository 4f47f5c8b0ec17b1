// The message files at the size a busy board reaches: a base of 32,000 messages.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/numbers.h"
#include "core/platform/dos_files.h"
#include "messages/append_message.h"
#include "messages/message_base.h"

namespace {

namespace fs = std::filesystem;
using namespace messages;

constexpr long kMessages = 32000;

messages::NewMessage Message(const std::string& subject) {
  NewMessage m;
  m.stamp = "910130 at 12:00:00";
  m.to = "*ALL*";
  m.from = "JOHN DOE,3";
  m.subject = subject;
  m.addresseeLastName = "*ALL*";
  m.senderLastName = "DOE";
  m.restriction = "A";
  m.networkName = "LAMPLIGHT";
  m.noticeDate = "910131";
  m.lines = {"A line of text for the benchmark " + std::string(1, kSoftLineEnd)};
  return m;
}

// A board folder holding GENERAL with 32,000 messages: most are a header alone (the
// 16-bit record numbers leave no room for more), one in 42 has a text record.
struct BigBase {
  fs::path dir;
  uint64_t msgSize = 0;
  std::string firstRecord;
  std::string idx;

  BigBase() {
    std::string tmpl = (fs::temp_directory_path() / "msgbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    fs::create_directories(dir / "NET");
    std::string msg = BlankRecord(EditorBaseHeader(kMessages, 5), kMessageRecordLength);
    long p = 2;
    std::string text = BlankRecord("Some words of message text " + std::string(1, kSoftLineEnd),
                                   kMessageRecordLength);
    for (long n = 1; n <= kMessages; ++n) {
      long t = n % 42 == 0 ? 1 : 0;
      idx += BlankRecord(core::Bare(p), kIndexRecordLength);
      msg += BuildHeader(Message("Subject " + core::Bare(n)), n, 5, "GENERAL", t).bytes();
      if (t) msg += text;
      p += 1 + t;
    }
    idx += BlankRecord(core::Bare(p), kIndexRecordLength);
    msg += EndMarkerRecord();
    std::ofstream(dir / "GENERAL.MSG", std::ios::binary) << msg;
    std::ofstream(dir / "GENERAL.IDX", std::ios::binary) << idx;
    msgSize = msg.size();
    firstRecord = msg.substr(0, kMessageRecordLength);
    Restore();
  }
  ~BigBase() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Puts the base back as it was made, before the next append.
  void Restore() {
    fs::resize_file(dir / "GENERAL.MSG", msgSize);
    platform::DosFiles files(dir);
    platform::RecordFile msg(files, "GENERAL.MSG", kMessageRecordLength);
    msg.Put(1, firstRecord);
    msg.Put(long(msgSize / kMessageRecordLength), EndMarkerRecord());
    std::ofstream(dir / "GENERAL.IDX", std::ios::binary) << idx;
    // The copies and the notices are there on a working board; they start empty.
    for (const char* name : {"INDEX.MSG", "NET/GENERAL.NET", "NET/INDEX.NET"}) {
      std::ofstream(dir / name, std::ios::binary | std::ios::trunc);
    }
  }
};

BigBase& Base() {
  static BigBase base;
  return base;
}

void BM_ReadRandomMessage(benchmark::State& state) {
  platform::DosFiles files(Base().dir);
  auto base = OpenBase(files, "", "GENERAL", 5, RepairVariant::kReader);
  if (base->count() != kMessages) state.SkipWithError("base not consistent");
  std::mt19937 rng(1);
  for (auto _ : state) {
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
    base.idx().Put(kMessages + 1, BlankRecord("1", kIndexRecordLength));
    state.ResumeTiming();
    CheckReport report = base.Check(5, RepairVariant::kEditor);
    if (!report.repaired || report.count != kMessages) state.SkipWithError("repair failed");
  }
}
BENCHMARK(BM_FullRepair)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
