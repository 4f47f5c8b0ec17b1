// Callers from a web browser (libwebsockets): one page, a terminal, and a WebSocket
// that carries the caller's bytes both ways as binary frames. The board is told the
// page's terminal is an xterm, so its line sends the code page 437 text as UTF-8,
// which the page's terminal shows.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "gateway/ssh_door.h"

namespace gateway {

// The largest message a browser may send (a caller types, or pastes a little); a
// larger one closes that connection.
inline constexpr size_t kLargestFrame = 4096;

// Serves the page folder `pageDir` and its WebSocket on HOST:PORT until ended.
// `tell` hears "P" and the port once it listens.
int ServeWeb(const std::string& host, int port, const std::filesystem::path& pageDir, const BoardOpener& openBoard,
             const std::function<void(const std::string&)>& tell);

}  // namespace gateway
