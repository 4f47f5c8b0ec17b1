// The local console on a terminal (a pseudo-terminal here): the screen drawn with
// ANSI sequences, keys turned into PC keys, the terminal's modes given back.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/platform/clock.h"
#include "core/platform/local_console.h"

namespace {

using testing::HasSubstr;

class Pty : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    close(master_);
  }
  // What the console drew so far.
  std::string Drawn() {
    std::string out;
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, size_t(n));
    }
    return out;
  }
  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(Pty, DrawsOnlyWhatChangedAndPlacesTheCursor) {
  platform::LocalConsole c;
  ASSERT_TRUE(c.AttachTerminalFd(dup(slave_)));
  Drawn();
  c.Locate(3, 5);
  c.Print("hello");
  std::string drawn = Drawn();
  EXPECT_THAT(drawn, HasSubstr("\x1b[3;1H    hello\x1b[K"));
  EXPECT_THAT(drawn, testing::EndsWith("\x1b[3;10H"));
  EXPECT_THAT(drawn, testing::Not(HasSubstr("\x1b[4;1H")));
  c.SetStatusLine("JOHN DOE in TEST");
  EXPECT_THAT(Drawn(), HasSubstr("\x1b[25;1HJOHN DOE in TEST\x1b[K"));
  c.SetCursorVisible(false);
  EXPECT_THAT(Drawn(), HasSubstr("\x1b[?25l"));
  // The PC's line drawing in UTF-8; a caller's control codes and colours never
  // reach the terminal.
  c.Locate(5, 1);
  c.Print("\xc4\xcd\x01\x1b]0;title\x07\x1b[1;33mYes\x1b[0m");
  std::string out = Drawn();
  EXPECT_THAT(out, HasSubstr("\x1b[5;1H─═ ]0;titleYes\x1b[K"));
  EXPECT_EQ(c.Row(5).substr(0, 3), "\xc4\xcd\x01");
}

TEST_F(Pty, KeysArriveAsPcKeys) {
  platform::LocalConsole c;
  ASSERT_TRUE(c.AttachTerminalFd(dup(slave_)));
  struct Case {
    std::string typed;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"\x1b[D", {std::string("\0K", 2)}},
      {"\x1b[A\x1b[6~", {std::string("\0H", 2), std::string("\0Q", 2)}},
      {"\x1bOP", {std::string("\0;", 2)}},
      {"a\x7f\r", {"a", "\b", "\r"}},
      {"\x1b", {"\x1b"}},  // escape alone is the sysop's escape
  };
  platform::TestClock clock;
  for (const Case& k : cases) {
    Type(k.typed);
    c.WaitKey(clock, 1.0);
    std::vector<std::string> got;
    for (std::string key; !(key = c.KeyIn()).empty();) got.push_back(key);
    EXPECT_EQ(got, k.keys);
  }
}

TEST_F(Pty, GivesTheTerminalBackAsItWas) {
  termios before;
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  {
    platform::LocalConsole c;
    ASSERT_TRUE(c.AttachTerminalFd(dup(slave_)));
    termios raw;
    tcgetattr(slave_, &raw);
    EXPECT_EQ(raw.c_lflag & ICANON, 0u);
    EXPECT_EQ(raw.c_lflag & ECHO, 0u);
  }
  termios after;
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// The console owns whatever it is given: a descriptor that is no terminal, or one
// given while a terminal is attached already, is closed, never left open.
TEST_F(Pty, EveryDescriptorGivenIsClosedOnce) {
  const auto closed = [](int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; };
  platform::LocalConsole c;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[1]);
  EXPECT_FALSE(c.AttachTerminalFd(pipeFds[0]));
  EXPECT_TRUE(closed(pipeFds[0]));
  const int first = dup(slave_);
  ASSERT_TRUE(c.AttachTerminalFd(first));
  const int second = dup(slave_);
  EXPECT_TRUE(c.AttachTerminalFd(second));
  EXPECT_TRUE(closed(second));
  EXPECT_EQ(c.keyboardFd(), first);
  c.ReleaseTerminal();
  EXPECT_TRUE(closed(first));
  EXPECT_FALSE(c.hasTerminal());
}

TEST(LocalConsole, HeadlessKeepsTheScreenModelAndTheKeyQueue) {
  platform::LocalConsole c;
  EXPECT_FALSE(c.hasTerminal());
  c.Print("ab\x1d" "c");  // 29 moves the cursor left, as the board's rub-out needs
  EXPECT_EQ(c.Row(1), "ac");
  c.PushKeys(std::string("\0Kx", 3));
  EXPECT_EQ(c.KeyIn(), std::string("\0K", 2));
  EXPECT_EQ(c.KeyIn(), "x");
  EXPECT_EQ(c.KeyIn(), "");
}

}  // namespace
