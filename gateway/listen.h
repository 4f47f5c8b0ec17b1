// The gateway's listening socket and its callers, one process each.
#pragma once

#include <string>

#include "core/platform/unique_fd.h"

namespace gateway {

// A listening TCP socket on HOST:PORT; throws std::runtime_error naming the address.
platform::UniqueFd ListenOn(const std::string& host, int port);
// "HOST:PORT" into its halves; throws std::invalid_argument.
std::pair<std::string, int> SplitAddress(const std::string& word);

}  // namespace gateway
