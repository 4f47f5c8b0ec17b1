/*
 * Resolves the host and port to a list of stream addresses and tries them in order until one can
 * be bound and listened on. Failures come back in the result's reason and are not thrown.
 */
#include "core/platform/tcp_listen.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace platform {

Listening ListenTcp(const std::string& host, int port, int backlog, bool nonBlocking) {
  Listening out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  // Nothing was resolved, so there is no list to free on this way out.
  if (rc != 0 || !found) {
    out.unresolved = true;
    out.reason = gai_strerror(rc);
    return out;
  }
  int err = 0;
  for (addrinfo* a = found; a && !out.fd; a = a->ai_next) {
    UniqueFd fd(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0),
                       a->ai_protocol));
    if (!fd) {
      err = errno;
      continue;
    }
    const int one = 1;
    setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd.get(), a->ai_addr, a->ai_addrlen) == 0 && listen(fd.get(), backlog) == 0) {
      out.fd = std::move(fd);
    } else {
      err = errno;
    }
  }
  freeaddrinfo(found);
  // Each failure overwrites the one before, so the reason given is that of the last address tried.
  if (!out.fd) out.reason = std::strerror(err);
  return out;
}

}  // namespace platform
