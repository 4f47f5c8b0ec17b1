// A node's switchboard: callers arrive as descriptors from the node manager, and the
// manager hears whenever the node becomes free or busy, never a free node in the
// middle of a call.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "core/platform/line_io.h"
#include "core/platform/modem_line.h"
#include "core/platform/node.h"
#include "core/platform/switchboard.h"

namespace {

using platform::Switchboard;

// What the node has said to the manager within `ms`.
std::string Said(int managerFd, int ms = 200) {
  std::string out;
  pollfd p{managerFd, POLLIN, 0};
  while (poll(&p, 1, ms) > 0) {
    char buf[64];
    const ssize_t r = recv(managerFd, buf, sizeof buf, MSG_DONTWAIT);
    if (r <= 0) break;
    out.append(buf, size_t(r));
    ms = 50;
  }
  return out;
}

struct Node {
  int manager = -1, node = -1;
  Node() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
      manager = pair[0];
      node = pair[1];
    }
  }
  ~Node() { close(manager); }
};

TEST(NodeSwitchboard, SaysNothingUntilTheModemHasSaidWhatItIs) {
  Node n;
  Switchboard sb(n.node, platform::kBusyText, platform::kNoAnswerText, 30);
  ASSERT_TRUE(sb.handsOff());
  // A program started in the middle of a call: busy first, never a free moment.
  EXPECT_EQ(Said(n.manager), "");
  sb.SetBusy(true);
  sb.SetRinging(false);
  EXPECT_EQ(Said(n.manager), std::string(1, platform::kNodeBusy));
  sb.SetBusy(false);
  EXPECT_EQ(Said(n.manager), std::string(1, platform::kNodeFree));
  sb.SetBusy(false);  // no change, nothing said
  EXPECT_EQ(Said(n.manager, 50), "");
}

TEST(NodeSwitchboard, ACallerHandedOverIsTakenRingsAndFreesTheNodeOnlyWhenDone) {
  Node n;
  Switchboard sb(n.node, platform::kBusyText, platform::kNoAnswerText, 30);
  sb.SetBusy(false);
  sb.SetRinging(false);
  ASSERT_EQ(Said(n.manager), std::string(1, platform::kNodeFree));
  int caller[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, caller), 0);
  ASSERT_TRUE(platform::SendDescriptor(n.manager, caller[1]));
  close(caller[1]);
  // Taken, and held: busy.
  EXPECT_EQ(Said(n.manager), (std::string{platform::kNodeTaken, platform::kNodeBusy}));
  auto held = sb.Take();
  ASSERT_TRUE(held);
  EXPECT_EQ(Said(n.manager, 50), "");  // ringing: still busy
  sb.SetBusy(true);                    // answered
  sb.SetRinging(false);
  EXPECT_EQ(Said(n.manager, 50), "");
  sb.SetBusy(false);  // hung up
  EXPECT_EQ(Said(n.manager), std::string(1, platform::kNodeFree));
  held->fd.reset();
  close(caller[0]);
}

TEST(NodeSwitchboard, ACallerHandedToABusyNodeHearsTheBusyNotice) {
  Node n;
  Switchboard sb(n.node, platform::kBusyText, platform::kNoAnswerText, 30);
  sb.SetBusy(true);
  Said(n.manager);
  int caller[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, caller), 0);
  ASSERT_TRUE(platform::SendDescriptor(n.manager, caller[1]));
  close(caller[1]);
  std::string heard;
  pollfd p{caller[0], POLLIN, 0};
  for (int i = 0; i < 40 && poll(&p, 1, 100) > 0; ++i) {
    char buf[256];
    const ssize_t r = read(caller[0], buf, sizeof buf);
    if (r <= 0) break;
    heard.append(buf, size_t(r));
  }
  EXPECT_EQ(heard, platform::kBusyText);
  EXPECT_FALSE(sb.Take());
  close(caller[0]);
}

}  // namespace
