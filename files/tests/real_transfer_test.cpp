// Downloads through the real transfer programs over a loopback telnet line, with
// Debian's receivers on the caller's side behind a small telnet client.

#include <unistd.h>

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

// The caller: answers the board's questions up to the transfer, then receives with
// a real program; on anything unexpected hangs up, so the board never waits on.
struct Caller : testing_support::TelnetReceiver {
  Caller(int fd, std::vector<std::string> r, std::string d)
      : TelnetReceiver(fd), receiver(std::move(r)), dir(std::move(d)) {}
  std::vector<std::string> receiver;
  std::string dir;
  size_t stopAfter = 0;  // the receiver is stopped after this many bytes
  bool hangUp = false;   // then the caller hangs up (else Ctrl-X)
  bool batch = false;    // protocols 8 and 9 go through the batch list
  std::string after;     // what the board said from the transfer on

  void Run() {
    bool ok = Await("CR to skip it");
    if (ok) SendKeys("\r");
    if (ok && batch) ok = Await("Batch Download file(s) now");
    if (ok && batch) SendKeys("Y");
    if (ok) ok = Await("Log off after Transfer?");
    if (ok) SendKeys("N");
    const std::string ready = "Control X to abort\n\r";
    if (ok) ok = Await(ready);
    if (!ok) return HangUp();
    std::string early = text.substr(text.find(ready) + ready.size());
    text.resize(text.size() - early.size());
    const size_t before = text.size();
    Receive(receiver, dir, early, stopAfter, hangUp);
    Await("Transfer", 20, before);
    after = text.substr(before);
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
  }
  ~RealBoard() {
    if (callerFd >= 0) close(callerFd);
  }
  core::HandOverTarget Download(Caller& c) {
    std::thread side([&] { c.Run(); });
    auto to = Run([](core::Module& m) {
      files::FileVisit v;
      files::Download(m, v, "C:\\FILES\\TEXTS\\BIG.BIN", "BIG.BIN");
    });
    side.join();
    if (c.fd() < 0) callerFd = -1;
    return to;
  }
};

struct Receiver {
  int protocol;
  std::vector<std::string> argv;
  std::string name;  // as the receiver saves it
};

void PrintTo(const Receiver& r, std::ostream* os) { *os << r.argv[0]; }

class RealDownload : public testing::TestWithParam<Receiver> {};

TEST_P(RealDownload, ArrivesByteForByteAndIsCountedOnce) {
  RealBoard b;
  b.state.defaultProtocol() = int16_t(GetParam().protocol);
  b.state.userRecordNumber() = 1;
  Caller c(b.callerFd, GetParam().argv, b.callerDir.path().string());
  c.batch = GetParam().protocol >= 8;
  b.Download(c);
  EXPECT_THAT(c.after, testing::HasSubstr("You have Downloaded 1 files, Transfer complete!"));
  EXPECT_EQ(b.callerDir.Read(GetParam().name), EveryByte());
  EXPECT_EQ(b.User(1).downloadCount(), 1);
  std::string log = b.ReadFile("DOWNLOAD.LOG");
  ASSERT_EQ(log.size(), 160u);
  EXPECT_EQ(files::TransferLogRecord::FromBytes(log.substr(80)).fileLength, 1024u * 1024u);
}

INSTANTIATE_TEST_SUITE_P(Receivers, RealDownload,
                         testing::Values(Receiver{9, {"rz", "-b"}, "BIG.BIN"},
                                         Receiver{7, {"rx", "-c", "BIG.BIN"}, "BIG.BIN"},
                                         Receiver{3, {"kermit", "-i", "-q", "-r"}, "BIG.BIN"}),
                         [](const auto& info) {
                           return std::string(info.param.argv[0]);
                         });

TEST(RealDownloadAbort, CtrlXOrAHangUpCountsAndLogsNothing) {
  for (bool hangUp : {false, true}) {
    RealBoard b;
    b.state.defaultProtocol() = 9;
    Caller c(b.callerFd, {"rz", "-b"}, b.callerDir.path().string());
    c.batch = true;
    c.stopAfter = 200000;
    c.hangUp = hangUp;
    auto to = b.Download(c);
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

namespace files_test {
namespace {

TEST(RealUpload, ZmodemFromTheCallerLandsInTheUploadDirectoryAndIsLogged) {
  RealBoard b;
  b.state.fileXferGrant() = 5;
  b.state.defaultProtocol() = 9;
  b.callerDir.Write("GIFT.BIN", EveryByte());
  Caller c(b.callerFd, {}, b.callerDir.path().string());
  std::thread side([&] {
    const std::string ready = "Control X to abort\n\r";
    bool ok = c.Await("Filename to send to us:");
    if (ok) c.SendKeys("GIFT.BIN\r");
    if (ok) ok = c.Await("Send to PRIVATE area?");
    if (ok) c.SendKeys("N");
    if (ok) ok = c.Await("Log off after Transfer?");
    if (ok) c.SendKeys("N");
    if (ok) ok = c.Await(ready);
    if (ok) {
      std::string early = c.text.substr(c.text.find(ready) + ready.size());
      c.text.resize(c.text.size() - early.size());
      c.Receive({"sz", "-b", "GIFT.BIN"}, c.dir, early);
      ok = c.Await("What is this file?", 60);
    }
    if (ok) c.SendKeys("Every byte there is\r");
    if (ok) ok = c.Await("Thank you...");
    if (!ok) c.HangUp();
  });
  b.Run([](core::Module& m) {
    files::FileVisit v;
    files::Upload(m, v);
  });
  side.join();
  EXPECT_TRUE(b.dir.Read("FILES/UPLOADS/GIFT.BIN") == EveryByte());
  EXPECT_EQ(b.User(1).uploadCount(), 1);
  std::string log = b.ReadFile("UPLOAD.LOG");
  ASSERT_EQ(log.size(), 160u);
  auto r = files::TransferLogRecord::FromBytes(log.substr(80));
  EXPECT_EQ(r.fileName, "GIFT.BIN");
  EXPECT_EQ(r.fileLength, 1024u * 1024u);
  EXPECT_EQ(r.tail, "Every byte there is");
}

}  // namespace
}  // namespace files_test
