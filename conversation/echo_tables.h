// ECHO's tables: the keywords in the order they are looked for, the pairs of words
// turned from the caller's side to ECHO's, the replies, and each keyword's group of
// replies.
#pragma once

#include <array>
#include <string_view>

namespace conversation {

inline constexpr int kKeywordCount = 36;  // the last, NOKEYFOUND, is never looked for
inline constexpr int kNoKeyword = 36;
inline constexpr int kConjugationPairs = 7;
inline constexpr int kReplyCount = 112;

struct ReplyGroup {
  int first;  // number of the group's first reply (1..112)
  int count;
};

// Element 0 of each numbered table is unused, so that keyword 1 is keywords[1].
extern const std::array<std::string_view, kKeywordCount + 1> kKeywords;
extern const std::array<ReplyGroup, kKeywordCount + 1> kReplyGroups;
// Pair p is (kConjugations[2p - 2], kConjugations[2p - 1]).
extern const std::array<std::string_view, 2 * kConjugationPairs> kConjugations;
extern const std::array<std::string_view, kReplyCount + 1> kReplies;

}  // namespace conversation
