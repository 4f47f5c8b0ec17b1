// What the caller port's routines and the second line's share: waiting on a line
// with a bound, the clock across midnight, the register tables, and the connect
// reply's speed.
#pragma once

#include <functional>
#include <string_view>

#include "core/serial_port.h"

namespace core {

// How long a ring is answered for, and a carrier waited for after the answer.
inline constexpr double kAnswerSeconds = 30;

double SecondsSince(platform::Clock& clock, double start);
// Waits until `ready` or `seconds` have passed. Sleeps on the line while it has
// nothing unread (its status changes wake it), otherwise on the clock.
bool WaitFor(PortContext& port, platform::Line* line, double seconds, const std::function<bool()>& ready);
// The registers the device name COM2 reaches: the second line's own.
platform::UartAddresses SecondLineRegisters(PortContext& port);
// A line to the caller through the module's SendLine, when there is one.
void SendToCaller(PortContext& port, std::string_view text);
// The number a connect reply's speed text starts with; 300 when there is none.
long LeadingSpeed(std::string_view text);

}  // namespace core
