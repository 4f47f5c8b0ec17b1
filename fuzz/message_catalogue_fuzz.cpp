// MESSAGES.DEF as a sysop may write it: the scan for a base by name, a section's
// listing and the global read's walk over every entry.
#include <stdexcept>

#include "core/platform/dos_files.h"
#include "fuzz/fuzz_input.h"
#include "messages/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::BoardDir dir;
  const auto pieces = fuzzing::Pieces(fuzzing::Text(data, size), "\x01", 3);
  dir.Clear();
  dir.Write("MESSAGES.DEF", pieces[0]);
  platform::DosFiles files(dir.path());
  const std::string section = pieces.size() > 1 ? std::string(pieces[1]) : "MAIN";
  const std::string name = pieces.size() > 2 ? std::string(pieces[2]) : "GENERAL";
  try {
    for (const std::string_view gender : {"A", "P", "Y", "X"}) {
      (void)messages::FindEntry(files, section, name, 9, gender);
      (void)messages::FindEntry(files, "MAIN", name, 0, gender);
    }
    for (const auto& e : messages::ListSection(files, section)) (void)messages::MayEnter(e, 5, "Y");
    for (const auto& e : messages::AllEntries(files)) (void)messages::MayEnter(e, 1, "X");
    (void)messages::CatalogueMissing(files);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
