// Several processes that act as the board's nodes at once, for tests of the files
// they share: each runs `work(node, round)` for every round, and all of them start
// each round together, so that what two nodes do "at the same moment" really does
// meet. Bounded: a node that waits more than a few seconds for the others gives up.
#pragma once

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace testing_support {

// Returns the number of nodes that failed (threw, or lost the others).
inline int RunForkedNodes(int nodes, int rounds, const std::function<void(int node, int round)>& work) {
  void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return nodes;
  auto* arrived = new (shared) std::atomic<int>(0);
  std::vector<pid_t> pids;
  for (int node = 0; node < nodes; ++node) {
    const pid_t pid = fork();
    if (pid < 0) break;
    if (pid == 0) {
      int rc = 0;
      try {
        for (int round = 0; round < rounds && rc == 0; ++round) {
          arrived->fetch_add(1);
          const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (arrived->load() < nodes * (round + 1)) {
            if (std::chrono::steady_clock::now() > giveUp) rc = 2;
            if (rc) break;
            std::this_thread::yield();
          }
          if (rc == 0) work(node, round);
        }
      } catch (const std::exception&) {
        rc = 1;
      }
      // The others must not wait for a node that stopped.
      if (rc) arrived->fetch_add(nodes * rounds);
      _exit(rc);
    }
    pids.push_back(pid);
  }
  int failed = nodes - int(pids.size());
  for (pid_t pid : pids) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  munmap(shared, sizeof(std::atomic<int>));
  return failed;
}

}  // namespace testing_support
