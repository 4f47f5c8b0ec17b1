// The PC's character set for callers whose terminal shows UTF-8: the translation both
// ways, and how the telnet side learns which terminal it talks to.
#include <gtest/gtest.h>

#include "core/platform/cp437_text.h"
#include "core/platform/line_state.h"
#include "core/platform/telnet_codec.h"

namespace {

using platform::TelnetCodec;

std::string Utf8(std::string_view cp437) {
  std::string out;
  platform::AppendCp437AsUtf8(cp437, out);
  return out;
}

TEST(Cp437, EveryUpperByteGoesOutAndComesBackTheSame) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const std::string utf8 = Utf8(all);
  std::string back;
  platform::Utf8Decoder d;
  d.Decode(utf8, back);
  EXPECT_EQ(back, all);
  EXPECT_EQ(d.partial(), "");
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    const char* cp437;
    const char* utf8;
  };
  const Case cases[] = {
      {"\xC9\xCD\xBB", "╔═╗"},           // AWARE's double box
      {"\xDA\xC4\xBF\xB3", "┌─┐│"},      // single lines
      {"\xB0\xB1\xB2\xDB", "░▒▓█"},      // shades and the full block
      {"\x81\x9C\xE1\xFA", "ü£ß·"},
      {"\x1B[1;31mRed\r\n", "\x1B[1;31mRed\r\n"},  // sequences and controls pass
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(c.cp437), c.utf8) << c.utf8;
}

TEST(Cp437, WhatACallerTypesInUtf8) {
  struct Case {
    std::vector<std::string> pieces;
    const char* cp437;
    const char* left;  // still waiting for its last bytes
  };
  const Case cases[] = {
      {{"Jos\xC3\xA9"}, "Jos\x82", ""},
      {{"\xE2\x95", "\x94!"}, "\xC9!", ""},                 // a box corner split across reads
      {{"a\xE2\x95"}, "a", "\xE2\x95"},
      {{"\xE2\x82\xAC"}, "?", ""},                          // the euro: no PC glyph
      {{"\xF0\x9F\x98\x80x"}, "?x", ""},                     // beyond the BMP
      {{"\xFF\x80\xC0\xAF"}, "????", ""},                   // not UTF-8, overlong
      {{"\xC3" "A"}, "?A", ""},                             // broken off
      {{"\xE0\x80\x80"}, "?", ""},                          // overlong three bytes
  };
  for (const Case& c : cases) {
    platform::Utf8Decoder d;
    std::string out;
    for (const std::string& p : c.pieces) d.Decode(p, out);
    EXPECT_EQ(out, c.cp437) << c.cp437;
    EXPECT_EQ(d.partial(), c.left);
  }
}

TEST(Cp437, TerminalTypes) {
  struct Case {
    const char* type;
    bool utf8;
  };
  const Case cases[] = {{"XTERM", true},  {"xterm-256color", true}, {"SCREEN.xterm", true}, {"tmux-256color", true},
                        {"linux", true},  {"ANSI", false},          {"ANSI-BBS", false},     {"VT100", false},
                        {"", false},      {"UNKNOWN", false},       {"vt100-utf8", true},    {"PCANSI", false}};
  for (const Case& c : cases) EXPECT_EQ(platform::IsUtf8TerminalType(c.type), c.utf8) << c.type;
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}
constexpr int IAC = 255, DO = 253, WILL = 251, SB = 250, SE = 240;

TEST(Cp437, TelnetLearnsTheTerminalAndTranslatesOnlyTheBoardsText) {
  TelnetCodec t;
  std::string data, wire;
  t.Receive(Bytes({IAC, WILL, 24}), data, wire);
  EXPECT_EQ(wire, Bytes({IAC, DO, 24, IAC, SB, 24, 1, IAC, SE}));  // yes, and tell us your type
  wire.clear();
  t.Receive(Bytes({IAC, SB, 24, 0}) + "XTERM" + Bytes({IAC, SE, IAC, WILL, 31, IAC, SB, 31, 0, 132, 0, 43, IAC, SE}),
            data, wire);
  EXPECT_EQ(data, "");
  EXPECT_EQ(t.terminalType(), "XTERM");
  EXPECT_TRUE(t.utf8());
  EXPECT_EQ(t.columns(), 132);
  EXPECT_EQ(t.rows(), 43);

  wire.clear();
  t.SendText("\xC9\xCD", wire);
  EXPECT_EQ(wire, "╔═");
  wire.clear();
  t.Send("\xC9\xCD", wire);  // a transfer program's bytes go as they are
  EXPECT_EQ(wire, "\xC9\xCD");
  data.clear();
  t.ReceiveText("\xC3", data, wire);
  // The half-typed character and what was learnt cross a hand-over.
  platform::StateWriter w;
  t.Save(w, "telnet.");
  TelnetCodec next;
  next.Restore(platform::StateReader(w.text()), "telnet.");
  EXPECT_TRUE(next.utf8());
  EXPECT_EQ(next.columns(), 132);
  next.ReceiveText("\xA9", data, wire);
  EXPECT_EQ(data, "\x82");

  // A terminal of the PC's kind gets the bytes unchanged.
  TelnetCodec pc;
  pc.Receive(Bytes({IAC, SB, 24, 0}) + "ANSI" + Bytes({IAC, SE}), data, wire);
  EXPECT_FALSE(pc.utf8());
  wire.clear();
  pc.SendText("\xC9\xCD", wire);
  EXPECT_EQ(wire, "\xC9\xCD");
}

}  // namespace
