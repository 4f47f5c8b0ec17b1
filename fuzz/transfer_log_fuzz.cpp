// DOWNLOAD.LOG and UPLOAD.LOG records as found on disk, and a log whose counter
// record says anything: the next entry is appended after it.
#include <stdexcept>

#include "core/platform/dos_files.h"
#include "files/transfer_log.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::BoardDir dir;
  const std::string_view text = fuzzing::Text(data, size);
  for (size_t at = 0; at < text.size() && at < 80 * 64; at += 80) {
    const files::TransferLogRecord r = files::TransferLogRecord::FromBytes(text.substr(at, 80));
    (void)r.Bytes();
  }
  dir.Clear();
  dir.Write("DOWNLOAD.LOG", text);
  platform::DosFiles files(dir.path());
  try {
    (void)files::LastTransferLogRecord(files, "DOWNLOAD");
    files::TransferLogRecord r;
    r.fileName = "NEWS.TXT";
    r.date = "261225";
    r.speed = "2400";
    r.lastName = "DOE";
    r.userNumber = 3;
    files::AppendTransferLog(files, "DOWNLOAD", r);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
