// The tests' temporary folder is gone once its test is over, however the test ended.
#include "tests/support/temp_dir.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

enum class End { kScopeLeft, kAbort, kSanitizerReport };

// Runs a process that makes a folder and ends as `end` says; returns the folder's path.
std::string FolderOfAProcessThatEnds(End end) {
  int report[2];
  if (::pipe(report) != 0) return "";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 2);  // the report and the abort say nothing to the test's log
    {
      testing_support::TempDir dir;
      dir.Write("SUB/FILE.TXT", "x");
      const std::string path = dir.path().string() + "\n";
      if (::write(report[1], path.data(), path.size()) != ssize_t(path.size())) ::_exit(2);
      if (end == End::kAbort) std::abort();
      if (end == End::kSanitizerReport) {
        volatile int most = INT_MAX;
        most = most + 1;  // ends the process, as every runtime error of the test build does
      }
    }
    ::_exit(0);
  }
  ::close(report[1]);
  std::string path;
  char c;
  while (::read(report[0], &c, 1) == 1 && c != '\n') path += c;
  ::close(report[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return path;
}

TEST(TempDirTest, IsRemovedWhenItsTestEndsAndWhenItsProcessDies) {
  const bool sanitized = ::dlsym(RTLD_DEFAULT, "__sanitizer_set_death_callback") != nullptr;
  for (End end : {End::kScopeLeft, End::kAbort, End::kSanitizerReport}) {
    if (end == End::kSanitizerReport && !sanitized) continue;
    const std::string path = FolderOfAProcessThatEnds(end);
    ASSERT_FALSE(path.empty()) << int(end);
    EXPECT_FALSE(std::filesystem::exists(path)) << int(end);
  }
}

}  // namespace
