/*
 * Sets up a board session in the test's own process and drives module bodies through it. The
 * constructor ties state, files, clock, console and scripted line into one module, which Run and
 * RunAndHandOver then use. Changes to the session or the board directory belong before the run,
 * because the body works on that same state.
 */
#include "tests/support/dialogue.h"

#include <filesystem>
#include "core/session_board.h"

namespace testing_support {
namespace {
constexpr double kStarveLimitSeconds = 86400;
}  // namespace

// Starved time adds up over the console's whole life, and a key does not reset it: 2880 waits of
// 30 seconds reach the limit exactly, and the next one throws.
void ScriptedConsole::WaitKey(platform::Clock& clock, double seconds) {
  if (KeyWaiting()) return;
  starvedSeconds += seconds;
  if (starvedSeconds > kStarveLimitSeconds)
    throw ScriptExhausted{"the board waits for a local key and the script has none left"};
  clock.IdlePoll(seconds);
}

void ScriptedConsole::Print(std::string_view text) {
  printed += text;
  LocalConsole::Print(text);
}

Dialogue::Dialogue() : files(dir.path()), line(clock), m(state, files, clock, console) {
  core::SessionState& s = state;
  s.firstName() = "JOHN";
  s.lastName() = "DOE";
  s.userRecordNumber() = 1;
  s.terminalWidth() = 80;
  s.screenLines() = 24;
  s.accessLevel() = 2;
  s.baudRate() = 2400;
  s.portNumber() = 1;
  s.sessionEndMinute() = 23 * 60;
  core::BoardName(s) = "THE TEST BOARD";
  m.callerLine = &line;
  m.info.name = "TEST";
  m.info.errorTitle = "Test Error";
}

Dialogue::~Dialogue() = default;

core::HandOverTarget Dialogue::Run(const core::ModuleBody& body) {
  return core::RunModuleBody(m, body);
}

std::vector<RecordedHandOver> Dialogue::RunAndHandOver(const core::ModuleBody& body) {
  std::vector<RecordedHandOver> started;
  core::PerformHandOver(m, Run(body), RecordingExec(started));
  return started;
}

void Dialogue::InstallModule(std::string_view file) {
  auto p = dir.Write(std::string(file), "#!/bin/sh\n");
  std::filesystem::permissions(p, std::filesystem::perms::owner_all);
}

void Dialogue::MakeLocalCall() {
  state.portNumber() = 0;
  state.baudRate() = 0;
}

// Text after the last CR LF is left out: "a\r\nb" gives only "a".
std::vector<std::string> Dialogue::ErrorLog() const {
  std::vector<std::string> lines;
  std::string text = dir.Read("-ERRORS-.ERR");
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The returned function holds a reference, so `into` must outlive it.
core::ExecFunction RecordingExec(std::vector<RecordedHandOver>& into) {
  return [&into](const std::filesystem::path& program, const std::optional<std::string>& block,
                 const std::vector<std::string>&) {
    into.push_back({program.filename().string(), block});
    return core::ExecOutcome{};
  };
}

}  // namespace testing_support
