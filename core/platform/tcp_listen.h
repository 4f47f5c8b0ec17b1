// Listening for callers on a TCP address: the modem's telephone line, the node
// manager's telnet way in and the gateway's.
#pragma once

#include <string>

#include "core/platform/unique_fd.h"

namespace platform {

struct Listening {
  UniqueFd fd;              // the listening socket, closed on exec; none when it failed
  bool unresolved = false;  // the host name itself could not be looked up
  std::string reason;       // why not, in the resolver's or the host's words
};

// A socket listening on `host`:`port` (0: a free port), on the first of the host's
// addresses, IPv4 or IPv6, that takes it. Address reuse is on, so a board started
// again at once finds its port free while old connections linger.
Listening ListenTcp(const std::string& host, int port, int backlog, bool nonBlocking);

}  // namespace platform
