// Descriptor helpers shared by the line backends.
#pragma once

#include <string_view>

namespace platform {

// Whether `fd` is closed by an exec. Lines keep theirs closed-on-exec and clear the
// flag only when they hand themselves to the next program.
void SetCloseOnExec(int fd, bool close);
void SetNonBlocking(int fd);
// True when `fd` is an open descriptor of this process.
bool DescriptorOpen(int fd);
// True when the peer of a socket or pipe has closed its end (or it failed).
bool PeerGone(int fd);
// True when `fd` (ignored when negative) is readable now.
bool Readable(int fd);

// The TCP port a socket is bound to (0 for none).
int LocalPort(int fd);

// Passing a caller's connection to another process over a Unix socket: one byte
// `tag` goes with descriptor `fd`. Returns false when it could not be sent.
bool SendDescriptor(int socketFd, int fd, char tag = 'C');
// Reads one byte from `socketFd` and the descriptor that came with it (closed on
// exec; -1 when none came). Returns 1 for a byte, 0 when the other end has closed,
// -1 when nothing is there now (or it failed).
int ReceiveDescriptor(int socketFd, int& fd);

}  // namespace platform
