// Descriptors the platform owns, and listening for callers on a TCP address.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "core/base/board_error.h"
#include "core/platform/clock.h"
#include "core/platform/line_io.h"
#include "core/platform/line_state.h"
#include "core/platform/modem_line.h"
#include "core/platform/tcp_listen.h"
#include "core/platform/unique_fd.h"

namespace {

using platform::UniqueFd;

bool Closed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

platform::PortBackend ModemOn(int port) {
  platform::PortBackend backend;
  backend.kind = platform::PortBackend::kModem;
  backend.host = "127.0.0.1";
  backend.port = port;
  return backend;
}

TEST(UniqueFd, ClosesOnceWhereverItsDescriptorGoes) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  {
    UniqueFd a(p[0]);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a);
    b = std::move(b);  // itself: still held
    EXPECT_EQ(b.get(), p[0]);
    UniqueFd c;
    c = std::move(b);
    EXPECT_FALSE(Closed(p[0]));
  }
  EXPECT_TRUE(Closed(p[0]));
  UniqueFd w(p[1]);
  const int kept = w.release();
  EXPECT_FALSE(w);
  EXPECT_FALSE(Closed(kept));
  w.reset(kept);
  w.reset(kept);  // the same descriptor again is not closed
  EXPECT_FALSE(Closed(kept));
  EXPECT_EQ(w.Close(), 0);
  EXPECT_TRUE(Closed(kept));
  EXPECT_EQ(w.Close(), 0);  // nothing left to close
}

TEST(ListenTcp, ListensClosedOnExecWithAddressReuseOnV4AndV6) {
  struct Case {
    const char* host;
    bool nonBlocking;
  };
  for (const Case& c : {Case{"127.0.0.1", true}, Case{"127.0.0.1", false}, Case{"::1", true}}) {
    SCOPED_TRACE(c.host);
    platform::Listening l = platform::ListenTcp(c.host, 0, 16, c.nonBlocking);
    if (std::string(c.host) == "::1" && !l.fd && !l.unresolved) GTEST_SKIP() << "no IPv6 loopback: " << l.reason;
    ASSERT_TRUE(l.fd) << l.reason;
    const int fd = l.fd.get();
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ((fcntl(fd, F_GETFL) & O_NONBLOCK) != 0, c.nonBlocking);
    int on = 0;
    socklen_t len = sizeof on;
    ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, &len), 0);
    EXPECT_EQ(on, 1);
    ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &on, &len), 0);
    EXPECT_EQ(on, 1);
  }
}

// A port that is taken: the helper says why and holds nothing; the modem reports it
// as the board's device error naming the address.
TEST(ListenTcp, ATakenPortIsSaidAndLeavesNothingOpen) {
  platform::Listening first = platform::ListenTcp("127.0.0.1", 0, 16, true);
  ASSERT_TRUE(first.fd);
  const int port = platform::LocalPort(first.fd.get());
  platform::Listening again = platform::ListenTcp("127.0.0.1", port, 16, true);
  EXPECT_FALSE(again.fd);
  EXPECT_FALSE(again.unresolved);
  EXPECT_EQ(again.reason, "Address already in use");

  platform::TestClock clock;
  try {
    platform::ModemLine line(ModemOn(port), clock);
    ADD_FAILURE() << "a taken port was listened on";
  } catch (const core::BoardError& e) {
    EXPECT_EQ(e.code(), core::kDeviceUnavailable);
    EXPECT_NE(std::string(e.what()).find("modem 127.0.0.1:" + std::to_string(port) + ": Address already in use"),
              std::string::npos)
        << e.what();
  }
}

// A program that takes over a call whose port it then cannot listen on gives up the
// line with the error: the caller's connection is closed, not left open with nobody
// serving it.
TEST(ListenTcp, ACallTakenOverIsClosedWhenThePortCannotBeHad) {
  platform::Listening taken = platform::ListenTcp("127.0.0.1", 0, 16, true);
  ASSERT_TRUE(taken.fd);
  int call[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, call), 0);
  UniqueFd caller(call[1]);
  platform::StateWriter saved;
  saved.Add("listen", -1LL);
  saved.Add("call", static_cast<long long>(call[0]));
  platform::TestClock clock;
  EXPECT_THROW(platform::ModemLine(ModemOn(platform::LocalPort(taken.fd.get())), clock, platform::StateReader(saved.text())), core::BoardError);
  EXPECT_TRUE(Closed(call[0]));
  char b;
  EXPECT_EQ(read(caller.get(), &b, 1), 0);  // the caller sees the line drop
}

}  // namespace
