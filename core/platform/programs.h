// Programs: the DOS programs the board runs (transfer programs, archivers) and the
// sysop's batch job, on this machine.
//
// HOST.DEF's program map says which host command stands for a DOS program. A child
// runs without a shell, each argument as it is, on a port of its own that the board
// relays to the caller's line: a socket pair for the transfer programs that need no
// terminal (lrzsz), a pseudo-terminal for the others (C-Kermit). The child believes
// it has a serial port, the board keeps watching the carrier, and on a telnet line
// the board speaks telnet for it (binary both ways for the run, 0xFF escaped towards
// the caller, commands taken out of what comes back, the former modes restored once
// everything the child wrote has gone out). Carrier loss ends the child.
//
// A terminal lets a program throw away what it wrote and the board has not read yet
// (lrzsz flushes its terminal as it ends, after its closing bytes); a socket pair
// has nothing to flush, so a program that needs no terminal never gets one.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Line;

// How a run ended.
struct ProgramRun {
  enum Outcome {
    kExited,       // status holds the exit status
    kSignalled,    // status holds the signal
    kCarrierLost,  // the caller went while the child ran; the child was ended
    kStalled,      // nothing moved for too long; the child was ended
    kNotStarted,   // status holds errno (no such program, ...)
  };
  Outcome outcome = kNotStarted;
  int status = 0;
  bool ok() const { return outcome == kExited && status == 0; }
};

struct ProgramOptions {
  // The child's working directory (the board's own when empty).
  std::filesystem::path workingDirectory;
  // Bytes the caller sent before the run that the child is to read first.
  std::string typeAhead;
  // After the child ends, what the caller sends is taken out of the line until it
  // has been quiet this long, and for no longer than settleMostSeconds: the caller's
  // own transfer program finishes meanwhile, and its closing bytes are not keys.
  double settleSeconds = 0.5;
  double settleMostSeconds = 5.0;
  // The child's port: a terminal (true), a socket pair (false), or by the program
  // (none: a terminal unless it is a program known to need none).
  std::optional<bool> terminal;
  // Seconds to wait for the caller's answer to the binary-mode request.
  double negotiateSeconds = 2.0;
  // A caller that takes no byte for this long while output waits is gone.
  double writeStallSeconds = 60.0;
  // A run in which no byte moves either way for this long is over: the child is
  // ended and the run counts as failed (a transfer program left waiting for an
  // answer that never comes does not hold the line for ever).
  double silenceSeconds = 90.0;
};

// One argument of a program-map template: "{FILE}" stands for the files to send
// (as many arguments as there are files), "{NAME}" for one file name; any other
// word is taken as it stands.
using ProgramFills = std::map<std::string, std::vector<std::string>, std::less<>>;

class Programs {
 public:
  explicit Programs(std::map<std::string, std::string> programMap);
  virtual ~Programs() = default;

  // The host command (argv) that stands for `dosProgram` (a map key such as
  // "DSZ.COM SZ", compared without regard to case), its placeholder words filled
  // from `fills`; none when the map does not name it.
  std::optional<std::vector<std::string>> HostCommand(std::string_view dosProgram,
                                                      const ProgramFills& fills) const;

  // Runs `argv` (argv[0] found on PATH) with the caller's `line` as its standard
  // input and output (nullptr: no caller, the child's standard input is empty and
  // its output goes nowhere), waits for it and says how it ended.
  virtual ProgramRun Run(const std::vector<std::string>& argv, Line* line, const ProgramOptions& options);

  // The sysop's batch file, through the shell (running it is the job), on the
  // board's own terminal.
  virtual ProgramRun RunBatchFile(const std::filesystem::path& script);

  const std::map<std::string, std::string>& programMap() const { return map_; }

 private:
  std::map<std::string, std::string> map_;
};

// True unless `program` (argv[0]) is one that works on any byte stream and so runs
// on a socket pair: the lrzsz programs.
bool NeedsTerminal(std::string_view program);

// The host commands that stand for the board's DOS programs on Debian (lrzsz,
// ckermit, zip, arc); HOST.DEF's own lines go over these.
std::map<std::string, std::string> DefaultProgramMap();

}  // namespace platform
