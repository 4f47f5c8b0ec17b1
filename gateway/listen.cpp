#include "gateway/listen.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace gateway {

std::pair<std::string, int> SplitAddress(const std::string& word) {
  const size_t colon = word.rfind(':');
  if (colon == std::string::npos || colon == 0) throw std::invalid_argument("needs HOST:PORT: " + word);
  int port = -1;
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data() + colon + 1, end, port);
  if (ec != std::errc() || p != end || port < 0 || port > 65535) throw std::invalid_argument("bad port: " + word);
  return {word.substr(0, colon), port};
}

int ListenOn(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0 || !found) throw std::runtime_error(host + ": " + gai_strerror(rc));
  int fd = -1, err = 0;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 64) != 0) {
      err = errno;
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) throw std::runtime_error(host + ":" + std::to_string(port) + ": " + std::strerror(err));
  return fd;
}

}  // namespace gateway
