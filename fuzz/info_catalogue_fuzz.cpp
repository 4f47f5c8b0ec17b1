// INFO.DEF as a sysop may write it: every section it names, read as the file and
// information menus read it.
#include <stdexcept>

#include "files/area.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::Dialogue d;
  const std::string_view text = fuzzing::Text(data, size);
  d.dir.Write("INFO.DEF", text);
  d.line.ClearTranscript();
  std::vector<std::string> sections{"INFO"};
  for (std::string_view line : fuzzing::Pieces(text, "\n", 32))
    if (!line.empty() && line[0] == '*') sections.emplace_back(line.substr(1, 20));
  try {
    for (const std::string& section : sections)
      for (const files::InfoEntry& e : files::ReadSection(d.m, section)) (void)e;
  } catch (const std::runtime_error&) {
  }
  return 0;
}
