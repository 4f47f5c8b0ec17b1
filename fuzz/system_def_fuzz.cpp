// SYSTEM.DEF read item by item, and WICK's command line.
#include <stdexcept>

#include "core/base/board_error.h"
#include "core/platform/dos_files.h"
#include "core/session_state.h"
#include "entry/system_def.h"
#include "fuzz/fuzz_input.h"

// The input is cut at byte 0x01: the first piece becomes SYSTEM.DEF, and a second, when there is
// one, goes to the command line parser. An exception of a type not caught below leaves the
// function and ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::BoardDir dir;
  const auto pieces = fuzzing::Pieces(fuzzing::Text(data, size), "\x01", 2);
  // The directory is static and outlives each run, so it is emptied before the new file is
  // written.
  dir.Clear();
  dir.Write("SYSTEM.DEF", pieces[0]);
  platform::DosFiles files(dir.path());
  core::SessionState state;
  entry::SystemDef def;
  try {
    (void)entry::ReadSystemDef(files, state, def);
    (void)def.DeviceName();
    (void)def.pauseSeconds2();
  } catch (const std::runtime_error&) {
  }
  if (pieces.size() > 1) {
    try {
      if (auto line = entry::ParseCommandLine(pieces[1])) (void)entry::ParameterDisplay(*line);
    } catch (const std::invalid_argument&) {
      // The usage text is shown.
    }
  }
  return 0;
}
