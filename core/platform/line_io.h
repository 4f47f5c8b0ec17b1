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

}  // namespace platform
