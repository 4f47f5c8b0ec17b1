// A board for the message editor's dialogue tests: the message and network-mail
// directories, a user file, and JOHN DOE (user 3, level 6) writing in GENERAL.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/numbers.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "core/user_record.h"
#include "messages/editor.h"
#include "messages/message_base.h"
#include "messages/message_records.h"
#include "tests/support/dialogue.h"

namespace messages::editor::testing_editor {

inline const std::string kEnd(1, kSoftLineEnd);

inline std::string Pad(std::string_view s, size_t n) { return core::PadRight(s, n); }

struct EditorBoard : testing_support::Dialogue {
  EditorBoard() {
    m.info = EditorInfo();
    std::filesystem::create_directories(dir.path() / "MSGS");
    std::filesystem::create_directories(dir.path() / "NET");
    std::filesystem::create_directories(dir.path() / "PRIVATE");
    core::SessionState& s = state;
    core::MailSignature(s) = "LAMPLITNETLAMPLIT";
    core::SysopFirstName(s) = "JOHN";
    core::SysopLastName(s) = "SYSOP";
    core::PrivateFileArea(s) = "PRIVATE\\";
    core::MessageDirectory(s) = "MSGS\\";
    core::NetMailDirectory(s) = "NET\\";
    s.firstName() = "JOHN";
    s.lastName() = "DOE";
    s.userRecordNumber() = 3;
    s.userCode() = 42;
    s.accessLevel() = 6;
    s.expertMode() = 1;
    s.messageBaseName() = "GENERAL";
    s.lastCallDate() = "910129";  // the last call's date: public mode
    core::NextAction(s) = "E";
    core::BaseRestriction(s) = "A";
    core::MessageBaseLevel(s) = 0;
    AddUser(1, "JOHN", "SYSOP", 9);
    AddUser(2, "MARY", "JONES", 5);
    AddUser(3, "JOHN", "DOE", 6);
    line.HangUpWhenKeysRunOut();
  }

  void AddUser(long n, const std::string& first, const std::string& last, int level,
               const std::string& home = "") {
    core::UserRecord r;
    r.Set(core::UserRecord::kFirstName, first);
    r.Set(core::UserRecord::kLastName, last);
    r.Set(core::UserRecord::kAccessLevel, core::Bare(level));
    r.Set(core::UserRecord::kHomeBaseName, home);
    r.Set(core::UserRecord::kNewMessageCount, "00");
    r.Set(core::UserRecord::kPrivateMailCount, "0");
    core::UserFile(files).Write(n, r);
  }
  core::UserRecord User(long n) { return core::UserFile(files).Read(n); }

  // Runs the editor with the keys typed; the caller hangs up when they run out.
  core::HandOverTarget Write(std::string_view keys) {
    line.Type(keys);
    return Run(EnterMessage);
  }
  std::vector<std::string> Said() const { return line.Lines(); }
  std::string Transcript() const { return line.transcript(); }

  std::string Record(const std::string& name, size_t length, long n) const {
    std::string all = dir.Read(name);
    size_t at = size_t(n - 1) * length;
    return at >= all.size() ? std::string() : all.substr(at, length);
  }
  std::string Msg(long n, const std::string& stem = "GENERAL") const {
    return Record("MSGS/" + stem + ".MSG", kMessageRecordLength, n);
  }
  std::string Idx(long n, const std::string& stem = "GENERAL") const {
    return Record("MSGS/" + stem + ".IDX", kIndexRecordLength, n);
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir.path() / name); }
  // The stored lines of message n of a base.
  std::vector<std::string> Text(long n, const std::string& stem = "GENERAL") {
    auto base = OpenBase(files, "MSGS\\", stem, 0, RepairVariant::kEditor);
    return base->ReadText(n);
  }
};

// The keys that write `lines` to everyone with `subject`, and save.
inline std::string ToAllKeys(const std::string& subject, const std::vector<std::string>& lines) {
  std::string keys = "\r" + subject + "\rN";
  for (const auto& l : lines) keys += l + "\r";
  return keys + "\rS";
}

// To everyone, subject "Hi", the lines "one", "two", "three"; the edit menu next.
inline std::string ThreeLines() { return "\rHi\rNone\rtwo\rthree\r\r"; }

}  // namespace messages::editor::testing_editor
