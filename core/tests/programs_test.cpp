// Running a host program on the caller's line: the program map, arguments as they
// are, the telnet relay over a real loopback connection, carrier loss.
#include "core/platform/programs.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/platform/host_def.h"
#include "core/platform/stdio_line.h"
#include "core/platform/telnet_codec.h"
#include "tests/support/telnet_receiver.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::ProgramRun;
using platform::Programs;
using testing_support::LoopbackPair;

const std::string kMirror = std::string(BOARD_TEST_BIN_DIR) + "/byte_mirror";
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, BINARY = 0;

// The caller's side: a small telnet client that agrees to binary or refuses it,
// and records what it was sent.
struct TelnetCaller {
  TelnetCaller(int f, bool agree) : fd(f), agreeBinary(agree) {}
  int fd;
  bool agreeBinary;
  std::string data;  // bytes received, commands taken out, IAC IAC as one 0xFF
  int binaryAsks = 0;  // WILL/DO BINARY received
  int binaryOffs = 0;  // WONT/DONT BINARY received (the modes given back)
  size_t dataAtFirstOff = 0;  // bytes received before the first of those

  void Answer(unsigned char verb, unsigned char opt) {
    unsigned char reply;
    bool yes = opt == BINARY && agreeBinary;
    if (opt == BINARY && (verb == DO || verb == WILL)) ++binaryAsks;
    if (verb == DO) reply = yes ? WILL : WONT;
    else if (verb == WILL) reply = yes ? DO : DONT;
    else {
      if (opt == BINARY && binaryOffs++ == 0) dataAtFirstOff = data.size();
      return;
    }
    unsigned char out[3] = {IAC, reply, opt};
    ASSERT_EQ(write(fd, out, 3), 3);
  }

  // Reads for up to `seconds` or until `done` holds.
  template <class Done>
  void PumpUntil(double seconds, Done done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string pending;
    while (!done() && std::chrono::steady_clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return;
      pending.append(buf, size_t(n));
      testing_support::TakeTelnetData(pending, data,
                                      [this](unsigned char verb, unsigned char opt) { Answer(verb, opt); });
    }
  }

  void Send(std::string_view bytes) {
    std::string wire;
    for (char c : bytes) {
      wire += c;
      if (static_cast<unsigned char>(c) == IAC) wire += c;
    }
    ASSERT_EQ(write(fd, wire.data(), wire.size()), ssize_t(wire.size()));
  }
};

platform::PortBackend TelnetStdio() {
  platform::PortBackend b;
  b.kind = platform::PortBackend::kStdio;
  b.telnet = true;
  return b;
}

TEST(Programs, HostCommandFillsTheMapsTemplate) {
  Programs programs({{"dsz.com  sz", "sz -b {FILE}"}, {"RZ", "rz"}, {"ARC", "arc a {ARCHIVE} {FILE}"}});
  platform::ProgramFills fills{{"{FILE}", {"/f/a b.txt", "/f/$(x);y"}}, {"{ARCHIVE}", {"/w/A.ARC"}}};
  EXPECT_EQ(programs.HostCommand("DSZ.COM SZ", fills),
            (std::vector<std::string>{"sz", "-b", "/f/a b.txt", "/f/$(x);y"}));
  EXPECT_EQ(programs.HostCommand("arc", fills),
            (std::vector<std::string>{"arc", "a", "/w/A.ARC", "/f/a b.txt", "/f/$(x);y"}));
  EXPECT_EQ(programs.HostCommand("JMODEM S", fills), std::nullopt);
  // The Debian defaults name every transfer row but Jmodem.
  Programs defaults(platform::DefaultHostDef().programs);
  EXPECT_EQ(defaults.HostCommand("DSZ.COM SZ", fills)->front(), "sz");
  EXPECT_EQ(defaults.HostCommand("DSZ.COM RZ", fills), (std::vector<std::string>{"rz", "-R", "-R", "-p"}));
  EXPECT_EQ(defaults.HostCommand("PCKERMIT.EXE -S", fills)->front(), "kermit");
  EXPECT_EQ(defaults.HostCommand("JMODEM S", fills), std::nullopt);
}

TEST(Programs, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  auto [board, caller] = LoopbackPair();
  platform::PortBackend raw;
  raw.kind = platform::PortBackend::kStdio;
  platform::StdioLine line(raw, board, board);
  Programs programs({});
  ProgramRun run = programs.Run({kMirror, "text", "a b;$(echo x)'\"*"}, &line, {});
  EXPECT_TRUE(run.ok());
  TelnetCaller c(caller, false);
  c.PumpUntil(5, [&] { return c.data.size() >= 16; });
  EXPECT_EQ(c.data, "a b;$(echo x)'\"*");

  ProgramRun missing = programs.Run({"no-such-program-here"}, &line, {});
  EXPECT_EQ(missing.outcome, ProgramRun::kNotStarted);
  EXPECT_EQ(missing.status, ENOENT);
  EXPECT_EQ(programs.Run({kMirror, "bad-mode"}, nullptr, {}).status, 2);
  close(caller);
}

TEST(Programs, TelnetRelayCarriesEveryByteValueInBinaryAndRestoresTheModes) {
  auto [board, caller] = LoopbackPair();
  platform::StdioLine line(TelnetStdio(), board, board);
  TelnetCaller c(caller, true);
  std::string all;
  for (int round = 0; round < 2; ++round)
    for (int b = 0; b < 256; ++b) all += char(b);
  std::thread callerSide([&] {
    c.PumpUntil(10, [&] { return c.data.size() >= all.size(); });
    c.Send(c.data);
    c.PumpUntil(10, [&] { return c.binaryOffs >= 2; });
  });
  Programs programs({});
  ProgramRun run = programs.Run({kMirror, "send-all"}, &line, {});
  callerSide.join();
  EXPECT_EQ(run.outcome, ProgramRun::kExited);
  EXPECT_EQ(run.status, 7);  // the child had every byte back unchanged
  EXPECT_EQ(c.data, all);    // and the caller every byte the child sent
  EXPECT_EQ(c.binaryOffs, 2);
  close(caller);
}

TEST(Programs, ClientRefusingBinaryKeepsTheCarriageReturnRules) {
  auto [board, caller] = LoopbackPair();
  platform::StdioLine line(TelnetStdio(), board, board);
  TelnetCaller c(caller, false);
  std::thread callerSide([&] {
    // Typed once the second run has asked for binary, so the keys are its own.
    c.PumpUntil(10, [&] { return c.binaryAsks >= 4; });
    c.Send(std::string("X\r\0Y\xff", 5));
    c.PumpUntil(10, [&] { return c.data.size() >= 14; });
  });
  Programs programs({});
  platform::ProgramOptions noSettle;
  noSettle.settleSeconds = 0;
  ProgramRun first = programs.Run({kMirror, "text", "A\rB\r\nC"}, &line, noSettle);
  ProgramRun second = programs.Run({kMirror, "read", "4"}, &line, {});
  callerSide.join();
  EXPECT_TRUE(first.ok());
  EXPECT_TRUE(second.ok());
  // A lone CR goes out as CR NUL; CR NUL and IAC IAC come back as CR and 0xFF.
  EXPECT_EQ(c.data, std::string("A\r\0B\r\nC", 7) + "580d59ff");
  close(caller);
}

// What the board reads from `line` within `seconds`, once something came.
std::string NextKeys(platform::Line& line, double seconds) {
  std::string keys;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (keys.empty() && std::chrono::steady_clock::now() < until) {
    line.Read(keys);
    if (keys.empty()) line.Wait(0.05);
  }
  return keys;
}

TEST(Programs, TransferProgramsRunOnAStreamAndTheOthersOnATerminal) {
  for (const char* p : {"sz", "rz", "sx", "rx", "sb", "rb", "/usr/bin/lsz", "lrz"}) EXPECT_FALSE(platform::NeedsTerminal(p)) << p;
  for (const char* p : {"kermit", "/usr/bin/kermit", "zip", "szz", "", "/x/sz/kermit"})
    EXPECT_TRUE(platform::NeedsTerminal(p)) << p;
}

// A child that writes a lot and ends at once: every byte reaches the caller, and
// before the line's modes come back. On a stream also when the child throws away
// what its port still holds as it ends (a terminal would lose it).
TEST(Programs, EverythingTheChildWroteArrivesBeforeTheModesComeBack) {
  constexpr size_t kBytes = 3 << 20;
  std::string expected(kBytes, '\0');
  for (size_t i = 0; i < kBytes; ++i) expected[i] = char(i);
  struct Case {
    bool terminal;
    bool flush;
  };
  for (Case k : {Case{true, false}, Case{false, false}, Case{false, true}}) {
    auto [board, caller] = LoopbackPair();
    platform::StdioLine line(TelnetStdio(), board, board);
    TelnetCaller c(caller, true);
    std::thread callerSide([&] { c.PumpUntil(30, [&] { return c.binaryOffs >= 2; }); });
    platform::ProgramOptions options;
    options.terminal = k.terminal;
    options.settleSeconds = 0;
    std::vector<std::string> argv = {kMirror, "bulk", std::to_string(kBytes)};
    if (k.flush) argv.push_back("flush");
    ProgramRun run = Programs({}).Run(argv, &line, options);
    callerSide.join();
    EXPECT_TRUE(run.ok()) << k.terminal << k.flush;
    EXPECT_EQ(c.data.size(), kBytes) << k.terminal << k.flush;
    EXPECT_TRUE(c.data == expected) << k.terminal << k.flush;
    EXPECT_EQ(c.dataAtFirstOff, kBytes) << k.terminal << k.flush;
    close(caller);
  }
}

// After the run, what the caller's program still sends (a receiver repeating its
// closing header) is taken out of the line until it has been quiet half a second,
// and no longer than the most allowed; the next key is the caller's own.
TEST(Programs, LeftoversAfterTheRunAreNotTakenAsKeys) {
  const std::string leftover = "**\x18" "B0800000000022d\r\x8a\x11";
  struct Case {
    int repeats;         // leftovers sent 0.1 s apart
    double most;         // the longest the board takes them out
    const char* keys;    // what the board reads next
  };
  for (Case k : {Case{8, 5.0, "K"}, Case{0, 5.0, "K"}, Case{40, 1.0, nullptr}}) {
    auto [board, caller] = LoopbackPair();
    platform::StdioLine line(TelnetStdio(), board, board);
    TelnetCaller c(caller, true);
    std::thread callerSide([&] {
      c.PumpUntil(10, [&] { return c.binaryOffs >= 2; });
      for (int i = 0; i < k.repeats; ++i) {
        c.Send(leftover);
        c.PumpUntil(0.1, [] { return false; });
      }
      c.PumpUntil(0.8, [] { return false; });
      c.Send("K");
    });
    platform::ProgramOptions options;
    options.settleMostSeconds = k.most;
    auto start = std::chrono::steady_clock::now();
    ProgramRun run = Programs({}).Run({kMirror, "text", "done"}, &line, options);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string keys = NextKeys(line, 6);
    callerSide.join();
    EXPECT_TRUE(run.ok()) << k.repeats;
    EXPECT_LT(took, k.most + 1.0) << k.repeats;
    if (k.keys) {
      EXPECT_EQ(keys, k.keys) << k.repeats;
    } else {
      EXPECT_TRUE(line.Carrier());  // a caller that never goes quiet keeps the call
    }
    close(caller);
  }
}

TEST(Programs, CarrierLossEndsTheChild) {
  auto [board, caller] = LoopbackPair();
  platform::StdioLine line(TelnetStdio(), board, board);
  TelnetCaller c(caller, true);
  std::thread callerSide([&] {
    c.PumpUntil(0.5, [] { return false; });
    close(caller);
  });
  auto start = std::chrono::steady_clock::now();
  ProgramRun run = Programs({}).Run({kMirror, "wait"}, &line, {});
  callerSide.join();
  EXPECT_EQ(run.outcome, ProgramRun::kCarrierLost);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_FALSE(line.Carrier());
}

// The sysop's batch file: its exit status comes back, none of the board's own
// descriptors is open in it, and the run leaves the board none more than before.
TEST(Programs, TheBatchFileRunsWithNothingOfTheBoardsAndLeavesNothingOpen) {
  testing_support::TempDir dir;
  const int boardsOwn = dup(2);  // open across an exec
  ASSERT_GT(boardsOwn, 2);
  const auto script = dir.Write("BBSJOB", "[ -e /proc/$$/fd/" + std::to_string(boardsOwn) + " ] && exit 9\nexit 3\n");
  const auto count = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  const auto before = count();
  const ProgramRun run = Programs({}).RunBatchFile(script);
  EXPECT_EQ(run.outcome, ProgramRun::kExited);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(count(), before);
  close(boardsOwn);
}

}  // namespace
