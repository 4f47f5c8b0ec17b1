// The gateway's listener: a blocking socket, and the address named when it cannot be had.
#include "gateway/listen.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/platform/line_io.h"

namespace gateway {
namespace {

TEST(GatewayListen, BlocksAndNamesTheAddressItCannotHave) {
  const platform::UniqueFd first = ListenOn("127.0.0.1", 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(fcntl(first.get(), F_GETFL) & O_NONBLOCK, 0);  // each accept waits, in the gateway's own loop
  const int port = platform::LocalPort(first.get());
  try {
    ListenOn("127.0.0.1", port);
    ADD_FAILURE() << "a taken port was listened on";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "127.0.0.1:" + std::to_string(port) + ": Address already in use");
  }
}

}  // namespace
}  // namespace gateway
