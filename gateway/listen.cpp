/*
 * Splits HOST:PORT words and opens the listening socket, reporting failures as exceptions that
 * carry the word or host concerned.
 */
#include "gateway/listen.h"

#include <charconv>
#include <stdexcept>

#include "core/platform/tcp_listen.h"

namespace gateway {

std::pair<std::string, int> SplitAddress(const std::string& word) {
  // The last colon parts the halves, so "::1:2222" gives host "::1" and port 2222.
  const size_t colon = word.rfind(':');
  if (colon == std::string::npos || colon == 0) throw std::invalid_argument("needs HOST:PORT: " + word);
  int port = -1;
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data() + colon + 1, end, port);
  // Trailing characters ("80x") and an empty port fail; 0 is accepted.
  if (ec != std::errc() || p != end || port < 0 || port > 65535) throw std::invalid_argument("bad port: " + word);
  return {word.substr(0, colon), port};
}

platform::UniqueFd ListenOn(const std::string& host, int port) {
  platform::Listening l = platform::ListenTcp(host, port, 64, false);
  if (l.unresolved) throw std::runtime_error(host + ": " + l.reason);
  if (!l.fd) throw std::runtime_error(host + ":" + std::to_string(port) + ": " + l.reason);
  return std::move(l.fd);
}

}  // namespace gateway
