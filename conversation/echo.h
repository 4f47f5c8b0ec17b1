// ECHO: a conversation partner that answers each line the caller types by the first
// keyword it finds in it, with the caller's words turned round into its own.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "conversation/echo_tables.h"
#include "core/module.h"

namespace conversation {

// What ECHO remembers during a visit: where each keyword stands in its group of
// replies, and the last line answered.
struct EchoState {
  std::array<int, kKeywordCount + 1> first{};  // S
  std::array<int, kKeywordCount + 1> last{};   // E
  std::array<int, kKeywordCount + 1> next{};   // R
  std::string previous;                        // P
};

// Every keyword at the start of its group.
void LoadTables(EchoState& state);

// The caller's line (in capitals) framed in blanks, apostrophes removed. `shut` is
// set when "SHUT" stands anywhere in it.
struct PreparedLine {
  std::string text;
  bool shut = false;
};
PreparedLine PrepareLine(std::string_view line);

// The first keyword (1..35) found anywhere in the prepared line, and the 1-based
// position of its last occurrence; kNoKeyword and 0 when none is there.
struct KeywordMatch {
  int keyword = kNoKeyword;
  size_t position = 0;
};
KeywordMatch FindKeyword(std::string_view prepared);

// The part of the prepared line after the keyword, turned from the caller's words
// into ECHO's ("I" into "YOU" and the other way round).
std::string TurnedText(std::string_view prepared, const KeywordMatch& match);

// The keyword's next reply (its group taken in turn), completed with `turned` when
// it ends in "*".
std::string NextReply(EchoState& state, int keyword, std::string_view turned);

// The reply to a prepared line that is not a repeat; the line becomes the last
// one answered.
std::string Respond(EchoState& state, const std::string& prepared);

core::ModuleInfo EchoInfo();
// The module: greets, answers line after line, and hands the caller back to the
// games menu on an exit word or "SHUT".
void Echo(core::Module& m);

}  // namespace conversation
