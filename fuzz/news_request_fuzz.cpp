// The name a caller types at the information module's prompt: looked for in the
// information directory and its sub-directories, never outside them.
#include <memory>
#include <stdexcept>

#include "files/news/news.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/dialogue.h"
#include "core/session_board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept for the whole run and removed with its folder at exit.
  static const std::unique_ptr<testing_support::Dialogue> d = [] {
    auto made = std::make_unique<testing_support::Dialogue>();
    made->dir.Write("INFO/NEWS.TXT", "The news.\r\n");
    made->dir.Write("INFO/1/HYMNS.TXT", "A hymn.\r\n");
    made->dir.Write("SECRET.TXT", "not for callers\r\n");
    core::InfoDirectory(made->state) = "INFO\\";
    made->state.expertMode() = 1;
    made->state.fileXferGrant() = 2;
    return made;
  }();
  const std::string requested(fuzzing::Text(data, size).substr(0, 300));
  d->line.ClearTranscript();
  files::NewsVisit visit;
  try {
    d->Run([&](core::Module& m) { files::LocateText(m, visit, requested); });
  } catch (...) {
    // A hand-over or an error the module's handler takes; nothing of the files moves.
  }
  // A board file outside the information directory is never shown (the caller's own
  // words echoed back do not count).
  if (requested.find("not for callers") == std::string::npos &&
      d->line.transcript().find("not for callers") != std::string::npos)
    __builtin_trap();
  return 0;
}
