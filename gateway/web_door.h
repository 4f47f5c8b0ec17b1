// Callers from a web browser (libwebsockets): one page, a terminal, and a WebSocket
// that carries the caller's bytes both ways as binary frames.
#pragma once

#include <filesystem>
#include <string>

#include "gateway/ssh_door.h"

namespace gateway {

// The largest frame a browser may send (a caller types, or pastes a little).
inline constexpr size_t kLargestFrame = 4096;

// Serves the page from `pageDir` and its WebSocket on HOST:PORT until ended.
int ServeWeb(const std::string& host, int port, const std::filesystem::path& pageDir, const BoardOpener& openBoard);

}  // namespace gateway
