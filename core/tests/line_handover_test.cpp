// The caller's line crosses an exec into the next program: same connection, same
// modem state, and nothing typed ahead lost, a half-received telnet command included.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/platform/clock.h"
#include "core/platform/modem_line.h"
#include "core/platform/ports.h"
#include "tests/support/line_fakes.h"

namespace {

using line_test::Client;
using line_test::Eventually;

// A free loopback port, for a listener the child makes and hands on.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

TEST(LineHandOver, TypedAheadKeysAndTheCallCrossTheExec) {
  int port = FreePort();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    platform::HostDef def;
    def.ports[0].kind = platform::PortBackend::kModem;
    def.ports[0].host = "127.0.0.1";
    def.ports[0].port = port;
    platform::RealClock clock;
    platform::Ports ports(def, clock);
    platform::Line& line = ports.Open(platform::kCallerChannel, "COM1:2400,N,8,1");
    (void)!write(ready[1], "L", 1);
    std::string reply;
    for (int i = 0; i < 100 && !line.Ring(); ++i) line.Wait(0.05);
    line.Write("ATE0A\r");
    for (int i = 0; i < 100 && reply.find("CONNECT") == std::string::npos; ++i) {
      line.Wait(0.05);
      line.Read(reply);
    }
    (void)!write(ready[1], "C", 1);
    // Keys arrive; the board has not taken them when it hands over.
    for (int i = 0; i < 100 && line.Available() < 3; ++i) line.Wait(0.05);
    std::string state = platform::SaveLines(ports);
    std::string portText = std::to_string(port);
    (void)!write(ready[1], "S", 1);
    execl(BOARD_TEST_BIN_DIR "/line_handover_child", "line_handover_child", portText.c_str(), state.c_str(),
          static_cast<char*>(nullptr));
    _exit(99);
  }
  close(ready[1]);
  char mark = 0;
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  Client c(port);
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  ASSERT_EQ(mark, 'C');
  // "abc", and the first byte of a telnet command, before the hand-over.
  c.Send("abc\xff");
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  ASSERT_EQ(mark, 'S');
  usleep(100000);
  c.Send("\xfd\x18" "def\r\n");
  std::string got = c.ReadUntil("got:abcdef\r", 5);
  EXPECT_NE(got.find("got:abcdef\r"), std::string::npos);
  // The command completed in the new program, which refused the option.
  EXPECT_NE(got.find("\xff\xfc\x18"), std::string::npos);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(ready[0]);
}

TEST(LineHandOver, CallersWaitingOnBothModemsAreAnsweredAfterAFreshStart) {
  int port1 = FreePort(), port2 = FreePort();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    platform::HostDef def;
    for (int com : {0, 1}) {
      def.ports[com].kind = platform::PortBackend::kModem;
      def.ports[com].host = "127.0.0.1";
      def.ports[com].port = com == 0 ? port1 : port2;
      def.ports[com].raw = true;
    }
    platform::RealClock clock;
    platform::Ports ports(def, clock);
    platform::Line& first = ports.Open(platform::kCallerChannel, "COM1:2400,N,8,1");
    platform::Line* second = ports.PortLine(2);  // made, not opened: DTR stays down
    (void)!write(ready[1], "L", 1);
    // The caller on COM1 rings; the one on COM2 waits unrung.
    for (int i = 0; i < 100 && !first.Ring(); ++i) first.Wait(0.05);
    second->Wait(0.3);
    std::string kept = platform::SaveForRestart(ports);
    std::string p1 = std::to_string(port1), p2 = std::to_string(port2);
    execl(BOARD_TEST_BIN_DIR "/line_handover_child", "line_handover_child", "restart", p1.c_str(), p2.c_str(),
          kept.c_str(), static_cast<char*>(nullptr));
    _exit(99);
  }
  close(ready[1]);
  char mark = 0;
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  Client one(port1), two(port2);
  ASSERT_TRUE(one.ok());
  ASSERT_TRUE(two.ok());
  EXPECT_NE(one.ReadUntil("answered COM1\r\n", 10).find("answered COM1"), std::string::npos);
  EXPECT_NE(two.ReadUntil("answered COM2\r\n", 10).find("answered COM2"), std::string::npos);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(ready[0]);
}

TEST(LineHandOver, StateTextRestoresChannelsRegistersAndTheBiosTable) {
  platform::RealClock clock;
  platform::HostDef def;
  def.ports[0] = platform::PortBackend{};
  platform::Ports before(def, clock);
  before.bios().base[0] = 0x3E8;
  before.uart().registers(3).divisor = 6;
  auto fake = std::make_unique<line_test::FakeLine>();
  before.SetPortLine(3, std::move(fake));
  before.Open(platform::kCallerChannel, "COM1:19200");
  std::string text = platform::SaveLines(before);
  // The next program: same HOST.DEF, nothing behind COM3 in it, so the channel
  // cannot be taken over and is closed rather than left dangling.
  platform::Ports after(def, clock);
  platform::RestoreLines(after, text);
  EXPECT_EQ(after.bios().base[0], 0x3E8);
  EXPECT_EQ(after.uart().registers(3).divisor, 6);
  EXPECT_EQ(after.Channel(platform::kCallerChannel), nullptr);
  EXPECT_THROW(platform::RestoreLines(after, "garbage without fields"), std::runtime_error);
}

}  // namespace
