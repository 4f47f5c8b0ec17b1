// Debian's telnet client calling the emulated modem: keys arrive one by one,
// Return as one carriage return, 0xFF intact both ways.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "core/platform/clock.h"
#include "core/platform/modem_line.h"
#include "tests/support/line_fakes.h"
#include "tests/support/must_run.h"

namespace {

using line_test::Eventually;

class TelnetClient {
 public:
  explicit TelnetClient(int port) {
    std::string portText = std::to_string(port);
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      // A terminal of the PC's kind: the bytes arrive as the board sends them.
      setenv("TERM", "ansi", 1);
      execl("/usr/bin/telnet", "telnet", "127.0.0.1", portText.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TelnetClient() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  // What the telnet client shows on its terminal.
  std::string Screen() {
    char buf[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) break;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      screen_.append(buf, static_cast<size_t>(n));
    }
    return screen_;
  }
  void Type(std::string_view keys) { (void)!write(master_, keys.data(), keys.size()); }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string screen_;
};

TEST(TelnetClient, KeysReturnAndFFArriveIntact) {
  if (!std::filesystem::exists("/usr/bin/telnet")) SKIP_UNLESS_CI("no telnet client");
  platform::RealClock clock;
  platform::PortBackend backend;
  backend.kind = platform::PortBackend::kModem;
  backend.host = "127.0.0.1";
  backend.connectText = "2400";
  platform::ModemLine line(backend, clock, {0.3, 0.3, 10, 5});
  line.SetDtr(true);
  TelnetClient client(line.listeningPort());
  ASSERT_TRUE(Eventually([&] { return line.Ring(); }, 5));
  line.Write("ATE0A\r");
  std::string got;
  ASSERT_TRUE(Eventually([&] { line.Wait(0.05); line.Read(got); return got.find("CONNECT 2400") != std::string::npos; }));
  line.Write("Welcome\n\r");
  ASSERT_TRUE(Eventually([&] { return client.Screen().find("Welcome") != std::string::npos; }, 5));
  // Let the option exchange settle, so the client is in character mode.
  for (int i = 0; i < 10; ++i) line.Wait(0.05);
  line.Read(got);

  auto key = [&](std::string_view typed, std::string_view want) {
    client.Type(typed);
    std::string in;
    bool ok = Eventually([&] { line.Wait(0.05); line.Read(in); return in.size() >= want.size(); }, 5);
    // Give a trailing byte (a LF after CR) the chance to show itself.
    for (int i = 0; i < 4; ++i) {
      line.Wait(0.05);
      line.Read(in);
    }
    EXPECT_TRUE(ok);
    return in;
  };
  EXPECT_EQ(key("x", "x"), "x");  // one key, not a line
  EXPECT_EQ(key("\r", "\r"), "\r");
  EXPECT_EQ(key("\xff", "\xff"), "\xff");

  line.Write("[\xff]");
  EXPECT_TRUE(Eventually([&] { return client.Screen().find("[\xff]") != std::string::npos; }, 5));
}

}  // namespace
