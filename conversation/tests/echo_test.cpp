// ECHO: its tables, the keyword search, the turned text, reply cycling, and whole
// visits with a scripted caller.
#include "conversation/echo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/numbers.h"
#include "tests/support/dialogue.h"

namespace conversation {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

TEST(EchoTables, GroupsCoverTheRepliesInOrderAndKeepTheirRules) {
  // Each group starts where the one before ended, or shares the one before it.
  int end = 0;
  for (int k = 1; k <= kKeywordCount; ++k) {
    const ReplyGroup g = kReplyGroups[k];
    ASSERT_GT(g.count, 0) << kKeywords[k];
    // A group may share its replies only with the keyword just before it. Element 0 is unused, so
    // keyword 1 is held to starting at reply 1.
    const int shared = kReplyGroups[k - 1].first;
    EXPECT_TRUE(g.first == end + 1 || (k > 1 && g.first == shared)) << kKeywords[k];
    // The maximum keeps a shared group from moving the end back: after WHAT and HOW, both on 40 to
    // 48, the next new group must start at 49.
    end = std::max(end, g.first + g.count - 1);
  }
  EXPECT_EQ(end, 111) << "reply 112 stands outside every group";
  for (int r = 1; r <= kReplyCount; ++r) {
    EXPECT_FALSE(kReplies[r].empty()) << r;
    EXPECT_EQ(core::Upper(kReplies[r]), kReplies[r]) << r;
  }
  EXPECT_EQ(kReplies[1], "DON'T YOU BELIEVE THAT I CAN*");
  EXPECT_EQ(kReplies[6], "WHAT MAKES YOU THINK I AM*");
  EXPECT_EQ(kReplies[40], "WHY DO YOU ASK?");
  EXPECT_EQ(kReplies[108], "I SEE.");
  EXPECT_EQ(kKeywords[28], " NO");
  EXPECT_EQ(kKeywords[36], "NOKEYFOUND");
}

TEST(Echo, FindsTheFirstKeywordOfTheListAtItsLastOccurrence) {
  struct Case {
    const char* line;
    int keyword;
    size_t position;
  };
  // Positions count from 1 and include the framing blank, so a keyword that opens the typed line
  // stands at 2, and " NO", which takes in that blank, at 1. NOTHING also contains " NO", keyword
  // 28, but HI is keyword 26 and is found first. KNOWN has no blank before its NO and matches
  // nothing.
  for (Case c : {Case{"YOUR DOG", 13, 2},                // YOU stands before YOUR in the list
                 Case{"I DON'T KNOW", 5, 2},              // apostrophes gone on both sides
                 Case{"YOU ARE, YOU ARE NICE", 3, 11},    // the last occurrence
                 Case{"NO WAY", 28, 1},                   // " NO" with its blank
                 Case{"I KNOW NO ONE", 28, 8},
                 Case{"I KNOW NOTHING", 26, 12},          // HI inside NOTHING
                 Case{"GOODBYE", kNoKeyword, 0},
                 Case{"KNOWN", kNoKeyword, 0}}) {
    const KeywordMatch k = FindKeyword(PrepareLine(c.line).text);
    EXPECT_EQ(k.keyword, c.keyword) << c.line;
    EXPECT_EQ(k.position, c.position) << c.line;
  }
}

TEST(Echo, PreparingALineDropsApostrophesAndFindsShutInsideWords) {
  // Two apostrophes in a row check that the removal repeats at the same place; removing one and
  // stepping on would leave the second.
  EXPECT_EQ(PrepareLine("I'M NOT''SURE").text, " IM NOTSURE ");
  EXPECT_FALSE(PrepareLine("I'M NOT''SURE").shut);
  EXPECT_TRUE(PrepareLine("THE SHUTTLE LEFT").shut);
  EXPECT_FALSE(PrepareLine("SHU T").shut);
}

TEST(Echo, TurnsTheCallersWordsIntoItsOwn) {
  struct Case {
    const char* line;
    const char* turned;
  };
  for (Case c : {Case{"I AM SAD", " SAD  "},
                 Case{"CAN YOU SEE MY DOG!", " SEE YOUR DOG  "},
                 Case{"YOU ARE MEAN TO ME", " MEAN TO YOU  "},
                 Case{"I FEEL YOU WERE RIGHT", " I WAS RIGHT  "},
                 // A pair does not turn back what it turned; a later pair may.
                 Case{"I FEEL I AM YOU", " ME ARE I  "},
                 Case{"I DON'T KNOW IVE", " KNOW YOUVE  "}}) {
    const std::string prepared = PrepareLine(c.line).text;
    EXPECT_EQ(TurnedText(prepared, FindKeyword(prepared)), c.turned) << c.line;
  }
}

TEST(Echo, EachKeywordWalksItsOwnGroupAndStartsAgain) {
  EchoState s;
  LoadTables(s);
  std::vector<std::string> replies;
  // Four lines go through a group of three replies, so the fourth gets the first reply again.
  // RightTrim takes off the blanks that the turned text ends in.
  for (const char* line : {"CAN YOU A", "CAN YOU B", "CAN YOU C", "CAN YOU D"})
    replies.push_back(core::RightTrim(Respond(s, PrepareLine(line).text)));
  // The substr calls cut off the last character, the asterisk that NextReply replaces with the
  // turned text.
  EXPECT_THAT(replies, ElementsAre("DON'T YOU BELIEVE THAT I CAN A", std::string(kReplies[2].substr(0, kReplies[2].size() - 1)) + " B",
                                   std::string(kReplies[3].substr(0, kReplies[3].size() - 1)) + " C",
                                   "DON'T YOU BELIEVE THAT I CAN D"));
  // WHAT and HOW share replies 40..48, each with its own place in them.
  EXPECT_EQ(Respond(s, PrepareLine("WHAT NOW").text), kReplies[40]);
  // HOW still begins at reply 40 although WHAT has just used it, because `next` is kept per
  // keyword and not per group.
  EXPECT_EQ(Respond(s, PrepareLine("HOW NOW").text), kReplies[40]);
  EXPECT_EQ(Respond(s, PrepareLine("WHAT THEN").text), kReplies[41]);
  // A line without a keyword: 106 to 111, then 106 again; 112 never.
  std::vector<std::string_view> plain;
  // The remainder of 6 brings the seventh entry, i = 6, back to reply 106.
  for (int i = 0; i < 7; ++i) plain.push_back(kReplies[106 + i % 6]);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(Respond(s, PrepareLine("LINE " + std::string(1, char('A' + i))).text), plain[size_t(i)]) << i;
}

struct Visit : testing_support::Dialogue {
  Visit() {
    m.info = EchoInfo();
    // A visible marker in place of a colour sequence, so the tests can see that Echo sends the
    // attribute before its greeting.
    state.attr(7) = "<attr7>";
  }
  // What the caller typed is among these lines too, in its original case, since Echo capitalises
  // only its own copy.
  std::vector<std::string> Said() {
    std::vector<std::string> lines;
    for (const std::string& l : line.Lines()) lines.push_back(core::RightTrim(l));
    return lines;
  }
};

TEST(EchoVisit, AnswersRepeatsAndLeavesOnAnExitWord) {
  Visit v;
  v.line.Type("I am sad\rgoodbye\rgoodbye\rI'm sure\rgoodbye\rbye\r");
  const core::HandOverTarget to = v.Run(Echo);
  EXPECT_EQ(to.file, "WPLAY.OVL");
  EXPECT_THAT(v.Said(), ElementsAre("<attr7>",
                                    "HI. I'M ECHO.  WHAT'S YOUR PROBLEM?  (type BYE, QUIT, EXIT, END to quit)",
                                    "I am sad", "DID YOU COME TO ME BECAUSE YOU ARE SAD",
                                    "goodbye", "SAY A LITTLE MORE ABOUT THAT.",
                                    "goodbye", "PLEASE DON'T REPEAT YOURSELF!!",
                                    "I'm sure", "DID YOU COME TO ME BECAUSE YOU ARE SURE",  // I'M keeps its own place
                                    "goodbye", "WHAT DOES THAT SUGGEST TO YOU?",
                                    "bye"));
}

TEST(EchoVisit, EveryExitWordAndShutLeaveForTheGamesMenu) {
  // The words in small letters check that the line is capitalised before it is compared, and
  // BUSHUT that SHUT counts inside a word.
  for (const char* typed : {"BYE", "quit", "EXIT", "end", "they shut the door", "BUSHUT"}) {
    Visit v;
    v.line.Type(std::string(typed) + "\r");
    EXPECT_EQ(v.Run(Echo).file, "WPLAY.OVL") << typed;
    const bool shut = core::Upper(typed).find("SHUT") != std::string::npos;
    // An exit word draws no farewell, so the last line is the caller's own typing; a line with
    // SHUT is answered once before the hand-over.
    EXPECT_EQ(v.Said().back(), shut ? "SHUT UP..." : typed) << typed;
  }
  // Only the word alone is an exit word.
  Visit v;
  // BYE BYE contains no keyword either, so it gets the first of the replies for lines without one,
  // and the visit goes on until END.
  v.line.Type("BYE BYE\rEND\r");
  v.Run(Echo);
  EXPECT_THAT(v.Said(), Contains("SAY A LITTLE MORE ABOUT THAT."));
}

}  // namespace
}  // namespace conversation
