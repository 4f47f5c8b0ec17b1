// The board list and the sysops' submissions as found in the work directory, and a
// survey's answers as another board's sysop may type them: the entry lines, the
// merge and the update of both files.
#include <stdexcept>

#include "boardlist/board_list.h"
#include "core/platform/dos_files.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::BoardDir dir;
  const auto pieces = fuzzing::Pieces(fuzzing::Text(data, size), "\x01", 8);
  dir.Clear();
  dir.Write("BBSALP.TXT", pieces[0]);
  if (pieces.size() > 1) dir.Write("BBS-SYS.TXT", pieces[1]);
  auto answer = [&](size_t i, const char* fallback) {
    return i < pieces.size() ? std::string(pieces[i]) : std::string(fallback);
  };
  boardlist::Submission s;
  s.name = answer(2, "GRACE CHAPEL");
  s.city = answer(3, "Milwaukee");
  s.state = answer(4, "WI");
  s.speed = answer(5, "9600");
  s.phone = answer(6, "414-555-1212");
  s.storage = answer(7, "40");
  s.sysop = "JOHN DOE";
  s.computer = "IBM";
  s.software = "WICK";
  s.netmail = "none";
  s.password = "secret";
  (void)boardlist::ListLine1(s);
  (void)boardlist::ListLine2(s);
  (void)boardlist::SubmissionLine3(s);
  (void)boardlist::LineKey(pieces[0]);
  platform::DosFiles files(dir.path());
  try {
    boardlist::UpdateLists(files, boardlist::FilesIn(""), s);
  } catch (const std::runtime_error&) {
    // A file the survey cannot update is logged; the old files stay.
  }
  return 0;
}
