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
std::vector<std::string> Matches(const std::vector<std::string>& folders, const std::regex& pattern) {
  std::vector<std::string> hits;
  const fs::path root = BOARD_SOURCE_DIR;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& p = entry.path();
      if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
      const std::string name = fs::relative(p, root).string();
      if (name.find("/tests/") != std::string::npos) continue;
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

// What reaches the host: its file, process, terminal and time calls, and the board
// directory's host paths (DosFiles::HostPath is for the platform layer).
const std::regex& HostReach() {
  static const std::regex host(
      R"(#\s*include\s*<(filesystem|fstream|cstdio|chrono|thread|ctime|unistd\.h|fcntl\.h|dirent\.h|termios\.h)"
      R"(|poll\.h|signal\.h|spawn\.h|crypt\.h|sys/[a-z_]+\.h)>|std::filesystem|\bHostPath\s*\(|\bsignal\s*\()");
  return host;
}

TEST(Layers, ModuleCodeReachesTheHostOnlyThroughThePlatform) {
  const std::vector<std::string> modules = {"entry",   "messages",     "files",     "scripture", "textsearch",
                                            "chat",    "goodbye",      "quizzes",   "conversation",
                                            "boardlist", "outside"};
  EXPECT_THAT(Matches(modules, HostReach()), testing::IsEmpty());
}

TEST(Layers, TheSessionCoreReachesTheHostOnlyThroughThePlatform) {
  std::vector<std::string> hits;
  for (const std::string& hit : Matches({"core"}, HostReach()))
    if (hit.rfind("core/platform/", 0) != 0 && hit.rfind("core/base/", 0) != 0) hits.push_back(hit);
  EXPECT_THAT(hits, testing::IsEmpty());
}

TEST(Layers, TheToolsReachTheBoardsFilesOnlyThroughThePlatform) {
  // A tool reads the text the sysop names on its command line and prints with the
  // standard streams; the board's files it writes go through the platform.
  const std::regex host(
      R"(#\s*include\s*<(filesystem|unistd\.h|fcntl\.h|dirent\.h|poll\.h|signal\.h|spawn\.h|sys/[a-z_]+\.h)>)"
      R"(|std::filesystem|\bHostPath\s*\()");
  EXPECT_THAT(Matches({"tools"}, host), testing::IsEmpty());
}

TEST(Layers, ThePlatformIncludesOnlyItselfAndTheBase) {
  const std::regex upward(R"(#\s*include\s*"core/(?!platform/|base/))");
  EXPECT_THAT(Matches({"core/platform", "core/base"}, upward), testing::IsEmpty());
  const std::regex fromBase(R"(#\s*include\s*"core/(?!base/))");
  EXPECT_THAT(Matches({"core/base"}, fromBase), testing::IsEmpty());
}

}  // namespace
