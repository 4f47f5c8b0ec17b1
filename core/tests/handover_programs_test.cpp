// The hand-over between real module programs: exec in the same process, the block
// and the caller's line carried across, nothing typed ahead lost.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using testing::HasSubstr;

struct Call {
  pid_t pid = -1;
  int line = -1;  // the caller's end of the line
};

// Starts the probe as the first program of a call in `board`, the line on a socket pair.
Call StartProbe(const testing_support::TempDir& board, const std::vector<std::string>& extra) {
  int sv[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  std::string probe = std::string(BOARD_TEST_BIN_DIR) + "/handover_probe";
  std::vector<std::string> args{probe, "--line-fd=" + std::to_string(sv[1]), "--headless"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, board.path().c_str());
  posix_spawn_file_actions_adddup2(&actions, sv[1], sv[1]);  // clears close-on-exec
  Call call;
  EXPECT_EQ(posix_spawn(&call.pid, probe.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(sv[1]);
  call.line = sv[0];
  return call;
}

// What the call sends until it ends (bounded: 10 s), and its exit status.
std::pair<std::string, int> Finish(Call& call) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool open = true;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{call.line, POLLIN, 0};
    if (open && poll(&p, 1, 100) > 0) {
      char buf[512];
      ssize_t n = read(call.line, buf, sizeof buf);
      if (n > 0) out.append(buf, size_t(n));
      open = n > 0;
    } else if (!open) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int status;
    if (waitpid(call.pid, &status, WNOHANG) == call.pid) {
      call.pid = -1;
      close(call.line);
      return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
  }
  kill(call.pid, SIGKILL);
  waitpid(call.pid, nullptr, 0);
  close(call.line);
  ADD_FAILURE() << "the call did not end within 10 s; it sent: " << out;
  return {out, -1};
}

TEST(HandOverPrograms, NextProgramGetsEverySlotAndTheKeysTypedAhead) {
  testing_support::TempDir board;
  std::filesystem::create_symlink(std::string(BOARD_TEST_BIN_DIR) + "/handover_probe",
                                  board.path() / "PROBE.OVL");
  Call call = StartProbe(board, {});
  ASSERT_EQ(write(call.line, "XYZ", 3), 3);
  auto [out, status] = Finish(call);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(out, HasSubstr("got:XYZ\n\r"));
  std::string before = board.Read("PROBE.IN"), after = board.Read("PROBE.OUT");
  EXPECT_GT(before.size(), 200u);
  EXPECT_EQ(after, before);
  EXPECT_EQ(board.Read("-ERRORS-.ERR"), "");
}

TEST(HandOverPrograms, MissingModuleFilesEndInTheLogNotInALoop) {
  testing_support::TempDir board;
  Call call = StartProbe(board, {"--target=WNOWHERE.OVL", "--hops=1"});
  auto [out, status] = Finish(call);
  EXPECT_NE(status, 0);
  // The target, the main menu, the goodbye module and the entry program: each once.
  std::string log = board.Read("-ERRORS-.ERR");
  size_t lines = 0;
  for (size_t p = log.find("PROBE Error 53  in line"); p != std::string::npos;
       p = log.find("PROBE Error 53  in line", p + 1))
    ++lines;
  EXPECT_EQ(lines, 4u) << log;
}

}  // namespace
