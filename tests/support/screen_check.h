// What a caller's screen makes of the bytes a module sent: the lines as the
// terminal shows them, and the faults a colour terminal would show (a line wider
// than the screen, an escape sequence cut or broken).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/session_state.h"

namespace testing_support {

// The attribute strings a colour caller gets: each slot a sequence of its own.
void UseColour(core::SessionState& s);

// One description per fault: "line 3 is 83 wide: ...", "cut sequence at byte 40".
// Lines end at the line feed; the carriage return and the sequences take no column.
// A line that ends in one of the caller's `answers` (the echo of what was typed at
// a prompt) is measured without it and the blank before it: the caller's own
// typing runs on as the terminal wraps it.
std::vector<std::string> ScreenFaults(std::string_view transcript, size_t width,
                                      const std::vector<std::string>& answers = {});

// The transcript without its sequences.
std::string Plain(std::string_view transcript);

}  // namespace testing_support
