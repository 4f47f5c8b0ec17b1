// The text search over a tree like a big board's information directories: 200 MB of
// text in 10 directories of 200 files each, the phrase near the end of five of them.
// The board's own search (no output to a caller) beside LC_ALL=C grep -r -i -l -F and
// rg -i -l -F -j1 on the same tree in the same run, cache warm.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/run_tool.h"
#include "core/platform/dos_names.h"
#include "textsearch/text_search.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDirectories = 10;
constexpr int kFilesPerDirectory = 200;
constexpr size_t kFileBytes = 100 * 1024;
constexpr const char* kPhrase = "the lamp that is lit";

// Lines of words, CR LF, from a fixed sequence so every run builds the same tree.
std::string Text(unsigned seed, size_t bytes) {
  static const char* const words[] = {"and", "the", "board", "caller", "message", "file", "of", "to",
                                      "in", "a", "sysop", "modem", "night", "light", "is", "that",
                                      "was", "for", "with", "every", "upload", "prayer", "line", "it"};
  std::string out;
  out.reserve(bytes + 80);
  unsigned x = seed * 2654435761u + 1;
  size_t lineStart = 0;
  while (out.size() < bytes) {
    x = x * 1103515245u + 12345u;
    out += words[(x >> 16) % (sizeof words / sizeof *words)];
    if (out.size() - lineStart > 68) {
      out += "\r\n";
      lineStart = out.size();
    } else {
      out += ' ';
    }
  }
  out.resize(bytes);
  return out;
}

bool treeMade = false;

const fs::path& Tree() {
  static const fs::path root = [] {
    treeMade = true;
    char tmpl[] = "/tmp/text-search-bench-XXXXXX";
    fs::path r = ::mkdtemp(tmpl);
    for (int d = 1; d <= kDirectories; ++d) {
      fs::create_directories(r / "INFO" / std::to_string(d));
      for (int f = 0; f < kFilesPerDirectory; ++f) {
        std::string text = Text(unsigned(d * 1000 + f), kFileBytes);
        if (d % 2 == 0 && f == 100) text.replace(kFileBytes - 300, 20, "The Lamp That Is Lit");
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.TXT", f);
        std::ofstream(r / "INFO" / std::to_string(d) / name, std::ios::binary) << text;
      }
    }
    return r;
  }();
  return root;
}

size_t Lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

// The median of `runs` timed runs of a tool, after one that warms the cache.
double ToolSeconds(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   size_t& found, int runs = 7) {
  bench::ToolRun run = bench::RunTool(args, env);
  if (!run.ok) return -1;
  found = Lines(run.out);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(bench::RunTool(args, env).seconds);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void BM_TextSearchBesideGrepAndRg(benchmark::State& state) {
  const fs::path& root = Tree();
  platform::DosFiles files(root);
  const std::string info = (root / "INFO").string();
  const std::string upper = "THE LAMP THAT IS LIT";
  textsearch::SearchCounts counts;
  textsearch::SearchDirectories(files, "INFO\\", kDirectories, upper, {});  // the cache warm
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    counts = textsearch::SearchDirectories(files, "INFO\\", kDirectories, upper, {});
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    total += s;
    state.SetIterationTime(s);
  }
  const double ours = total / double(state.iterations());
  size_t grepFound = 0, rgFound = 0;
  const double grep = ToolSeconds({"grep", "-r", "-i", "-l", "-F", kPhrase, info}, {"LC_ALL=C"}, grepFound);
  const double rg = ToolSeconds({"rg", "-i", "-l", "-F", "-j1", kPhrase, info}, {}, rgFound);
  state.counters["files"] = double(counts.searched);
  state.counters["found"] = double(counts.matched);
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["grep_ms"] = grep * 1e3;
  state.counters["grep_found"] = double(grepFound);
  state.counters["ratio_grep"] = grep > 0 ? ours / grep : -1;
  if (rg > 0) {
    state.counters["rg_ms"] = rg * 1e3;
    state.counters["rg_found"] = double(rgFound);
    state.counters["ratio_rg"] = ours / rg;
  } else {
    state.SetLabel("rg is not installed (make bench installs ripgrep)");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kDirectories * kFilesPerDirectory * int64_t(kFileBytes));
}
BENCHMARK(BM_TextSearchBesideGrepAndRg)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (treeMade) std::filesystem::remove_all(Tree());
  return 0;
}
