/*
 * Checks that a session state survives being turned into a block of bytes and back, both within
 * one process and across a real exec. EverySlotSet builds the state that the round-trip, damage
 * and exec tests share, and equality of whole states decides whether anything was lost. The exec
 * test forks, runs session_echo on the block and parses the file it wrote. The remaining tests
 * cover blocks that must be refused and a command line that carries none.
 */
#include "core/session_state.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/platform/handover_exec.h"
#include "tests/support/temp_dir.h"

namespace core {
namespace {

// A state with every slot set to a value of its own, strings holding every byte.
SessionState EverySlotSet() {
  SessionState s;
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += char(b);
  // Every element of each array, element 0 included, by its place in the array.
  const auto each = [](auto& slots, auto set) {
    for (int i = 0; auto& element : slots) set(i++, element);
  };
  // The factors keep the last element, 16, inside int16_t: -16001 here and 32007 in userValue.
  each(s.commandLevel, [](int i, int16_t& v) { v = int16_t(-i * 1000 - 1); });
  each(s.systemText, [&](int i, std::string& v) { v = "SYS" + std::to_string(i) + allBytes; });
  each(s.userValue, [](int i, int16_t& v) { v = int16_t(i * 2000 + 7); });
  each(s.userText, [&](int i, std::string& v) { v = std::string(size_t(i), char(0xFF)) + allBytes; });
  // Odd elements are empty; even ones start with a NUL, so the length 4 must be given or the
  // string would end up empty.
  each(s.userInfo, [](int i, std::string& v) { v = i % 2 ? std::string() : std::string("\0\r\n\x1a", 4); });
  each(s.userCount, [](int i, int32_t& v) { v = int32_t(-2000000000 + i); });
  each(s.timeValue, [](int i, int32_t& v) { v = int32_t(2000000000 - i); });
  s.chatLineMinute = 1439;
  s.systemLong15 = -15;
  s.spare = 123456;
  s.secondLineState = -1;
  s.uartData = 0x3F8;
  s.uartIer = 0x3F9;
  s.uartLcr = 0x3FB;
  s.uartMcr = 0x3FC;
  s.uartLsr = 0x3FD;
  s.uartMsr = 0x3FE;
  // Rows lie 16 apart and hold five entries, so no two are equal: row 1 runs from 0x308 to 0x30C.
  for (size_t t = 0; t < 6; ++t)
    for (size_t l = 0; l < 5; ++l) s.uartTable[t][l] = int16_t(0x2F8 + t * 16 + l);
  return s;
}

TEST(SessionBlock, RoundTripKeepsEverySlot) {
  const SessionState s = EverySlotSet();
  std::string ext;
  const std::string block = SerializeSessionBlock(s, std::string("line\0state", 10));
  EXPECT_EQ(ParseSessionBlock(block, &ext), s);
  EXPECT_EQ(ext, std::string("line\0state", 10));

  // An empty state is as small as its layout: tag, version, 17 x (2+2+2+2+2+4+4)
  // bytes of numbers and empty strings, 4 x 4 + 6 x 2 scalars, the tables, the extension.
  EXPECT_EQ(SerializeSessionBlock(SessionState{}).size(), 5u + 17 * 18 + 16 + 12 + 60 + 4);
}

TEST(SessionBlock, RefusesBlocksCutShortOrWithTrailingBytes) {
  const std::string block = SerializeSessionBlock(EverySlotSet(), "ext");
  for (size_t cut : {size_t(0), size_t(3), size_t(100), block.size() - 1})
    EXPECT_THROW(ParseSessionBlock(block.substr(0, cut)), std::runtime_error) << cut;
  EXPECT_THROW(ParseSessionBlock(block + "x"), std::runtime_error);
  std::string other = block;
  // The length stays right, so only the changed first byte can cause the refusal.
  other[0] = 'X';
  EXPECT_THROW(ParseSessionBlock(other), std::runtime_error);
}

TEST(SessionBlock, CrossesARealExec) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "echo.out").string();
  const SessionState s = EverySlotSet();
  const std::string block = SerializeSessionBlock(s, "extension");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    platform::ExecProgram(BOARD_TEST_BIN_DIR "/session_echo", block, {out});
    // Reached only if the exec did not happen; it stops the forked copy from running on as a
    // second test runner, with a status session_echo itself never returns.
    _exit(127);
  }
  int status = 0;
  // Waiting first means the output file is complete before it is read.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::string ext;
  EXPECT_EQ(ParseSessionBlock(dir.Read("echo.out"), &ext), s);
  EXPECT_EQ(ext, "extension");
}

TEST(SessionBlock, NoArgumentMeansAFreshStart) {
  char prog[] = "WICK";
  char arg[] = "COM1";
  char* argv[] = {prog, arg, nullptr};
  int argc = 2;
  EXPECT_FALSE(platform::TakeSessionBlock(argc, argv));
  EXPECT_EQ(argc, 2);
}

}  // namespace
}  // namespace core
