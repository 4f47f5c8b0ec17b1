/*
 * Answers typed lines from tables of keywords and replies. Echo capitalises a line, tests it for
 * an exit word, has PrepareLine frame it and, unless it repeats the last one, passes it to
 * Respond, which finds a keyword, turns the words after it and picks the next reply. EchoState
 * carries the place in each reply group and the last answered line from turn to turn, so
 * LoadTables must run before the first reply.
 */
#include "conversation/echo.h"

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/supervision.h"

namespace conversation {
namespace {

constexpr std::string_view kGamesMenu = core::kGamesMenuModule;

bool IsExitWord(std::string_view line) {
  return line == "BYE" || line == "QUIT" || line == "EXIT" || line == "END";
}

std::string WithoutApostrophes(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\'') out += c;
  return out;
}

// True when `what` stands whole in `text` at 0-based `at`.
bool StandsAt(std::string_view text, size_t at, std::string_view what) {
  // The length test comes first, so a position past the end gives false and compare is not
  // reached; TurnPair relies on this when the text has shrunk during its walk.
  return at + what.size() <= text.size() && text.compare(at, what.size(), what) == 0;
}

// One pair turned both ways in a single walk, so that a word turned once is not
// turned back: the walk goes on past the text it put in.
void TurnPair(std::string& c, std::string_view a, std::string_view b) {
  const size_t walk = c.size();
  for (size_t l = 0; l < walk; ++l) {
    if (StandsAt(c, l, a)) {
      c.replace(l, a.size(), b);
      l += b.size();
    } else if (StandsAt(c, l, b)) {
      c.replace(l, b.size(), a);
      l += a.size();
    }
  }
}

}  // namespace

void LoadTables(EchoState& state) {
  for (int k = 1; k <= kKeywordCount; ++k) {
    state.first[k] = kReplyGroups[k].first;
    // The last number is inclusive: a group of 9 starting at 40 ends at 48.
    state.last[k] = kReplyGroups[k].first + kReplyGroups[k].count - 1;
    state.next[k] = state.first[k];
  }
  // A prepared line holds at least its two framing blanks, so an empty value here cannot match and
  // the first line is not taken for a repeat.
  state.previous.clear();
}

PreparedLine PrepareLine(std::string_view line) {
  PreparedLine p;
  p.text = " " + std::string(line) + " ";
  const size_t walk = p.text.size();
  for (size_t l = 0; l < walk; ++l) {
    while (l < p.text.size() && p.text[l] == '\'') p.text.erase(l, 1);
    // "SHUT" with at least one character after it; the closing blank always is.
    if (l + 4 < p.text.size() && p.text.compare(l, 4, "SHUT") == 0) {
      // The text beyond this point may still hold apostrophes; Echo leaves on `shut` without using
      // it.
      p.shut = true;
      return p;
    }
  }
  return p;
}

KeywordMatch FindKeyword(std::string_view prepared) {
  // The order of the table decides, not the order in the line: YOU is tried before YOUR and so
  // wins in YOUR DOG.
  for (int k = 1; k < kNoKeyword; ++k) {
    const std::string keyword = WithoutApostrophes(kKeywords[k]);
    const size_t at = prepared.rfind(keyword);
    if (at != std::string_view::npos) return KeywordMatch{k, at + 1};
  }
  return KeywordMatch{};
}

std::string TurnedText(std::string_view prepared, const KeywordMatch& match) {
  const size_t after = match.position + WithoutApostrophes(kKeywords[match.keyword]).size();
  std::string c = " " + core::Mid(prepared, after) + " ";
  for (int p = 0; p < kConjugationPairs; ++p) TurnPair(c, kConjugations[2 * p], kConjugations[2 * p + 1]);
  // Drops one of two leading blanks: I AM SAD leaves " SAD " after the keyword, framed to two
  // blanks on each side, and the reply needs a single gap.
  if (c.size() > 1 && c[1] == ' ') c.erase(0, 1);
  std::erase(c, '!');
  return c;
}

std::string NextReply(EchoState& state, int keyword, std::string_view turned) {
  std::string reply(kReplies[state.next[keyword]]);
  // The place moves on after the reply is taken, and from the last one back to the first: 106 to
  // 111, then 106 again.
  if (++state.next[keyword] > state.last[keyword]) state.next[keyword] = state.first[keyword];
  if (!reply.empty() && reply.back() == '*') {
    reply.pop_back();
    reply += turned;
  }
  return reply;
}

std::string Respond(EchoState& state, const std::string& prepared) {
  const KeywordMatch match = FindKeyword(prepared);
  // TurnedText needs a real match; for kNoKeyword it would cut the line by the length of the
  // placeholder NOKEYFOUND.
  const std::string turned = match.keyword == kNoKeyword ? std::string() : TurnedText(prepared, match);
  state.previous = prepared;
  return NextReply(state, match.keyword, turned);
}

core::ModuleInfo EchoInfo() { return core::ModuleInfo{"ECHO", "Echo Error", std::string(kGamesMenu)}; }

void Echo(core::Module& m) {
  core::Send(m, m.s.attr(7));
  EchoState state;
  LoadTables(state);
  core::Send(m, "HI. I'M ECHO.  WHAT'S YOUR PROBLEM?  (type BYE, QUIT, EXIT, END to quit)");
  for (;;) {
    const std::string line = core::Upper(core::LineInput(m));
    // Tested before PrepareLine, whose framing blanks would make the whole-line comparison fail.
    // The loop has no other way out than HandOver.
    if (IsExitWord(line)) core::HandOver(m, kGamesMenu);
    const PreparedLine prepared = PrepareLine(line);
    if (prepared.shut) {
      core::Send(m, "SHUT UP...");
      core::HandOver(m, kGamesMenu);
    }
    // Compared without apostrophes, so IM SAD after I'M SAD is a repeat. A repeat uses up no
    // reply.
    if (prepared.text == state.previous) {
      core::Send(m, "PLEASE DON'T REPEAT YOURSELF!!");
      continue;
    }
    core::Send(m, Respond(state, prepared.text));
  }
}

}  // namespace conversation
