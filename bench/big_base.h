// A message base at the size a busy board reaches: 32,000 messages, made once per
// benchmark program in a temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "messages/append_message.h"
#include "messages/message_base.h"
#include "messages/message_records.h"

namespace bench {

namespace fs = std::filesystem;

constexpr long kMessages = 32000;

inline messages::NewMessage Message(const std::string& subject) {
  messages::NewMessage m;
  m.stamp = "910130 at 12:00:00";
  m.to = "*ALL*";
  m.from = "JOHN DOE,3";
  m.subject = subject;
  m.addresseeLastName = "*ALL*";
  m.senderLastName = "DOE";
  m.restriction = "A";
  m.networkName = "LAMPLIGHT";
  m.noticeDate = "910131";
  m.lines = {"A line of text for the benchmark " + std::string(1, messages::kSoftLineEnd)};
  return m;
}

// A board folder holding GENERAL with 32,000 messages: most are a header alone (the
// 16-bit record numbers leave no room for more), one in 42 has a text record.
struct BigBase {
  fs::path dir;
  uint64_t msgSize = 0;
  std::string firstRecord;
  std::string idx;

  BigBase() {
    std::string tmpl = (fs::temp_directory_path() / "msgbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    fs::create_directories(dir / "NET");
    std::string msg = messages::BlankRecord(messages::EditorBaseHeader(kMessages, 5), messages::kMessageRecordLength);
    long p = 2;
    std::string text = messages::BlankRecord("Some words of message text " + std::string(1, messages::kSoftLineEnd),
                                   messages::kMessageRecordLength);
    for (long n = 1; n <= kMessages; ++n) {
      long t = n % 42 == 0 ? 1 : 0;
      idx += messages::BlankRecord(core::Bare(p), messages::kIndexRecordLength);
      msg += messages::BuildHeader(Message("Subject " + core::Bare(n)), n, 5, "GENERAL", t).bytes();
      if (t) msg += text;
      p += 1 + t;
    }
    idx += messages::BlankRecord(core::Bare(p), messages::kIndexRecordLength);
    msg += messages::EndMarkerRecord();
    std::ofstream(dir / "GENERAL.MSG", std::ios::binary) << msg;
    std::ofstream(dir / "GENERAL.IDX", std::ios::binary) << idx;
    msgSize = msg.size();
    firstRecord = msg.substr(0, messages::kMessageRecordLength);
    Restore();
  }
  ~BigBase() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Puts the base back as it was made, before the next append.
  void Restore() {
    fs::resize_file(dir / "GENERAL.MSG", msgSize);
    platform::DosFiles files(dir);
    platform::RecordFile msg(files, "GENERAL.MSG", messages::kMessageRecordLength);
    msg.Put(1, firstRecord);
    msg.Put(long(msgSize / messages::kMessageRecordLength), messages::EndMarkerRecord());
    std::ofstream(dir / "GENERAL.IDX", std::ios::binary) << idx;
    // The copies and the notices are there on a working board; they start empty.
    for (const char* name : {"INDEX.MSG", "NET/GENERAL.NET", "NET/INDEX.NET"}) {
      std::ofstream(dir / name, std::ios::binary | std::ios::trunc);
    }
  }
};

inline BigBase& Base() {
  static BigBase base;
  return base;
}

}  // namespace bench
