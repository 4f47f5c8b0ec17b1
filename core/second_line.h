// The second telephone line: armed and hung up on the caller's request, and its
// ring answered while the first caller is on, handing both callers to the CB chat.
#pragma once

#include "core/serial_port.h"

namespace core {

// Acts on secondLineState: 1 hangs the second line up (off-hook, closed, state 0);
// -1 (or any state but 0 and 1) arms it (state 2).
void SecondLineControl(PortContext& port);
// Answers a ring on the armed second line and hands both callers to the CB chat.
// Called by SendLine and GetKey whenever they look at the line; returns at once
// when the line is not armed or not ringing, and inside its own dialogue.
void SecondLineRing(PortContext& port);

}  // namespace core
