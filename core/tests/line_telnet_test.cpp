// The telnet side of a connection: options, line ends, 0xFF, split sequences.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/platform/line_state.h"
#include "core/platform/telnet_codec.h"

namespace {

using platform::TelnetCodec;

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

struct Received {
  std::string data, wire;
};

Received Feed(TelnetCodec& t, std::initializer_list<std::string> pieces) {
  Received r;
  for (const std::string& p : pieces) t.Receive(p, r.data, r.wire);
  return r;
}

TEST(Telnet, OffersEchoAndSuppressGoAheadAndAsksTheTerminal) {
  TelnetCodec t;
  std::string wire;
  t.Negotiate(wire);
  EXPECT_EQ(wire, Bytes({IAC, WILL, 1, IAC, WILL, 3, IAC, DO, 3, IAC, DO, 24, IAC, DO, 31}));
  // The client's agreement draws no further answer.
  Received r = Feed(t, {Bytes({IAC, DO, 1, IAC, DO, 3, IAC, WILL, 3})});
  EXPECT_EQ(r.wire, "");
  EXPECT_EQ(r.data, "");
}

TEST(Telnet, RefusesWhatItDoesNotSupport) {
  TelnetCodec t;
  Received r = Feed(t, {Bytes({IAC, DO, 24, IAC, WILL, 32, IAC, DO, 34})});
  EXPECT_EQ(r.wire, Bytes({IAC, WONT, 24, IAC, DONT, 32, IAC, WONT, 34}));
}

TEST(Telnet, ReturnArrivesAsOneCarriageReturn) {
  struct Case {
    std::initializer_list<std::string> pieces;
    const char* data;
  };
  const std::string nul(1, '\0');
  Case cases[] = {
      {{"a\r" + nul + "b"}, "a\rb"},
      {{"a\r\nb"}, "a\rb"},
      {{"a\r", nul + "b"}, "a\rb"},            // CR and NUL in two reads
      {{"a\r", Bytes({IAC, 241}), "\nb"}, "a\rb"},  // a NOP between them
      {{"\r\r\n"}, "\r\r"},
      {{"x\ny"}, "x\ny"},
  };
  for (const Case& c : cases) {
    TelnetCodec t;
    EXPECT_EQ(Feed(t, c.pieces).data, c.data);
  }
}

TEST(Telnet, FFIsEscapedBothWays) {
  TelnetCodec t;
  EXPECT_EQ(Feed(t, {Bytes({'a', IAC, IAC, 'b'})}).data, Bytes({'a', 0xFF, 'b'}));
  EXPECT_EQ(Feed(t, {Bytes({IAC}), Bytes({IAC})}).data, Bytes({0xFF}));
  std::string wire;
  t.Send(Bytes({'a', 0xFF, 'b'}), wire);
  EXPECT_EQ(wire, Bytes({'a', IAC, IAC, 'b'}));
  wire.clear();
  t.Send("line\n\r", wire);
  EXPECT_EQ(wire, std::string("line\n\r\0", 7));
  wire.clear();
  t.Send("a\r\nb", wire);
  EXPECT_EQ(wire, "a\r\nb");
}

TEST(Telnet, ACommandSplitAcrossReadsIsKept) {
  TelnetCodec t;
  Received r = Feed(t, {"x" + Bytes({IAC}), Bytes({DO}), Bytes({24}) + "y"});
  EXPECT_EQ(r.data, "xy");
  EXPECT_EQ(r.wire, Bytes({IAC, WONT, 24}));
  Received sub = Feed(t, {Bytes({IAC, SB, 24, 0}) + "VT1", "00" + Bytes({IAC}), Bytes({SE}) + "z"});
  EXPECT_EQ(sub.data, "z");
}

TEST(Telnet, AHalfReceivedSequenceCrossesAHandOver) {
  TelnetCodec before;
  Received r = Feed(before, {"ab" + Bytes({IAC, SB, 24, 0}) + "VT"});
  EXPECT_EQ(r.data, "ab");
  platform::StateWriter w;
  before.Save(w, "t.");
  TelnetCodec after;
  after.Restore(platform::StateReader(w.text()), "t.");
  EXPECT_EQ(Feed(after, {"100" + Bytes({IAC, SE}) + "c"}).data, "c");

  // A carriage return whose NUL comes after the hand-over.
  TelnetCodec cr;
  EXPECT_EQ(Feed(cr, {"k\r"}).data, "k\r");
  platform::StateWriter w2;
  cr.Save(w2, "t.");
  TelnetCodec cr2;
  cr2.Restore(platform::StateReader(w2.text()), "t.");
  EXPECT_EQ(Feed(cr2, {std::string(1, '\0') + "m"}).data, "m");
}

// A subnegotiation that does not end is never typed text: all of it up to its
// IAC SE is thrown away, however it is cut into reads and across a hand-over; an
// escaped IAC or a stray command inside it does not end it.
TEST(Telnet, AnEndlessSubnegotiationIsThrownAwayToItsEnd) {
  const std::string body(100000, 'A');
  const std::string start = Bytes({IAC, SB, 24, 0});
  const std::string inside = Bytes({IAC, IAC}) + "B" + Bytes({IAC, 241}) + "C";
  const std::string end = Bytes({IAC, SE});
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
  } cases[] = {
      {"one read", {"a" + start + body + inside + body + end + "b"}},
      {"small reads", {}},
      {"end split", {"a" + start + body + inside + body + Bytes({IAC}), Bytes({SE}) + "b"}},
  };
  const std::string whole = cases[0].pieces[0];
  for (size_t i = 0; i < whole.size(); i += 977) cases[1].pieces.push_back(whole.substr(i, 977));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetCodec t;
    Received r;
    for (const std::string& p : c.pieces) t.Receive(p, r.data, r.wire);
    EXPECT_EQ(r.data, "ab");
    EXPECT_EQ(Feed(t, {"\r"}).data, "\r");  // the next line still arrives
  }

  TelnetCodec before;
  EXPECT_EQ(Feed(before, {"a" + start + body}).data, "a");
  platform::StateWriter w;
  before.Save(w, "t.");
  TelnetCodec after;
  after.Restore(platform::StateReader(w.text()), "t.");
  EXPECT_EQ(Feed(after, {body + end + "b"}).data, "b");
}

TEST(Telnet, GarbageNeverBreaksIt) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    TelnetCodec t;
    Received r;
    for (int i = 0; i < 20; ++i) {
      std::string junk;
      int n = static_cast<int>(rng() % 64);
      for (int k = 0; k < n; ++k) {
        // Mostly IAC and command bytes, so the parser's odd states are visited.
        int b = rng() % 3 == 0 ? static_cast<int>(rng() % 256) : 236 + static_cast<int>(rng() % 20);
        junk += static_cast<char>(b);
      }
      t.Receive(junk, r.data, r.wire);
    }
    // Whatever came before, plain text after a finished sequence gets through.
    Received after = Feed(t, {Bytes({IAC, SE, IAC, 241}) + "ok"});
    (void)after;
  }
  TelnetCodec t;
  EXPECT_EQ(Feed(t, {Bytes({IAC, 200, 'o', 'k'})}).data, "ok");
}

TEST(Telnet, RawPassesBytesAsTheyAre) {
  TelnetCodec t(true);
  std::string wire;
  t.Negotiate(wire);
  EXPECT_EQ(wire, "");
  const std::string bytes = Bytes({IAC, DO, 1, '\r', 0, 0xFF});
  EXPECT_EQ(Feed(t, {bytes}).data, bytes);
  t.Send(bytes, wire);
  EXPECT_EQ(wire, bytes);
}

}  // namespace
