// The entry program's dialogue board: a caller just connected at 2400 baud on
// port 1, SessionState as WICK has it before the logon (the demo USER.DEF's
// defaults), and helpers to put users into USER.DAT.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/module.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/user_record.h"
#include "entry/entry_call.h"
#include "entry/logon.h"
#include "entry/system_def.h"
#include "tests/support/dialogue.h"

namespace entry {

class EntryTest : public ::testing::Test {
 protected:
  EntryTest() {
    std::filesystem::copy_file(BOARD_SOURCE_DIR "/board/USER.DEF", d.dir.path() / "USER.DEF");
    d.state = core::SessionState{};
    d.state.portNumber() = 1;
    d.state.baudRate() = 2400;
    d.state.viewCallerSwitch() = 1;
    call.system = &system;
    call.userDef = core::ReadUserDef(d.files);
    call.userTemplate = core::buildUserTemplate(call.userDef, d.state, d.clock.Timer());
  }

  // A registered caller built on the USER.DEF template.
  core::UserRecord User(const std::string& first, const std::string& last, const std::string& password,
                        int level = 2) {
    core::UserRecord r = call.userTemplate;
    r.Set(core::UserRecord::kFirstName, first);
    r.Set(core::UserRecord::kLastName, last);
    r.Set(core::UserRecord::kPassword, password);
    r.SetNumber(core::UserRecord::kAccessLevel, level);
    r.Set(core::UserRecord::kLastCallDate, "910129");
    r.Set(core::UserRecord::kExpiryDate, "910501");
    return r;
  }
  void Put(long n, const core::UserRecord& r) { core::UserFile(d.files).Write(n, r); }
  core::UserRecord Get(long n) { return core::UserFile(d.files).Read(n); }

  // Runs the logon from the name prompt (or the welcome) to wherever it leaves.
  core::HandOverTarget Run(LogonStart start = LogonStart::kNamePrompt) {
    return d.Run([&](core::Module& m) { RunLogon(m, call, start); });
  }
  // Runs any piece of the logon with the entry console in place.
  core::HandOverTarget RunPiece(const std::function<void(core::Module&)>& piece) {
    return d.Run([&](core::Module& m) {
      UseEntryConsole(m, call);
      piece(m);
    });
  }

  bool Saw(const std::string& text) const { return d.line.transcript().find(text) != std::string::npos; }
  size_t Count(const std::string& text) const {
    size_t n = 0;
    const std::string& t = d.line.transcript();
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }
  std::vector<std::string> TrashCan() const {
    std::vector<std::string> lines;
    std::string t = d.ReadFile("TRASHCAN.USR");
    for (size_t s = 0, e; (e = t.find("\r\n", s)) != std::string::npos; s = e + 2) lines.push_back(t.substr(s, e - s));
    return lines;
  }
  std::string LogRecord(long n) const {
    std::string t = d.ReadFile("CALLER.LOG");
    return core::RightTrim(t.substr(size_t(n - 1) * 80, 80));
  }

  testing_support::Dialogue d;
  SystemDef system;
  EntryCall call;
};

inline bool IsRestart(const core::HandOverTarget& t) { return t.file == "WICK" && !t.keepSession; }

}  // namespace entry
