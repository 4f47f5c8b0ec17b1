// FdLine: a caller's line over a plain descriptor (one end of a socket pair) that
// stays open across exec, standing in for the line layer in tests and benchmarks
// of the hand-over between real programs. Its state is just the descriptor.
#pragma once

#include <string>
#include <string_view>

#include "core/platform/line.h"

namespace testing_support {

class FdLine : public platform::Line {
 public:
  explicit FdLine(int fd);  // takes `fd`, clears its close-on-exec flag
  ~FdLine() override;

  void Write(std::string_view bytes) override;
  size_t Read(std::string& into) override;
  size_t Available() override;
  bool Carrier() override;
  bool Ring() override { return false; }
  void SetDtr(bool) override {}
  void SetRts(bool) override {}
  void SetSpeed(long) override {}
  bool Wait(double seconds) override;
  std::string SaveState() override;  // "fd=N"

  int fd() const { return fd_; }
  void Release() { fd_ = -1; }  // leaves the descriptor open for the next program

 private:
  int fd_;
};

// Installs save and restore hooks that carry an FdLine on channel 10 across exec.
void InstallFdLineHooks();

}  // namespace testing_support
