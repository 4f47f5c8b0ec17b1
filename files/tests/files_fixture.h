// A file module on the dialogue-test board: INFO.DEF, download areas with a few
// files, USER.DAT with the caller, and transfer programs that are only recorded.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/platform/programs.h"
#include "core/session_board.h"
#include "core/user_record.h"
#include "files/transfer_log.h"
#include "files/wfiles.h"
#include "tests/support/dialogue.h"

namespace files_test {

// The transfer programs' stand-in: keeps each command, answers with `status`, and
// for an upload leaves `received` in the program's working directory.
class RecordedPrograms : public platform::Programs {
 public:
  explicit RecordedPrograms(std::map<std::string, std::string> map = platform::DefaultProgramMap())
      : Programs(std::move(map)) {}
  platform::ProgramRun Run(const std::vector<std::string>& argv, platform::Line* line,
                           const platform::ProgramOptions& options) override {
    runs.push_back(argv);
    if (realArchivers && !line) return Programs::Run(argv, line, options);
    if (line && argv.size() > 1) {  // what a transfer would have sent
      std::ifstream in(argv.back(), std::ios::binary);
      sent.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    onLine.push_back(line != nullptr);
    if (!options.workingDirectory.empty()) {
      for (const auto& [name, bytes] : received) {  // a name may hold a sender's path
        std::filesystem::create_directories((options.workingDirectory / name).parent_path());
        std::ofstream(options.workingDirectory / name, std::ios::binary) << bytes;
      }
      for (const auto& [name, target] : links) std::filesystem::create_symlink(target, options.workingDirectory / name);
      receivedIn.push_back(options.workingDirectory);
    }
    if (during) during();
    return {outcome, status};
  }
  std::vector<std::vector<std::string>> runs;
  std::vector<bool> onLine;
  std::vector<std::string> sent;  // the bytes of the last file each transfer named
  std::vector<std::pair<std::string, std::string>> received;
  std::vector<std::pair<std::string, std::string>> links;  // name, where it points
  std::vector<std::filesystem::path> receivedIn;           // each upload's working directory
  std::function<void()> during;                            // what happens while it runs
  platform::ProgramRun::Outcome outcome = platform::ProgramRun::kExited;
  int status = 0;
  bool realArchivers = false;  // archivers (run away from the line) run for real
};

inline constexpr const char* kInfoDefText =
    "*\r\nINFO\r\nGAMES,D,0,Games and puzzles\r\nNEWS,I,0,This week's news\r\n"
    "SECRET,D,5,For the faithful\r\n*\r\nGAMES\r\nCHESS,D,0,Chess problems\r\n*\r\n"
    "CHESS\r\nOPENING,I,0,Openings\r\nLASTONE,I,0,The last line";

struct FilesBoard : testing_support::Dialogue {
  RecordedPrograms programs;
  FilesBoard() {
    m.info = files::FilesInfo();
    m.programs = &programs;
    auto& s = state;
    core::FileArea(s, 5) = "C:\\FILES\\SYSOP\\";
    core::InfoDirectory(s) = "C:\\FILES\\TEXTS\\";
    core::FileArea(s, 7) = "C:\\FILES\\MORE\\";
    core::UploadDirectory(s) = "C:\\FILES\\UPLOADS\\";
    core::PrivateFileArea(s) = "C:\\FILES\\PRIVATE\\";
    core::WorkDirectory(s) = "C:\\WORK\\";
    s.fileXferGrant() = 2;
    s.defaultProtocol() = 9;
    for (const char* d : {"FILES/SYSOP", "FILES/TEXTS/1", "FILES/MORE", "FILES/UPLOADS", "FILES/PRIVATE", "WORK"})
      std::filesystem::create_directories(dir.path() / d);
    dir.Write("INFO.DEF", kInfoDefText);
    dir.Write("FILES/TEXTS/PSALMS.TXT", std::string(3000, 'p'));
    dir.Write("FILES/TEXTS/HYMNS.TXT", std::string(5000, 'h'));
    dir.Write("FILES/TEXTS/1/NOTES.DOC", "n");
    dir.Write("FILES/TEXTS/1/NOTES.TXT", "n");
    dir.Write("FILES/SYSOP/USERS.LST", "u");
    AddUser("JOHN", "DOE");
  }
  void AddUser(const std::string& first, const std::string& last) {
    core::UserRecord r;
    r.Set(core::UserRecord::kFirstName, first);
    r.Set(core::UserRecord::kLastName, last);
    r.SetNumber(core::UserRecord::kDownloadCount, 0);
    r.SetNumber(core::UserRecord::kUploadCount, 0);
    r.SetNumber(core::UserRecord::kPrivateFileCount, 0);
    core::UserFile users(files);
    users.Write(users.RecordCount() + 1, r);
  }
  core::UserRecord User(long n) { return core::UserFile(files).Read(n); }
  core::HandOverTarget Visit() { return Run(files::FileTransfers); }
  std::string Said() const { return line.transcript(); }
};

// The caller's answers, each typed once the board waits for it (typed ahead, a key
// would be taken by the list's abort check as a caller's would).
inline void Answer(FilesBoard& b, std::initializer_list<std::string> answers) {
  double at = 0;
  for (const std::string& a : answers) b.line.TypeAfter(at += 5, a);
}

// The records of a transfer log after its first (the pointer record).
inline std::vector<files::TransferLogRecord> Log(FilesBoard& b, const std::string& name) {
  std::vector<files::TransferLogRecord> out;
  std::string bytes = b.ReadFile(name);
  for (size_t at = 80; at + 80 <= bytes.size(); at += 80)
    out.push_back(files::TransferLogRecord::FromBytes(bytes.substr(at, 80)));
  return out;
}

}  // namespace files_test
