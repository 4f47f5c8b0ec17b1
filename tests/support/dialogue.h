// The dialogue-test board: a module run in the test's own process, with a board
// directory in a temporary folder, the test clock, a scripted caller on channel 10,
// a headless local console with scripted sysop keys, and a hand-over that records
// its target instead of exec'ing.
//
//   Dialogue d;                       // a remote caller JOHN DOE at 2400 on port 1
//   d.line.Type("M\r");
//   auto to = d.Run([](core::Module& m) { ... });
//   EXPECT_EQ(to.file, "WMSGS.OVL");
//   EXPECT_THAT(d.line.Lines(), ...);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/handover.h"
#include "core/module.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/local_console.h"
#include "core/session_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/scripted_line.h"

namespace testing_support {

// Thrown (not a std::exception, so no module handler takes it) when the board waits
// for a sysop key and the script has none left.
struct ScriptExhausted {
  std::string what;
};

// The local console without a terminal; waiting for a key with none scripted moves
// the test clock on, and after a day of that the test is stopped.
class ScriptedConsole : public platform::LocalConsole {
 public:
  void WaitKey(platform::Clock& clock, double seconds) override;
  // Keeps what was printed, since the screen itself is cleared and redrawn.
  void Print(std::string_view text) override;
  double starvedSeconds = 0;
  std::string printed;  // everything printed on the local screen, in order
};

// What a recorded hand-over saw.
struct RecordedHandOver {
  std::string program;                 // host path's file name ("WMSGS.OVL")
  std::optional<std::string> block;    // none for a restart without the session
};

class Dialogue {
 public:
  Dialogue();
  ~Dialogue();

  // Runs ModuleStart and `body` as a module does; returns where it handed over.
  core::HandOverTarget Run(const core::ModuleBody& body);
  // Runs `body`, then the hand-over with the recording exec, as RunModule does.
  // Returns the programs it tried to start, in order (a missing one is not among them).
  std::vector<RecordedHandOver> RunAndHandOver(const core::ModuleBody& body);

  // Makes `file` a runnable module file in the board directory.
  void InstallModule(std::string_view file);
  // A local call: portNumber and baudRate 0, the local keyboard is the caller's.
  void MakeLocalCall();
  // The text of the board file `name` ("" when missing).
  std::string ReadFile(const std::string& name) const { return dir.Read(name); }
  // The lines of -ERRORS-.ERR (without CR LF).
  std::vector<std::string> ErrorLog() const;

  TempDir dir;
  platform::DosFiles files;
  platform::TestClock clock;
  ScriptedConsole console;
  ScriptedLine line;
  core::SessionState state;
  core::Module m;
};

// The recording exec: keeps what would have been started.
core::ExecFunction RecordingExec(std::vector<RecordedHandOver>& into);

}  // namespace testing_support
