// A message base as it may be found after a crash, a full disk or another program:
// .MSG, .IDX, .LMR and INDEX.MSG from the input, checked and repaired as a reader
// and as the editor do, then every message read as a reader reads it.
#include <stdexcept>

#include "core/platform/dos_files.h"
#include "fuzz/fuzz_input.h"
#include "messages/message_base.h"
#include "messages/notices.h"

namespace {

void ReadEverything(messages::MessageBase& base) {
  const long count = base.count();
  for (long n = 1; n <= count + 1 && n <= 400; ++n) {
    long record = 0;
    if (auto header = base.WholeHeader(n, &record)) {
      (void)messages::Unreadable(*header);
      (void)base.WholeTextAt(record, *header);
      (void)messages::AddressedTo(*header, 3, "JOHN DOE");
      messages::CountReading(*header, "JOHN DOE", "12-25-26");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::BoardDir dir;
  const auto pieces = fuzzing::Pieces(fuzzing::Text(data, size), "\x01\x02", 4);
  for (const auto variant : {messages::RepairVariant::kReader, messages::RepairVariant::kEditor}) {
    dir.Clear();
    dir.Write("GENERAL.MSG", pieces[0]);
    if (pieces.size() > 1) dir.Write("GENERAL.IDX", pieces[1]);
    if (pieces.size() > 2) dir.Write("GENERAL.LMR", pieces[2]);
    if (pieces.size() > 3) dir.Write("INDEX.MSG", pieces[3]);
    platform::DosFiles files(dir.path());
    try {
      auto base = messages::OpenBase(files, "", "GENERAL", 1, variant);
      ReadEverything(*base);
      // A second check must find the repaired base sound and change nothing.
      auto again = messages::OpenBase(files, "", "GENERAL", 1, variant);
      ReadEverything(*again);
      const long lastRead = messages::GetLastRead(files, "", "GENERAL", 3);
      messages::UpdateLastRead(files, "", "GENERAL", 3, lastRead + 1, again->count());
      messages::NoticeFile notices(files, "");
      const long last = notices.LastRecord();
      for (long r = 2; r <= last && r <= 400; ++r) (void)notices.Read(r);
      (void)notices.NextRecord();
    } catch (const std::runtime_error&) {
      // A base the board cannot open is an error the module logs.
    }
  }
  return 0;
}
