// A message directory in a temporary folder, with helpers to look at its records.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "tests/support/temp_dir.h"
#include "messages/append_message.h"
#include "messages/message_records.h"

namespace messages::testing_base {

inline const std::string kEnd(1, kSoftLineEnd);

inline std::string Pad(std::string_view s, size_t n) { return core::PadRight(s, n); }

struct BaseDir {
  testing_support::TempDir dir;
  platform::DosFiles files{dir.path()};
  MessageDirs dirs{"", "NET\\"};

  BaseDir() { std::filesystem::create_directories(dir.path() / "NET"); }

  std::filesystem::path Path(const std::string& name) const { return dir.path() / name; }
  // Record n of a host file, as stored (empty past the end).
  std::string Record(const std::string& name, size_t length, long n) const {
    std::string all = dir.Read(name);
    size_t at = size_t(n - 1) * length;
    if (at >= all.size()) return {};
    return all.substr(at, length);
  }
  std::string Msg(const std::string& stem, long n) const {
    return Record(stem + ".MSG", kMessageRecordLength, n);
  }
  std::string Idx(const std::string& stem, long n) const {
    return Record(stem + ".IDX", kIndexRecordLength, n);
  }
};

// A public message from JOHN DOE (user 3) as the editor hands it over.
inline NewMessage PublicMessage(const std::string& subject, std::vector<std::string> lines) {
  NewMessage m;
  m.stamp = "910130 at 12:00:00";
  m.to = "*ALL*";
  m.from = "JOHN DOE,3";
  m.subject = subject;
  m.addresseeLastName = "*ALL*";
  m.senderLastName = "DOE";
  m.senderCode = 42;
  m.restriction = "A";
  m.networkName = "LAMPLIGHT";
  m.noticeDate = "910131";
  m.lines = std::move(lines);
  return m;
}

// A private message from JOHN DOE to MARY ROE (user 2).
inline NewMessage PrivateMessage(const std::string& subject, std::vector<std::string> lines,
                                 long repliedTo = 0) {
  NewMessage m = PublicMessage(subject, std::move(lines));
  m.to = "MARY ROE,2";
  m.addresseeNumber = 2;
  m.addresseeLastName = "ROE";
  if (repliedTo > 0) m.replyReference = ReplyReference(repliedTo);
  return m;
}

}  // namespace messages::testing_base
