// DOS names, 8.3 checks and wildcard patterns as callers and sysops type them.
#include <stdexcept>

#include "core/platform/dos_files.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and kept for the whole run: the calls below only look names up, so no input changes
  // what the next one finds.
  static fuzzing::BoardDir dir = [] {
    fuzzing::BoardDir made;
    made.Write("INFO/NEWS.TXT", "x");
    made.Write("INFO/1/A.TXT", "x");
    made.Write("FILES/README", "x");
    return made;
  }();
  const auto pieces = fuzzing::Pieces(fuzzing::Text(data, size), "\x01", 2);
  // Both pieces are cut to 200 characters, which keeps the pattern matching short on huge inputs.
  const std::string_view name = pieces[0].substr(0, 200);
  const std::string_view other = pieces.size() > 1 ? pieces[1].substr(0, 200) : "NEWS.TXT";
  (void)platform::IsDosName(name);
  (void)platform::MatchDosPattern(name, other);
  platform::DosFiles files(dir.path());
  // A runtime_error is an accepted refusal of a name; anything else thrown ends the run as a
  // finding.
  try {
    (void)files.HostPath(name);
    (void)files.Exists(name);
    (void)files.IsFile(name);
    (void)files.MatchFiles(name);
    (void)files.MatchFiles(std::string("INFO\\") + std::string(name), platform::kFileSearchMask | platform::kAttrDirectory);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
