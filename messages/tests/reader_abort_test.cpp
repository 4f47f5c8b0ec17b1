// The abort key over a real loopback line: a caller on a slow link who types A once
// the first screen of a long message has arrived stops the message within a screen,
// because the board sends no further ahead of the caller than a screenful.
#include <atomic>
#include <future>

#include "core/platform/clock.h"
#include "core/platform/modem_line.h"
#include "tests/support/line_fakes.h"
#include "messages/tests/reader_fixture.h"

namespace messages::reader_test {
namespace {

platform::PortBackend RawModem() {
  platform::PortBackend b;
  b.kind = platform::PortBackend::kModem;
  b.host = "127.0.0.1";
  b.raw = true;
  return b;
}

size_t CountOf(const std::string& text, const std::string& what, size_t from = 0) {
  size_t n = 0;
  for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The caller's line, which lets the sysop type a key while the board waits for the
// caller to take the text (the only wait on the line while a text is sent).
struct SysopTypesWhileTheCallerReads : platform::ModemLine {
  using ModemLine::ModemLine;
  std::atomic<bool> armed{false};
  platform::LocalConsole* console = nullptr;
  bool Wait(double seconds) override {
    if (armed.exchange(false)) console->PushKeys("A");
    return ModemLine::Wait(seconds);
  }
};

// A typed after the first screen, by the caller or at the sysop's keyboard.
void AbortAfterTheFirstScreen(bool bySysop) {
  ReaderBoard b;
  std::vector<std::string> lines;
  for (int i = 1; i <= 200; ++i)
    lines.push_back("Line " + std::to_string(i) + " of a long message, read by a caller on a slow link.");
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "A long one", lines);
  b.InBase("GENERAL");
  b.state.screenLines() = 0;  // no [more]: the caller stops the text by A alone

  platform::RealClock clock;
  SysopTypesWhileTheCallerReads line(RawModem(), clock, {0.3, 0.3, 10.0, 30.0});
  line.console = &b.console;
  line.SetDtr(true);
  line.Write("ATE0\r");
  // A slow link: the caller's side holds little, and it reads a little at a time.
  line_test::Client caller(line.listeningPort(), 1024);
  auto read = [&](const char* text, double seconds = 20) {
    caller.ReadUntil(text, seconds, 256, 0.01);
    return caller.got.find(text) != std::string::npos;
  };
  ASSERT_TRUE(line_test::Eventually([&] { return line.Ring(); }));
  line.Write("ATA\r");
  std::string reply;
  ASSERT_TRUE(line_test::Eventually([&] {
    line.Wait(0.05);
    line.Read(reply);
    return reply.find("CONNECT") != std::string::npos;
  }));
  b.m.callerLine = &line;

  std::future<core::HandOverTarget> run = std::async(std::launch::async, [&] { return b.RunReader(); });
  // However the test ends, the caller hangs up and the module leaves.
  struct HangUpAtEnd {
    line_test::Client& caller;
    std::future<core::HandOverTarget>& run;
    ~HangUpAtEnd() {
      caller.Close();
      if (run.valid()) run.wait();
    }
  } atEnd{caller, run};
  ASSERT_TRUE(read("Selection? or Return:"));
  caller.Send("R");
  ASSERT_TRUE(read("##+ or *:"));
  caller.Send("1\r");
  // The first screen of the text, then A.
  ASSERT_TRUE(read("Line 24 of"));
  size_t seen = CountOf(caller.got, " of a long message");
  if (bySysop) {
    line.armed = true;
  } else {
    caller.Send("A");
  }
  ASSERT_TRUE(read("** Abort **", 10))
      << "no abort; lines seen: " << CountOf(caller.got, " of a long message");
  size_t after = CountOf(caller.got, " of a long message") - seen;
  EXPECT_LE(after, 24u) << "the text ran on past a screen after the abort";
  caller.Close();
  EXPECT_EQ(run.get().file, "WBYE.OVL");
}

TEST(ReaderAbort, AnAbortAfterTheFirstScreenStopsALongMessageWithinAScreen) { AbortAfterTheFirstScreen(false); }

// The sysop's own keys are not lost while the board waits for a slow caller.
TEST(ReaderAbort, TheSysopsAbortKeyWhileTheCallerCatchesUpIsNotLost) { AbortAfterTheFirstScreen(true); }

}  // namespace
}  // namespace messages::reader_test
