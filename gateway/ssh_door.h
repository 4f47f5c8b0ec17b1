// Callers by SSH (libssh). Every connection is served by a process of its own, so a
// client that misbehaves (bad keys, algorithms we do not share, a handshake that never
// ends) costs that connection alone: the listener goes on answering the next caller.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace gateway {

// How long a client has from connecting to asking for its shell.
inline constexpr unsigned kHandshakeSeconds = 30;

// The board's ed25519 host key at `path`: made at the first start (readable by the
// board's user only), and kept to that mode afterwards. Throws std::runtime_error when
// it can be neither read nor made.
void EnsureHostKey(const std::filesystem::path& path);

// Where a caller's connection goes once the shell is asked for: a connected
// descriptor to the board, or -1 when the board cannot be reached.
using BoardOpener = std::function<int()>;

// Serves the SSH connection on `fd` to its end (in the process made for it).
void ServeSshCaller(int fd, const std::filesystem::path& hostKey, const BoardOpener& openBoard);

}  // namespace gateway
