// Dialogue tests of the console routines: what the caller and the sysop see.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/console.h"
#include "core/handover.h"
#include "core/base/numbers.h"
#include "core/supervision.h"
#include "tests/support/dialogue.h"
#include "tests/support/dialogue_ports.h"
#include "tests/support/screen_check.h"

namespace {

using core::Module;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::Dialogue;

// Matches may overlap, because each search resumes one character past the last hit. The markers
// counted here cannot overlap themselves, so the result is the number of times the text was sent.
int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(SendLine, PausesAfterScreenLinesAndRestartsTheCountAtOne) {
  Dialogue d;
  d.line.Type("xy");
  d.Run([](Module& m) {
    for (int i = 1; i <= 50; ++i) core::Send(m, "line " + std::to_string(i));
  });
  // The 50 lines sent and the two "[more]" prompts give 52 entries. The size is asserted before
  // the fixed indexes below are used.
  std::vector<std::string> lines = d.line.Lines();
  // 24 lines, then "[more]" and the key's line end; 23 more, and the next pause.
  ASSERT_GE(lines.size(), 52u);
  EXPECT_EQ(lines[23], "line 24");
  EXPECT_EQ(lines[24], "[more]");
  EXPECT_EQ(lines[25], "line 25");
  EXPECT_EQ(lines[47], "line 47");
  EXPECT_EQ(lines[48], "[more]");
  EXPECT_EQ(lines[49], "line 48");
  EXPECT_EQ(CountOf(d.line.transcript(), "[more]"), 2);
  EXPECT_EQ(d.line.pending(), "");  // each pause took one key
}

TEST(SendLine, EntryDialoguesRestartTheCountAtZeroAndDoNotCountEmptyLines) {
  Dialogue d;
  d.line.Type("xy");
  d.Run([](Module& m) {
    m.options.entryPaging = true;
    m.s.screenLines() = 3;
    for (int i = 1; i <= 7; ++i) {
      core::Send(m, "line " + std::to_string(i));
      core::Send(m, "");
    }
  });
  // Empty lines are filtered out so that the comparison shows just where the pauses fall among the
  // counted lines.
  std::vector<std::string> lines;
  for (const std::string& l : d.line.Lines())
    if (!l.empty()) lines.push_back(l);
  EXPECT_THAT(lines, ElementsAre("line 1", "line 2", "line 3", "[more]", "line 4", "line 5",
                                 "line 6", "[more]", "line 7"));
}

TEST(SendLine, NoPauseOnceTheCountIsAboveScreenLinesOrWhileAMacroRuns) {
  Dialogue d;
  d.Run([](Module& m) {
    // Starting above screenLines, the count climbs from 30 without meeting the limit, so the pause
    // depends on reaching the limit and not on being past it. The second loop starts at 0 and does
    // cross the limit, which leaves macroMode as the one thing holding the pause back. No key is
    // typed, so a pause would have nothing to end it.
    m.lineCount = 30;
    for (int i = 0; i < 30; ++i) core::Send(m, "x");
    m.lineCount = 0;
    m.s.macroMode() = 1;
    for (int i = 0; i < 30; ++i) core::Send(m, "y");
  });
  EXPECT_EQ(CountOf(d.line.transcript(), "[more]"), 0);
}

TEST(SendLine, WrapsAtTheLastBlankCentresAndBreaksHardWithoutABlank) {
  struct Case {
    std::string text;
    bool center;
    std::vector<std::string> lines;
  };
  std::string words;  // "word01 word02 ..." 100 characters
  // The padding zero makes each word seven characters with its blank. Fifteen words give 105
  // characters, cut to 100. The eleventh blank is then at index 76, and "word12" covers columns 78
  // to 83, across the margin. The blank at the break belongs to neither piece, hence substr(0, 76)
  // and substr(77).
  for (int i = 1; words.size() < 100; ++i) words += (i < 10 ? "word0" : "word") + std::to_string(i) + " ";
  words.resize(100);
  const std::string solid(100, 'x');
  const Case cases[] = {
      // Column 80 falls inside "word12": the line ends before the blank at column 77.
      {words, false, {words.substr(0, 76), words.substr(77)}},
      {solid, false, {solid.substr(0, 80), solid.substr(80)}},
      {std::string(20, 'c'), true, {std::string(30, ' ') + std::string(20, 'c')}},
      {"trailing   ", false, {"trailing"}},
  };
  for (const Case& c : cases) {
    Dialogue d;
    d.Run([&](Module& m) {
      m.centerFlag = c.center ? 1 : 0;
      core::Send(m, c.text);
    });
    EXPECT_EQ(d.line.Lines(), c.lines) << c.text;
  }
}

// What a coloured line looks like on the caller's screen must not depend on its
// colours: the same breaks, the same centring, the same open prompt, and no
// sequence ever cut. Each case runs without colour (the bytes are checked) and
// with it (the screen the bytes make must be the same, none wider than the width).
TEST(SendLine, ColoursTakeNoRoomInTheWrapTheCentreAndThePrompt) {
  using Text = std::function<std::string(core::SessionState&)>;
  struct Case {
    const char* what;
    int width;
    bool center, prompt;
    Text text;
    std::string plain;  // the bytes without colour
  };
  // The blank follows the sequence that ends the colour, so the wrap has to find it behind bytes
  // that take no column. Fourteen words fill 98 visible columns. At width 40 five words take 34
  // columns and a sixth would end in column 41, which gives lines of five, five and four words.
  const Text words = [](core::SessionState& s) {
    std::string t;
    for (int i = 1; i <= 14; ++i) t += s.attr(7) + "word" + std::to_string(10 + i) + s.attrNormal() + " ";
    return t;
  };
  std::string wordsPlain;
  for (int i = 1; i <= 14; ++i) wordsPlain += "word" + std::to_string(10 + i) + " ";
  // Each entry colours its first letter inside the brackets, so sequences stand in the middle of
  // words. The last ", " is cut off and replaced by ": ", and the highlight is left on after it.
  // At width 80 the entries up to "(S)ave," take 73 columns and "(R)eview," would end in column
  // 83, so the break comes before it.
  const Text menu = [](core::SessionState& s) {
    std::string t = s.attr(11);
    for (const char* w : {"A)bort", "C)ontinue", "E)dit", "B)ible", "I)nsert", "D)elete", "L)ist", "S)ave",
                          "R)eview", "Q)uote"})
      t += std::string("(") + s.attrHighlight() + w[0] + s.attr(11) + (w + 1) + ", ";
    t.resize(t.size() - 2);
    return t + ": " + s.attrHighlight();
  };
  const Case cases[] = {
      {"words wrap at the last blank", 80, false, false, words,
       wordsPlain.substr(0, 76) + "\n\r" + core::RightTrim(wordsPlain.substr(77)) + "\n\r"},
      {"words at 40", 40, false, false, words,
       "word11 word12 word13 word14 word15\n\rword16 word17 word18 word19 word20\n\rword21 word22 word23 "
       "word24\n\r"},
      {"a centred title", 80, true, false,
       [](core::SessionState& s) { return s.attr(8) + "GOOD MORNING" + s.attrNormal(); },
       std::string(34, ' ') + "GOOD MORNING\n\r"},
      {"a hard break falls between characters", 20, false, false,
       [](core::SessionState& s) { return std::string(18, 'x') + s.attr(9) + "yyyy" + s.attrNormal(); },
       std::string(18, 'x') + "yy\n\ryy\n\r"},
      {"a prompt's blank after its colour", 80, false, true,
       [](core::SessionState& s) { return "Subject: " + s.attr(12); }, "Subject: "},
      // The wrapped prompt: the first piece is a line, the last stays open.
      {"a long prompt stays open", 80, false, true, menu,
       "(A)bort, (C)ontinue, (E)dit, (B)ible, (I)nsert, (D)elete, (L)ist, (S)ave,\n\r(R)eview, (Q)uote: "},
      {"a long prompt at 40", 40, false, true, menu,
       "(A)bort, (C)ontinue, (E)dit, (B)ible,\n\r(I)nsert, (D)elete, (L)ist, (S)ave,\n\r(R)eview, (Q)uote: "},
  };
  for (const Case& c : cases) {
    for (bool colour : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (colour ? " (colour)" : ""));
      Dialogue d;
      d.state.terminalWidth() = int16_t(c.width);
      // Colour has to be on before the run, because the case's text is built inside it from the
      // session's attributes.
      if (colour) testing_support::UseColour(d.state);
      d.Run([&](Module& m) {
        m.centerFlag = c.center ? 1 : 0;
        m.promptFlag = c.prompt ? 1 : 0;
        // Filling outLine and calling SendLine directly lets one body serve lines, titles and
        // prompts, with the two flags choosing between them. SendLine clears promptFlag itself, so
        // the flag holds for a single line and the caller need not reset it.
        m.outLine = c.text(m.s);
        core::SendLine(m);
        EXPECT_EQ(m.promptFlag, 0);
      });
      const std::string& sent = d.line.transcript();
      if (colour) {
        // Guards the coloured pass: if the attributes came out empty it would merely repeat the
        // plain one, and the two checks below would prove nothing about sequences.
        EXPECT_NE(sent, c.plain);
        EXPECT_EQ(testing_support::Plain(sent), c.plain);
        EXPECT_THAT(testing_support::ScreenFaults(sent, size_t(c.width)), testing::IsEmpty());
      } else {
        EXPECT_EQ(sent, c.plain);
      }
    }
  }
}

TEST(SendLine, PromptEndsWithABlankAndNoLineEnd) {
  Dialogue d;
  d.Run([](Module& m) {
    // The prompt takes the count from 10 to 1, so the lines after a question begin a new page
    // instead of pausing partway down.
    m.lineCount = 10;
    core::Prompt(m, "Command?");
    EXPECT_EQ(m.promptFlag, 0);
    EXPECT_EQ(m.lineCount, 1);
  });
  EXPECT_EQ(d.line.transcript(), "Command? ");
}

TEST(SendLine, ViewCallerSwitchDecidesWhatTheLocalScreenShows) {
  for (int view : {0, 1, 2}) {
    Dialogue d;
    d.state.viewCallerSwitch() = int16_t(view);
    d.line.Type("ab\r");
    d.Run([](Module& m) {
      core::Send(m, "Hello caller");
      core::LineInput(m);
    });
    // The caller's bytes are the same for all three settings, since viewCallerSwitch affects the
    // local screen alone. View 1 shows the dialogue and the status line, view 2 keeps the status
    // line but not the dialogue, and view 0 shows neither.
    EXPECT_EQ(d.line.transcript(), "Hello caller\n\rab\n\r");
    std::string screen = d.console.Dump();
    if (view == 0) {
      EXPECT_EQ(screen, std::string(25, '\n')) << "view 0 leaves the screen untouched";
    } else if (view == 1) {
      EXPECT_EQ(d.console.Row(1), "Hello caller");
      EXPECT_EQ(d.console.Row(2), "ab");
      EXPECT_THAT(d.console.Row(25), HasSubstr("JOHN DOE, 1  in TEST at 2400  baud on port 1"));
    } else {
      EXPECT_EQ(d.console.Row(1), "");
      EXPECT_THAT(d.console.Row(25), HasSubstr("in TEST"));
    }
  }
}

TEST(SendLine, LocalCallShowsOnTheScreenOnly) {
  Dialogue d;
  d.MakeLocalCall();
  // At a local call the pause takes its key from the sysop's keyboard. The blank answers the
  // "[more]" due after three lines, and the line end that follows puts L4 on row 5.
  d.console.PushKeys(" ");
  d.Run([](Module& m) {
    m.s.screenLines() = 3;
    for (int i = 1; i <= 4; ++i) core::Send(m, "L" + std::to_string(i));
  });
  EXPECT_EQ(d.line.transcript(), "");
  EXPECT_EQ(d.console.Row(1), "L1");
  EXPECT_EQ(d.console.Row(3), "L3");
  EXPECT_EQ(d.console.Row(4), "[more]");
  EXPECT_EQ(d.console.Row(5), "L4");
}

TEST(SendLine, LostCarrierGoesToGoodbyeWithCarrierLost) {
  Dialogue d;
  d.line.DropCarrier();
  // Send does not return here: control leaves through the hand-over, and Run gives back its
  // target. An idle time-out reaches the same WBYE.OVL with carrierLost at 0, so the flag is what
  // tells the two endings apart.
  auto to = d.Run([](Module& m) { core::Send(m, "anyone there?"); });
  EXPECT_EQ(to.file, "WBYE.OVL");
  EXPECT_TRUE(to.keepSession);
  EXPECT_EQ(d.state.carrierLost(), 1);
  EXPECT_EQ(d.line.transcript(), "");
}

TEST(SendLine, AbortCheckPicksUpTheCallersWaitingKey) {
  Dialogue d;
  d.line.Type("s");
  d.Run([](Module& m) {
    // The request holds for one line. Send takes the waiting key, stores it in upper case ("s"
    // becomes "S") and clears abortCheck, so a listing must set it again for the next line.
    m.abortCheck = 1;
    core::Send(m, "listing");
    EXPECT_EQ(m.key, "S");
    EXPECT_EQ(m.abortCheck, 0);
  });
}

TEST(SendLine, TheAbortKeyOptionTakesAKeyAfterEveryLineAndNamesAnA) {
  for (bool local : {false, true}) {
    Dialogue d;
    if (local) d.MakeLocalCall();
    // Sends the key to the side that has the call, so the same steps test the remote line and the
    // local keyboard.
    auto type = [&](std::string_view k) { local ? d.console.PushKeys(k) : d.line.Type(k); };
    d.Run([&](Module& m) {
      m.options.abortKey = true;
      // A marker value: it shows that "q" is taken from the input without being stored in m.key.
      // An "a" in either position of a line or a prompt is reported as the word "Abort".
      m.key = "x";
      type("q");
      core::Send(m, "one");
      EXPECT_EQ(m.key, "x") << "another key is taken and is no abort";
      type("a");
      core::Prompt(m, ".");
      EXPECT_EQ(m.key, "Abort");
      // With the option off, Send leaves the typed "A" in the input. The "Abort" still in m.key is
      // the result of the earlier prompt, and the waiting key is checked separately.
      m.options.abortKey = false;
      type("A");
      core::Send(m, "two");
      EXPECT_EQ(m.key, "Abort");
      EXPECT_EQ(core::CallerKeyWaiting(m) || m.console.KeyWaiting(), true) << "left for the next read";
    });
  }
}

// The second line armed as the main menu arms it, on the board's own ports.
void ArmSecondLine(Dialogue& d) {
  // The -1 asks ControlSecondLine to arm the line, and 2 is the armed state the ring test needs.
  // Both users create DialoguePorts first. A failed ASSERT leaves this helper but not the test
  // that called it.
  d.state.secondLineState = -1;
  core::ControlSecondLine(d.m);
  ASSERT_EQ(d.state.secondLineState, 2);
}

constexpr const char* kSecondLineAnswer = "ATQ0X1V1A";

TEST(SendLine, ARingingSecondLineIsAnsweredOnceThoughTheAnswerSendsLines) {
  Dialogue d;
  testing_support::DialoguePorts ports(d);
  ArmSecondLine(d);
  ports.second->CallAt(d.clock.Timer());
  // The ring is looked at before the module's line is sent. Answering sends its own notices
  // through SendLine, which asks supervision again, and answeringSecondLine keeps that nested
  // check from answering twice. The flag must be down afterwards even though this Send ends in a
  // hand-over.
  auto to = d.Run([](Module& m) { core::Send(m, "a line"); });
  EXPECT_EQ(to.file, "WCB.OVL");
  EXPECT_EQ(ports.second->Count(kSecondLineAnswer), 1);
  EXPECT_EQ(d.line.Lines(), (std::vector<std::string>{"", "Please wait a moment...call coming in...",
                                                      "[ THE LAMPLIT BULLETIN BOARD ]",
                                                      "[ WICK - CB CHAT version 6.02 ]"}))
      << "the answer's own lines do not answer the ring again, and the module's line waits";
  EXPECT_FALSE(d.m.answeringSecondLine);
}

// A caller who types nothing for minutes still hears the second line ring at once:
// the key wait looks at it while it waits, remote or local.
TEST(GetKey, ARingOnTheSecondLineIsAnsweredWhileTheCallerIsIdle) {
  for (bool local : {false, true}) {
    Dialogue d;
    if (local) d.MakeLocalCall();
    testing_support::DialoguePorts ports(d);
    ArmSecondLine(d);
    // The ring comes 5 seconds into the wait, long before the remote caller's key at 60 seconds. A
    // wait that looked at the second line just after a key would miss the time window checked
    // below.
    const double ring = d.clock.Timer() + 5;
    ports.second->CallAt(ring);
    d.line.TypeAfter(60, "x");  // the sysop at a local call types nothing at all
    auto to = d.Run([](Module& m) { core::GetKey(m); });
    EXPECT_EQ(to.file, "WCB.OVL") << local;
    // The answer waits for the first ring to end (2 seconds) and a second more: a
    // ring seen late would be answered a ring later.
    ASSERT_EQ(ports.second->Count(kSecondLineAnswer), 1) << local;
    const auto& c = ports.second->commands;
    // commands and commandTimes run in parallel, so the position of the answer command gives its
    // time. The ASSERT on the count ensures that the search finds it and the index is in range.
    const double answered =
        ports.second->commandTimes[size_t(std::find(c.begin(), c.end(), kSecondLineAnswer) - c.begin())];
    EXPECT_GE(answered, ring + 3) << local;
    EXPECT_LT(answered, ring + 3.5) << local;
  }
}

TEST(NullsPause, WaitsTheCallersDelayAfterEachLine) {
  Dialogue d;
  d.state.nullsDelay() = 150;
  double before = d.clock.Timer();
  d.Run([](Module& m) {
    core::Send(m, "one");
    core::Send(m, "two");
  });
  // nullsDelay counts hundredths of a second: two lines at 150 each make 3.0 seconds.
  EXPECT_NEAR(d.clock.Timer() - before, 3.0, 1e-6);
}

TEST(GetKey, MacroReplaysItsKeysThenWaits) {
  Dialogue d;
  d.state.macroMode() = 1;
  d.state.macroText() = "MR";
  d.line.Type("x");
  d.Run([](Module& m) {
    std::string keys;
    // The first two calls take "M" and "R" from macroText, one key each, and use it up. The third
    // finds it empty and reads the caller's "x", although macroMode was set to replay.
    for (int i = 0; i < 3; ++i) {
      core::GetKey(m);
      keys += m.key;
    }
    EXPECT_EQ(keys, "MRx");
    EXPECT_EQ(m.s.macroText(), "");
  });
}

TEST(GetKey, RecordingAppendsEveryKeyToTheMacro) {
  Dialogue d;
  d.state.macroMode() = 2;
  d.state.macroText() = "A";
  d.line.Type("BC");
  d.Run([](Module& m) {
    core::GetKey(m);
    core::GetKey(m);
  });
  EXPECT_EQ(d.state.macroText(), "ABC");
}

TEST(GetKey, IdleCallerIsWarnedAtThreeMinutesAndTimedOutAfterFour) {
  Dialogue d;
  double start = d.clock.Timer();
  auto to = d.Run([](Module& m) {
    m.lineCount = 5;
    core::GetKey(m);
  });
  EXPECT_EQ(to.file, "WBYE.OVL");
  // The warning falls due after 180 seconds without a key and the end of the call at 240.
  EXPECT_NEAR(d.clock.Timer() - start, 240, 1);
  EXPECT_EQ(d.line.transcript(),
            "\n\r\alog out in ONE minute!\a \n\r\aInput Timed Out!\a\n\r");
  EXPECT_EQ(d.state.carrierLost(), 0);
}

TEST(GetKey, AKeyBeforeTheTimeOutResetsTheCount) {
  Dialogue d;
  // 200 seconds lies between the warning at 180 and the time-out at 240, so the warning is sent
  // but the call goes on. The key also sets timeoutCount to 0, which gives the next wait its full
  // time again.
  d.line.TypeAfter(200, "k");
  d.Run([](Module& m) {
    core::GetKey(m);
    EXPECT_EQ(m.key, "k");
    EXPECT_EQ(m.timeoutCount, 0);
  });
  EXPECT_THAT(d.line.transcript(), HasSubstr("log out in ONE minute!"));
  EXPECT_THAT(d.line.transcript(), testing::Not(HasSubstr("Timed Out")));
}

TEST(GetKey, CallerWhoHangsUpAtAPromptIsSeenAtOnce) {
  Dialogue d;
  d.line.HangUpWhenKeysRunOut();
  double start = d.clock.Timer();
  auto to = d.Run([](Module& m) { core::GetKey(m); });
  EXPECT_EQ(to.file, "WBYE.OVL");
  EXPECT_EQ(d.state.carrierLost(), 1);
  // The carrier is watched inside the key wait itself. Without that, the loss would go unnoticed
  // until the idle limit.
  EXPECT_LT(d.clock.Timer() - start, 1.0);
}

TEST(LineInput, EditsEchoesAndEndsAtReturn) {
  struct Case {
    std::string keys;
    int accessLevel;
    std::string input;
    std::string echo;
  };
  // Rubbing out echoes back-space, blank, back-space, which clears the character on the caller's
  // screen. The third case's literal is split because a hex escape takes in all hex digits after
  // it, so "\x1bb" would not be escape followed by "b".
  const Case cases[] = {
      {"\x7f\x7f\r", 2, "", "\a\a\n\r"},              // two deletes on an empty line: two bells
      {"ab\bc\r", 2, "ac", "ab\b \bc\n\r"},           // back-space rubs out
      {"a\x01\x1b" "b\r", 2, "ab", "ab\n\r"},         // codes below 32 ignored
      {"a\xe9\r", 2, "a", "a\n\r"},                   // above 126 only from level 5
      {"a\xe9\r", 5, "a\xe9", "a\xe9\n\r"},
  };
  for (const Case& c : cases) {
    Dialogue d;
    d.state.accessLevel() = int16_t(c.accessLevel);
    d.line.Type(c.keys);
    d.Run([&](Module& m) {
      core::LineInput(m);
      EXPECT_EQ(m.inputLine, c.input);
    });
    EXPECT_EQ(d.line.transcript(), c.echo);
  }
}

TEST(LineInput, BlankNearTheMarginEndsTheLine) {
  Dialogue d;
  d.state.terminalWidth() = 40;  // a blank after more than 28 characters ends it
  // The first blank comes after exactly 28 characters, which is not more than 28, so it stays in
  // the line. The next comes after 58 and ends it. That blank is dropped, and "rest" is left for
  // the second read. Passing the width of 40 does not end a line by itself.
  std::string first(28, 'a'), second(29, 'b');
  d.line.Type(first + " " + second + " rest\r");
  d.Run([](Module& m) {
    core::LineInput(m);
    EXPECT_EQ(m.inputLine, std::string(28, 'a') + " " + std::string(29, 'b'));
    core::LineInput(m);
    EXPECT_EQ(m.inputLine, "rest");
  });
}

TEST(LineInput, WithLineSpeedSetTheCallerGetsNoEcho) {
  Dialogue d;
  d.line.Type("hi\r");
  d.Run([](Module& m) {
    // Set inside the run because a module's start puts lineSpeed to 0. The caller still gets the
    // line end, and the sysop's screen still shows the typed text.
    m.s.lineSpeed() = 80;
    core::LineInput(m);
  });
  EXPECT_EQ(d.line.transcript(), "\n\r");
  EXPECT_EQ(d.console.Row(1), "hi");
}

TEST(LineInput, LocalLeftArrowRubsOutOnTheScreen) {
  Dialogue d;
  d.MakeLocalCall();
  // The left arrow arrives as two characters, NUL and "K", which must count as one key or a "K"
  // would land in the line. The explicit length of 6 keeps the NUL from ending the string.
  d.console.PushKeys(std::string("ab\0Kc\r", 6));
  d.Run([](Module& m) {
    core::LineInput(m);
    EXPECT_EQ(m.inputLine, "ac");
  });
  EXPECT_EQ(d.console.Row(1), "ac");
}

// The longest line kept is 255 characters; the rest is dropped without an echo
// and the next line reads as usual.
TEST(LineInput, KeepsAtMost255CharactersAndDropsTheRestUnseen) {
  for (bool entry : {false, true}) {
    SCOPED_TRACE(entry ? "entry dialogue" : "module");
    Dialogue d;
    d.state.terminalWidth() = 999;  // no blank rule in the way
    d.line.Type(std::string(300000, 'a') + "\rnext\r");
    d.Run([&](Module& m) {
      m.options.entryInput = entry;
      core::LineInput(m);
      EXPECT_EQ(m.inputLine.size(), 255u);
      core::LineInput(m);
      EXPECT_EQ(m.inputLine, entry ? "NEXT" : "next");
      EXPECT_EQ(m.options.refusedCount, 0);
    });
    // The echo stops at 255 together with the stored line. It shows the keys as typed in both
    // modes: the entry dialogue stores "NEXT" but echoes "next". Dropped characters do not add to
    // refusedCount.
    EXPECT_EQ(d.line.transcript(), std::string(255, 'a') + "\n\rnext\n\r");
  }
}

// CR, CR LF, CR NUL and a lone LF each end one line, on any line and in the entry
// dialogues too (the LF of CR LF is no garbage key there), also when the LF comes
// in a later read than its CR.
TEST(LineInput, EveryLineEndEndsOneLine) {
  const std::string nul(1, '\0');
  struct Case {
    const char* what;
    std::string now;
    std::string later;  // arrives a second after
  } cases[] = {
      {"CR", "ab\rcd\r", ""},
      {"CR LF", "ab\r\ncd\r\n", ""},
      {"CR NUL", "ab\r" + nul + "cd\r" + nul, ""},
      {"lone LF", "ab\ncd\n", ""},
      {"LF in a later read", "ab\r", "\ncd\r\n"},
  };
  for (const Case& c : cases) {
    for (bool entry : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (entry ? ", entry dialogue" : ""));
      Dialogue d;
      d.line.Type(c.now);
      // The first line ends on its CR before the LF exists, so the LF has to be dropped at the
      // start of the next read. Taken as a line end, it would make the second line empty.
      if (!c.later.empty()) d.line.TypeAfter(1, c.later);
      d.Run([&](Module& m) {
        m.options.entryInput = entry;
        core::LineInput(m);
        EXPECT_EQ(core::Upper(m.inputLine), "AB");
        core::LineInput(m);
        EXPECT_EQ(core::Upper(m.inputLine), "CD");
        EXPECT_EQ(m.options.refusedCount, 0);
        // After the last CR its LF or NUL may still be in the input. It must not be reported as a
        // waiting key, or code that tests for one would see a key the caller never meant.
        EXPECT_FALSE(core::CallerKeyWaiting(m));
      });
    }
  }
  // Two lone line feeds are two (empty) lines.
  Dialogue d;
  // An LF is dropped just when it follows a CR, so the second LF here still ends a line of its
  // own.
  d.line.Type("\n\nx\r");
  d.Run([](Module& m) {
    for (const char* line : {"", "", "x"}) {
      core::LineInput(m);
      EXPECT_EQ(m.inputLine, line);
    }
  });
}

// The LF of a CR taken just before a hand-over is not a line end in the next program.
TEST(LineInput, TheLineFeedOfAReturnTakenBeforeAHandOverIsDropped) {
  Dialogue d;
  d.InstallModule("WNEXT.OVL");
  d.line.Type("ab\r");
  auto started = d.RunAndHandOver([](Module& m) {
    core::LineInput(m);
    core::HandOver(m, "WNEXT.OVL");
  });
  ASSERT_EQ(started.size(), 1u);
  Dialogue next;
  // The hand-over block carries the fact that the last key was a CR. It is restored before the
  // next program reads, so the LF that arrives first there is recognised as the rest of that line
  // end and does not produce an empty line.
  core::RestoreHandOverBlock(next.m, *started[0].block);
  next.line.Type("\ncd\r");
  next.Run([](Module& m) {
    core::LineInput(m);
    EXPECT_EQ(m.inputLine, "cd");
  });
}

TEST(LineInput, EntryDialogueRefusesGarbageAndMasksPasswords) {
  Dialogue d;
  std::string keys = "se{cret\r";
  // With the "{" in the password these make twenty refused keys. The warning is sent, and the
  // count then stands one higher, at 21.
  for (int i = 0; i < 19; ++i) keys += "~";
  keys += "ok\r";
  d.line.Type(keys);
  d.Run([](Module& m) {
    m.options.entryInput = true;
    m.options.passwordMode = true;
    core::LineInput(m);
    EXPECT_EQ(m.inputLine, "SECRET");
    EXPECT_EQ(m.options.refusedCount, 1);
    // passwordMode covers one line: LineInput clears it, so the next answer is not masked unless
    // the module sets it again.
    EXPECT_FALSE(m.options.passwordMode);
    core::LineInput(m);
    EXPECT_EQ(m.inputLine, "OK");
    EXPECT_EQ(m.options.refusedCount, 21);
  });
  // The refused "{" sounds the bell and moves to a new row, but the two characters already typed
  // are kept. The four stars after it continue the same line, which ends as "SECRET".
  EXPECT_THAT(d.line.transcript(), testing::StartsWith("**\a\n\r****\n\r"));
  EXPECT_THAT(d.line.transcript(), HasSubstr("Warning, high garbage count!"));
}

TEST(AskYesNo, TakesYNOrReturnAndShowsTheAnswer) {
  Dialogue d;
  d.state.attrHighlight() = "<";
  d.state.attrNormal() = ">";
  d.line.Type("qy\r");
  d.Run([](Module& m) {
    core::AskYesNo(m);
    EXPECT_EQ(m.key, "Y");
    core::AskYesNo(m);
    EXPECT_EQ(m.key, "N");
  });
  EXPECT_THAT(d.line.Lines(), ElementsAre("<Yes>", "<No>"));
}

}  // namespace
