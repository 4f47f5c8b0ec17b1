// Text as the caller's terminal shows it. The display attribute strings are
// escape sequences: they colour what follows and take no column. Every width the
// board works with (the wrap, the centring, banners, fixed-width fields) counts
// only what takes a column, and a cut never falls inside a sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// How many bytes the escape sequence at `at` runs for (ESC [ ... final byte, or ESC
// and one more character); 0 when no sequence starts there. A sequence cut short by
// the end of the text runs to the end.
size_t SequenceLength(std::string_view text, size_t at);
// The columns the text takes: neither sequences nor control characters count.
size_t VisibleLength(std::string_view text);
// The byte positions of the characters that take a column, in order.
std::vector<size_t> VisiblePositions(std::string_view text);
// The first `columns` visible characters; every sequence is kept whole, those after
// the cut too, so the colours end as the text meant them to.
std::string VisibleLeft(std::string_view text, size_t columns);
// VisibleLeft, blank-padded to `columns`.
std::string VisiblePadRight(std::string_view text, size_t columns);
// Drops trailing blanks, also those in front of sequences at the end (which stay).
std::string VisibleRightTrim(std::string_view text);
// The text without its sequences (what a test compares against).
std::string StripSequences(std::string_view text);

}  // namespace core
