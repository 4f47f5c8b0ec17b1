// HOST.DEF as a sysop may write it, and every port line in it.
#include <stdexcept>

#include "core/platform/host_def.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzzing::Text(data, size);
  // A line the board cannot use becomes one of the problems shown at WICK's start;
  // the text as a whole never throws.
  (void)platform::ParseHostDef(text);
  for (std::string_view line : fuzzing::Pieces(text, "\n", 64)) {
    try {
      (void)platform::ParsePortBackend(line);
    } catch (const std::invalid_argument&) {
      // The reason goes into the sysop's list of HOST.DEF problems.
    }
  }
  return 0;
}
