// USER.DAT and USER.DEF as they may be found on disk: every field of every record,
// the name and password checks, a record rewritten in place, and the catalogue.
#include <stdexcept>

#include "core/base/board_error.h"
#include "core/platform/dos_files.h"
#include "core/user_record.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::BoardDir dir;
  const auto pieces = fuzzing::Pieces(fuzzing::Text(data, size), "\x01", 3);
  dir.Clear();
  dir.Write("USER.DAT", pieces[0]);
  if (pieces.size() > 1) dir.Write("USER.DEF", pieces[1]);
  const std::string typed = pieces.size() > 2 ? std::string(pieces[2]) : "JOHN DOE";
  platform::DosFiles files(dir.path());
  try {
    core::UserFile users(files);
    const long count = users.RecordCount();
    for (const core::UserRecord& r : users.ReadAll()) {
      for (const core::FixedField& f : core::UserRecord::kFields) {
        (void)r.Text(f);
        (void)r.Number(f);
      }
      (void)core::NameMatches(r.bytes(), typed, typed);
      (void)core::PasswordMatches(r.bytes(), typed);
      (void)core::LastNameMatches(r.bytes(), typed);
    }
    if (count > 0) {
      core::UserRecord r = users.Read(count);
      r.Set(core::UserRecord::kFirstName, typed);
      r.SetNumber(core::UserRecord::kTotalCalls, r.Number(core::UserRecord::kTotalCalls) + 1);
      users.Write(count, r);
    }
    (void)core::AsStored(typed, core::kPasswordWidth);
  } catch (const std::runtime_error&) {
  }
  try {
    const core::UserDef def = core::ReadUserDef(files);
    for (const auto& line : def.lines) (void)line.offset();
  } catch (const std::runtime_error&) {
    // The corrupt-file message, or error 53.
  }
  return 0;
}
