// Transfers through the real programs over a loopback telnet line: the board's
// programs (HOST.DEF's defaults) on one side, Debian's lrzsz and C-Kermit on the
// caller's side behind a small telnet client.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/platform/stdio_line.h"
#include "files/tests/files_fixture.h"
#include "files/transfer_log.h"
#include "tests/support/telnet_receiver.h"

namespace files_test {
namespace {

// One megabyte holding every byte value, with the sequences a telnet line treats
// specially (CR NUL, CR LF, IAC IAC) and the transfer programs' own (CAN, XON).
std::string EveryByte() {
  std::string s;
  const std::string special = std::string("\r\0\r\n\xff\xff\x18\x11\x13\r", 10);
  for (int i = 0; s.size() < 1048576; ++i) {
    for (int b = 0; b < 256; ++b) s += char(b);
    s += special;
  }
  s.resize(1048576);
  return s;
}

const std::string kReady = "Control X to abort\n\r";
// How soon a caller's program ends after the last byte the board sent it: at once
// when it had its closing bytes (lrzsz's rx keeps the line a second of its own
// after a file, as it does with no board between).
constexpr double kEndsWithin = 1.5;

// The caller: answers the board's questions up to the transfer, then runs a real
// program; on anything unexpected hangs up, so the board never waits on.
struct Caller : testing_support::TelnetReceiver {
  Caller(int fd, std::vector<std::string> p, std::string d)
      : TelnetReceiver(fd), program(std::move(p)), dir(std::move(d)) {}
  std::vector<std::string> program;
  std::string dir;
  size_t stopAfter = 0;  // the program is stopped after this many bytes
  bool hangUp = false;   // then the caller hangs up (else Ctrl-X)
  bool batch = false;    // a batch download goes through the batch list
  int status = -1;       // the program's wait status
  std::string after;     // what the board said from the transfer on

  // Answers `questions` in turn, each once it is asked.
  bool Answers(std::initializer_list<std::pair<const char*, const char*>> questions) {
    for (const auto& [question, answer] : questions) {
      if (!Await(question)) return false;
      SendKeys(answer);
    }
    return true;
  }

  // At "Control X to abort": runs the program on what follows, until the board's
  // words after the transfer (`done`).
  bool Transfer(const std::string& done) {
    if (!Await(kReady)) return false;
    std::string early = text.substr(text.find(kReady) + kReady.size());
    text.resize(text.size() - early.size());
    const size_t before = text.size();
    status = Receive(program, dir, early, stopAfter, hangUp);
    Await(done, 20, before);
    after = text.substr(before);
    return true;
  }

  void Download() {
    bool ok = Answers({{"CR to skip it", "\r"}});
    if (ok && batch) ok = Answers({{"Batch Download file(s) now", "Y"}});
    ok = ok && Answers({{"Log off after Transfer?", "N"}}) && Transfer("Transfer");
    // The first key after a transfer, once the board has said it is done.
    if (ok && after.find("Transfer complete!") != std::string::npos) ok = Await("24Hrs", 20, text.size() - after.size());
    if (ok) SendKeys("Q");
    if (!ok) HangUp();
  }

  void Upload(const std::string& name) {
    bool ok = Answers({{"Filename to send to us:", (name + "\r").c_str()},
                       {"Send to PRIVATE area?", "N"},
                       {"Log off after Transfer?", "N"}}) &&
              Transfer("You have uploaded");
    if (ok) ok = Await("What is this file?", 30);
    if (ok) SendKeys("Every byte there is\r");
    if (ok) ok = Await("Thank you...");
    if (!ok) HangUp();
  }
};

struct RealBoard : FilesBoard {
  std::unique_ptr<platform::StdioLine> telnetLine;
  int callerFd = -1;
  testing_support::TempDir callerDir;
  RealBoard() {
    m.programs = nullptr;  // the board's own programs: HOST.DEF's defaults
    auto [board, caller] = testing_support::LoopbackPair();
    platform::PortBackend b;
    b.kind = platform::PortBackend::kStdio;
    b.telnet = true;
    telnetLine = std::make_unique<platform::StdioLine>(b, board, board);
    m.callerLine = telnetLine.get();
    callerFd = caller;
    dir.Write("FILES/TEXTS/BIG.BIN", EveryByte());
    state.userRecordNumber() = 1;
  }
  ~RealBoard() {
    if (callerFd >= 0) close(callerFd);
  }
  // Runs `visit` on the board and `caller` beside it.
  core::HandOverTarget With(Caller& c, std::function<void()> caller, void (*visit)(core::Module&)) {
    std::thread side(std::move(caller));
    auto to = Run(visit);
    side.join();
    if (c.fd() < 0) callerFd = -1;
    return to;
  }
};

// What the board reads from the caller's line within `seconds`, once something came.
std::string NextKeys(core::Module& m, double seconds) {
  std::string keys;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (keys.empty() && std::chrono::steady_clock::now() < until) {
    m.callerLine->Read(keys);
    if (keys.empty()) m.callerLine->Wait(0.05);
  }
  return keys;
}

std::string keysAfterDownload;

void DownloadThenReadAKey(core::Module& m) {
  files::FileVisit v;
  files::Download(m, v, "C:\\FILES\\TEXTS\\BIG.BIN", "BIG.BIN");
  keysAfterDownload = NextKeys(m, 10);
}

void UploadOnce(core::Module& m) {
  files::FileVisit v;
  files::Upload(m, v);
}

struct Row {
  const char* name;
  bool download;
  int protocol;
  std::vector<std::string> callerProgram;
  std::string file;  // the file as it arrives (a download) or is sent (an upload)
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class RealTransfer : public testing::TestWithParam<Row> {};

// Every byte arrives, the caller's program ends on its own at once (it was given its
// closing bytes), the board's words after the transfer reach the screen and not the
// program, and what the caller types next is the caller's own.
TEST_P(RealTransfer, EndsCleanOnBothSides) {
  const Row& row = GetParam();
  RealBoard b;
  b.state.defaultProtocol() = int16_t(row.protocol);
  b.state.fileXferGrant() = 5;
  Caller c(b.callerFd, row.callerProgram, b.callerDir.path().string());
  c.batch = row.protocol >= files::kFirstBatchProtocol;
  keysAfterDownload.clear();
  if (row.download) {
    b.With(c, [&] { c.Download(); }, DownloadThenReadAKey);
  } else {
    b.callerDir.Write(row.file, EveryByte());
    b.With(c, [&] { c.Upload(row.file); }, UploadOnce);
  }
  EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << c.status;
  EXPECT_LT(c.exitAfterLastByte, kEndsWithin);
  const std::string done = row.download ? "You have Downloaded 1 files, Transfer complete!"
                                        : "You have uploaded 1 files, Thank you for the Upload!";
  EXPECT_THAT(c.after, testing::HasSubstr(done));
  EXPECT_EQ(c.during.find("You have"), std::string::npos) << "the board's words went into the program";
  if (row.download) {
    EXPECT_TRUE(b.callerDir.Read(row.file) == EveryByte());
    EXPECT_EQ(keysAfterDownload, "Q");
    EXPECT_EQ(b.User(1).downloadCount(), 1);
    auto log = Log(b, "DOWNLOAD.LOG");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fileLength, 1024u * 1024u);
  } else {
    EXPECT_TRUE(b.dir.Read("FILES/UPLOADS/" + row.file) == EveryByte());
    EXPECT_EQ(b.User(1).uploadCount(), 1);
    auto log = Log(b, "UPLOAD.LOG");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fileName, row.file);
    EXPECT_EQ(log[0].fileLength, 1024u * 1024u);
    EXPECT_EQ(log[0].tail, "Every byte there is");  // no protocol leftovers in it
    EXPECT_THAT(c.text, testing::Not(testing::HasSubstr("Limited to 26 characters")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, RealTransfer,
    testing::Values(Row{"ZmodemDown", true, 9, {"rz", "-b"}, "BIG.BIN"},
                    Row{"YmodemBatchDown", true, 8, {"rb", "-b"}, "BIG.BIN"},
                    Row{"Xmodem1kDown", true, 7, {"rx", "-c", "BIG.BIN"}, "BIG.BIN"},
                    Row{"XmodemChecksumDown", true, 6, {"rx", "BIG.BIN"}, "BIG.BIN"},
                    Row{"KermitDown", true, 3, {"kermit", "-i", "-q", "-r"}, "BIG.BIN"},
                    Row{"ZmodemUp", false, 9, {"sz", "-b", "GIFT.BIN"}, "GIFT.BIN"},
                    Row{"YmodemBatchUp", false, 8, {"sb", "-k", "GIFT.BIN"}, "GIFT.BIN"},
                    Row{"Xmodem1kUp", false, 7, {"sx", "-k", "GIFT.BIN"}, "GIFT.BIN"},
                    Row{"KermitUp", false, 3, {"kermit", "-i", "-q", "-s", "GIFT.BIN"}, "GIFT.BIN"}),
    [](const auto& info) { return std::string(info.param.name); });

// Real senders against the upload's own folder: a Kermit send of two files under the
// one name asked for keeps that name only (not the second file, not Kermit's backup),
// and an upload cut off by a hang-up leaves no part of the file anywhere.
TEST(RealUploadRefusals, AKermitPairKeepsTheOneNameAndAHangUpLeavesNothing) {
  {
    RealBoard b;
    b.state.defaultProtocol() = 3;
    b.state.fileXferGrant() = 5;
    b.callerDir.Write("NEW1.TXT", "first\r\n");
    b.callerDir.Write("NEW2.TXT", "second\r\n");
    Caller c(b.callerFd, {"kermit", "-i", "-q", "-s", "NEW1.TXT", "NEW2.TXT"}, b.callerDir.path().string());
    b.With(c, [&] { c.Upload("NEW1.TXT"); }, UploadOnce);
    std::vector<std::string> uploads;
    for (const auto& e : std::filesystem::directory_iterator(b.dir.path() / "FILES/UPLOADS"))
      uploads.push_back(e.path().filename().string());
    EXPECT_EQ(uploads, (std::vector<std::string>{"NEW1.TXT"}));
    EXPECT_EQ(Log(b, "UPLOAD.LOG").size(), 1u);
    EXPECT_EQ(b.User(1).uploadCount(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(b.dir.path() / "WORK"));
  }
  {
    RealBoard b;
    b.state.defaultProtocol() = 7;
    b.state.fileXferGrant() = 5;
    b.callerDir.Write("GIFT.BIN", EveryByte());
    Caller c(b.callerFd, {"sx", "-k", "GIFT.BIN"}, b.callerDir.path().string());
    c.stopAfter = 300;  // the board's acknowledgements: some 300 of the 1024 blocks are in
    c.hangUp = true;
    auto to = b.With(c, [&] { c.Upload("GIFT.BIN"); }, UploadOnce);
    EXPECT_EQ(to.file, "WBYE.OVL");
    EXPECT_FALSE(b.files.Exists("C:\\FILES\\UPLOADS\\GIFT.BIN"));
    EXPECT_TRUE(std::filesystem::is_empty(b.dir.path() / "WORK"));
    EXPECT_EQ(b.ReadFile("UPLOAD.LOG"), "");
    EXPECT_EQ(b.User(1).uploadCount(), 0);
  }
}

TEST(RealDownloadAbort, CtrlXOrAHangUpCountsAndLogsNothing) {
  for (bool hangUp : {false, true}) {
    RealBoard b;
    b.state.defaultProtocol() = 9;
    Caller c(b.callerFd, {"rz", "-b"}, b.callerDir.path().string());
    c.batch = true;
    c.stopAfter = 200000;
    c.hangUp = hangUp;
    auto to = b.With(c, [&] { c.Download(); }, [](core::Module& m) {
      files::FileVisit v;
      files::Download(m, v, "C:\\FILES\\TEXTS\\BIG.BIN", "BIG.BIN");
    });
    EXPECT_EQ(b.User(1).downloadCount(), 0) << hangUp;
    EXPECT_EQ(b.ReadFile("DOWNLOAD.LOG"), "") << hangUp;
    if (hangUp) {
      EXPECT_EQ(to.file, "WBYE.OVL");
    } else {
      EXPECT_THAT(c.after, testing::HasSubstr("Transfer aborted"));
    }
  }
}

}  // namespace
}  // namespace files_test
