// The message reader's own work at the sizes a busy board reaches: showing one
// message of a 32,000-message base, a find by subject over it, and a global survey
// of 100,000 new-message notices. The caller's line takes every byte at once and
// types from a script, so what is timed is the board's work alone.
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <string>

#include "bench/big_base.h"
#include "core/module.h"
#include "core/platform/clock.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/session_messages.h"
#include "messages/notices.h"
#include "messages/reader_routines.h"

namespace {

using namespace messages;

// A caller who reads everything at once and types the keys of a script.
class ScriptLine : public platform::Line {
 public:
  void Write(std::string_view bytes) override { written += bytes.size(); }
  size_t Read(std::string& into) override {
    size_t n = keys.size();
    into += keys;
    keys.clear();
    return n;
  }
  size_t Available() override { return keys.size(); }
  bool Carrier() override { return true; }
  bool Ring() override { return false; }
  void SetDtr(bool) override {}
  void SetRts(bool) override {}
  void SetSpeed(long) override {}
  bool Wait(double) override { return !keys.empty(); }
  std::string SaveState() override { return {}; }
  std::string keys;
  size_t written = 0;
};

// The reader on the benchmark base, with a caller of level 9 in GENERAL.
struct ReaderRun {
  platform::DosFiles files{bench::Base().dir};
  platform::TestClock clock;
  platform::LocalConsole console;
  core::SessionState state;
  ScriptLine line;
  core::Module m{state, files, clock, console};
  reader::Session r{m};
  ReaderRun() {
    core::SessionState& s = state;
    s.firstName() = "JOHN";
    s.lastName() = "DOE";
    s.userRecordNumber() = 1;
    s.accessLevel() = 9;
    s.terminalWidth() = 80;
    s.screenLines() = 24;
    s.portNumber() = 1;
    s.baudRate() = 2400;
    s.sessionEndMinute() = 23 * 60;
    s.genderClass() = "Y";
    s.messageBaseName() = "GENERAL";
    core::MessageBaseLevel(s) = 5;
    m.callerLine = &line;
  }
};

// One read command: the number typed, the message shown with its header, counted
// and marked, and the prompt shown again.
void BM_ShowMessage(benchmark::State& state) {
  ReaderRun run;
  const long n = 16002;  // a message with a text record
  for (auto _ : state) {
    // Typed from the caller's macro, out of reach of the key check between text
    // records (a macro also leaves out the reply question).
    run.m.s.macroText() = std::to_string(n) + "\r\r";
    run.m.s.macroMode() = 1;
    reader::ReadPrompt(run.r);
  }
  state.counters["bytes"] = benchmark::Counter(double(run.line.written) / double(state.iterations()));
}
BENCHMARK(BM_ShowMessage)->Unit(benchmark::kMicrosecond);

// A find by subject: every header of the base examined, the one match shown.
void BM_FindBySubject(benchmark::State& state) {
  ReaderRun run;
  for (auto _ : state) {
    run.m.s.macroText() = "N";
    run.m.s.macroMode() = 1;
    core::SearchField(run.state) = "S";
    core::SearchText(run.state) = "Subject 31999";
    core::MessageSearchFirst(run.state) = 0;
    if (!reader::ResumeFind(run.r)) state.SkipWithError("no match");
  }
}
BENCHMARK(BM_FindBySubject)->Unit(benchmark::kMillisecond);

constexpr long kNotices = 100000;

// INDEX.MSG with 100,000 notices across the base's levels; the caller last
// surveyed 500 notices ago and answers every continue question with yes.
void BM_GlobalSurvey(benchmark::State& state) {
  ReaderRun run;
  run.state.accessLevel() = 5;
  namespace fs = std::filesystem;
  {
    platform::RecordFile index(run.files, "INDEX.MSG", kNoticeRecordLength);
    std::string all = NoticeCounterRecord(kNotices + 1);
    for (long i = 2; i <= kNotices + 1; ++i) {
      NewMessageNotice n;
      n.set(NewMessageNotice::kAddresseeField, "0");
      n.set(NewMessageNotice::kKindField, "S");
      n.set(NewMessageNotice::kLevelDigitField, core::Bare(i % 9));
      n.set(NewMessageNotice::kStemField, "GENERAL");
      n.set(NewMessageNotice::kNumberField, core::Bare(1 + i % bench::kMessages));
      n.set(NewMessageNotice::kDateField, "910130");
      n.set(NewMessageNotice::kToLastNameField, "*ALL*");
      n.set(NewMessageNotice::kFromLastNameField, "DOE");
      n.set(NewMessageNotice::kRestrictionField, "A");
      n.set(NewMessageNotice::kSubjectField, "Subject " + core::Bare(i));
      all += n.bytes();
    }
    index.Put(1, all.substr(0, kNoticeRecordLength));
    for (long i = 2; i <= kNotices + 1; ++i) {
      index.Put(i, all.substr(size_t(i - 1) * kNoticeRecordLength, kNoticeRecordLength));
    }
  }
  size_t lines = 0;
  for (auto _ : state) {
    SetSurveyMark(run.files, "", 1, kNotices + 1 - 500);
    run.m.s.macroText() = std::string(kNotices / 10, 'Y');
    run.m.s.macroMode() = 1;
    size_t before = run.line.written;
    reader::GlobalSurvey(run.r);
    lines = (run.line.written - before) / 81;
  }
  state.counters["lines"] = double(lines);
  std::error_code ec;
  fs::remove(bench::Base().dir / "INDEX.MSG", ec);
}
BENCHMARK(BM_GlobalSurvey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
