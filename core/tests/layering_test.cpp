// The board's layers, read from its sources: module code reaches the host only
// through the platform layer, and the platform layer stands on the base alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lines of the non-test sources under `folders` that match `pattern`.
std::vector<std::string> Matches(const std::vector<std::string>& folders, const std::regex& pattern,
                                 const std::vector<std::string>& allowed = {}) {
  std::vector<std::string> hits;
  const fs::path root = BOARD_SOURCE_DIR;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& p = entry.path();
      if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
      const std::string name = fs::relative(p, root).string();
      if (name.find("/tests/") != std::string::npos) continue;
      bool skip = false;
      for (const std::string& a : allowed) skip = skip || name == a;
      if (skip) continue;
      std::ifstream in(p);
      int n = 0;
      for (std::string line; std::getline(in, line);) {
        ++n;
        if (std::regex_search(line, pattern)) hits.push_back(name + ":" + std::to_string(n) + ": " + line);
      }
    }
  }
  return hits;
}

TEST(Layers, ModuleCodeReachesTheHostOnlyThroughThePlatform) {
  const std::vector<std::string> modules = {"entry",  "messages",     "files",     "scripture",
                                            "textsearch", "chat",   "goodbye",   "quizzes",
                                            "conversation", "boardlist", "outside", "news"};
  const std::regex host(
      R"(#\s*include\s*<(filesystem|fstream|unistd\.h|fcntl\.h|dirent\.h|termios\.h|poll\.h|signal\.h|spawn\.h|sys/[a-z_]+\.h)>)"
      R"(|std::filesystem|\bHostPath\s*\()");
  EXPECT_THAT(Matches(modules, host), testing::IsEmpty());
}

TEST(Layers, ThePlatformIncludesOnlyItselfAndTheBase) {
  const std::regex upward(R"(#\s*include\s*"core/(?!platform/|base/))");
  EXPECT_THAT(Matches({"core/platform", "core/base"}, upward), testing::IsEmpty());
  const std::regex fromBase(R"(#\s*include\s*"core/(?!base/))");
  EXPECT_THAT(Matches({"core/base"}, fromBase), testing::IsEmpty());
}

}  // namespace
