// Uploads, their descriptions and logs, private files and the waiting-files notice,
// and the compression offer before a download.
#include "files/tests/files_fixture.h"
#include "files/transfer_log.h"

namespace files_test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(FilesUpload, LowGrantGoesToTheHoldingAreaWithADescriptionInItsBounds) {
  FilesBoard b;
  b.state.fileXferGrant() = 3;
  b.state.defaultProtocol() = 9;
  b.programs.received = {{"SERMON.TXT", std::string(2048, 's')}};
  Answer(b, {"U\r", "sermon.txt\r", "N", std::string(27, 'd') + "\r", "abcd\r", std::string(26, 'e') + "\r", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), Not(HasSubstr("Send to PRIVATE area?")));
  ASSERT_EQ(b.programs.runs.size(), 1u);
  EXPECT_EQ(b.programs.runs[0], (std::vector<std::string>{"rz", "-R", "-R", "-p"}));  // no paths, no overwriting
  EXPECT_EQ(b.dir.Read("FILES/PRIVATE/SERMON.TXT"), std::string(2048, 's'));
  EXPECT_THAT(b.Said(), HasSubstr("Limited to 26 characters"));
  EXPECT_THAT(b.Said(), HasSubstr("Enter some DESCRIPTION or file will be deleted!"));
  auto log = Log(b, "UPLOAD.LOG");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].fileName, "SERMON.TXT");
  EXPECT_EQ(log[0].tail, std::string(26, 'e'));
  EXPECT_EQ(log[0].speed, "2400");
  EXPECT_EQ(b.ReadFile("UPLOAD.LOG").substr(80, 6), "0    X");
  EXPECT_EQ(b.User(1).uploadCount(), 1);
  EXPECT_THAT(b.Said(), HasSubstr("You have uploaded 1 files, Thank you for the Upload!"));
}

TEST(FilesUpload, BadOrTakenNamesAreRefusedAndNothingRuns) {
  FilesBoard b;
  b.state.fileXferGrant() = 3;
  b.dir.Write("FILES/PRIVATE/HERE.TXT", "x");
  Answer(b, {"U\r", "..\\X\r", "C:X\r", "A*.TXT\r", "HERE.TXT\r", "\r", "\r"});
  b.Visit();
  EXPECT_TRUE(b.programs.runs.empty());
  EXPECT_EQ(b.ReadFile("UPLOAD.LOG"), "");
  EXPECT_EQ(b.dir.Read("FILES/PRIVATE/HERE.TXT"), "x");
}

TEST(FilesUpload, AnAbortedSenderLeavesNoPartialFileAndNoLog) {
  FilesBoard b;
  b.state.fileXferGrant() = 5;
  b.programs.status = 1;
  b.programs.received = {{"HALF.ZIP", "half"}};
  Answer(b, {"U\r", "HALF.ZIP\r", "N", "N", "\r"});
  b.Visit();
  EXPECT_FALSE(b.files.Exists("C:\\FILES\\UPLOADS\\HALF.ZIP"));
  EXPECT_THAT(b.Said(), HasSubstr("Transfer aborted"));
  EXPECT_EQ(b.ReadFile("UPLOAD.LOG"), "");
  EXPECT_EQ(b.User(1).uploadCount(), 0);
}

TEST(FilesUpload, PrivateUploadIsListedToTheAddresseeAtTheNextVisit) {
  struct Case {
    std::string answer;
    long addressee;
  };
  for (const Case& c : {Case{"\r", 1}, Case{"MARY,2\r", 2}, Case{"MARY ROE\r", 2}, Case{"9\r2\r", 2}}) {
    FilesBoard b;
    b.AddUser("MARY", "ROE");
    b.state.fileXferGrant() = 5;
    b.programs.received = {{"GIFT.TXT", std::string(1024, 'g')}};
    std::vector<std::string> keys = {"U\r", "GIFT.TXT\r", "Y"};
    for (size_t at = 0; at < c.answer.size();) {  // each line of the answer at its own prompt
      size_t end = c.answer.find('\r', at) + 1;
      keys.push_back(c.answer.substr(at, end - at));
      at = end;
    }
    for (const char* k : {"N", "A gift for you\r", "\r"}) keys.push_back(k);
    double at = 0;
    for (const std::string& k : keys) b.line.TypeAfter(at += 5, k);
    b.Visit();
    EXPECT_EQ(b.User(c.addressee).NumberField(core::UserRecord::kPrivateFileCountOffset, 1), 1) << c.answer;
    auto log = Log(b, "PUPLOAD.LOG");
    ASSERT_EQ(log.size(), 1u) << c.answer;
    EXPECT_EQ(log[0].forUser, c.addressee);
    EXPECT_EQ(b.ReadFile("PUPLOAD.LOG").substr(85, 1), "S");
    if (c.addressee != 2) continue;
    // Mary's next visit lists the file and clears her count.
    FilesBoard next;
    next.dir.Write("USER.DAT", b.ReadFile("USER.DAT"));
    next.dir.Write("PUPLOAD.LOG", b.ReadFile("PUPLOAD.LOG"));
    next.state.userRecordNumber() = 2;
    next.state.lastName() = "ROE";
    Answer(next, {"x", "\r"});
    next.Visit();
    EXPECT_THAT(next.Said(), HasSubstr("The following files are waiting for you to download"));
    EXPECT_THAT(next.Said(), HasSubstr("GIFT.TXT          1k, sent "));
    EXPECT_THAT(next.Said(), HasSubstr(" by DOE,1     A gift for you"));
    EXPECT_EQ(next.User(2).NumberField(core::UserRecord::kPrivateFileCountOffset, 1), 0);
  }
  FilesBoard unknown;
  unknown.state.fileXferGrant() = 5;
  unknown.programs.received = {{"GIFT.TXT", "g"}};
  Answer(unknown, {"U\r", "GIFT.TXT\r", "Y", "NOBODY HERE\r", "Y", "N", "A gift for you\r", "\r"});
  unknown.Visit();
  EXPECT_THAT(unknown.Said(), HasSubstr("Unknown user - flag file for sysop?"));
  EXPECT_EQ(unknown.User(1).NumberField(core::UserRecord::kPrivateFileCountOffset, 1), 1);
}

TEST(FilesWaiting, TwoWaitingOfThreeShowsTheTwoNewest) {
  FilesBoard b;
  files::TransferLogRecord r;
  r.forUser = 1;
  r.date = "910203";
  r.lastName = "ROE";
  r.userNumber = 2;
  for (const char* name : {"OLD.TXT", "MID.TXT", "NEW.TXT"}) {
    r.fileName = name;
    r.tail = std::string("about ") + name;
    files::AppendTransferLog(b.files, "PUPLOAD", r);
  }
  core::UserFile users(b.files);
  core::UserRecord me = users.Read(1);
  me.SetNumberField(core::UserRecord::kPrivateFileCountOffset, 1, 2);
  users.Write(1, me);
  Answer(b, {"x", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), HasSubstr("NEW.TXT"));
  EXPECT_THAT(b.Said(), HasSubstr("MID.TXT"));
  EXPECT_THAT(b.Said(), Not(HasSubstr("OLD.TXT")));
  EXPECT_THAT(b.Said(), HasSubstr("k, sent 02-03-1991 by ROE,2     about NEW.TXT"));
  EXPECT_THAT(b.Said(), HasSubstr(" End of list"));
  EXPECT_EQ(b.User(1).NumberField(core::UserRecord::kPrivateFileCountOffset, 1), 0);
}

TEST(FilesCompression, ZipAndArcPackTheFileAndTheCopyIsSentAndDeleted) {
  struct Case {
    const char* key;
    const char* found;
    const char* archive;
    const char* lister;
  };
  for (const Case& c : {Case{"P", "PSALMS.TXT", "PSALMS.ZIP", "unzip -p"},
                        Case{"Z", "PSALMS.TXT", "PSALMS.ZOO", "arc"},
                        Case{"P", "README.*", "ZIP", "unzip -p"}}) {
    FilesBoard b;
    auto map = platform::DefaultProgramMap();
    map["ZOO A"] = "arc a {ARCHIVE} {FILE}";  // a sysop's HOST.DEF line
    RecordedPrograms programs(map);
    programs.realArchivers = true;
    b.m.programs = &programs;
    b.state.defaultProtocol() = 6;
    b.dir.Write("FILES/TEXTS/README", "read me\r\n");
    Answer(b, {std::string(c.found) + "\r", c.key, "N", "\r"});
    b.Visit();
    ASSERT_EQ(programs.runs.size(), 2u) << c.archive;
    const std::string sent = programs.runs[1].back();
    EXPECT_THAT(sent, HasSubstr(std::string("WORK/") + c.archive));
    EXPECT_THAT(b.Said(), HasSubstr(std::string("File is named:  ") + c.archive));
    EXPECT_FALSE(b.files.Exists(std::string("C:\\WORK\\") + c.archive));  // deleted after the transfer
    // The archive the caller received holds the file as it was.
    const auto got = b.dir.Write("GOT/A." + std::string(c.archive).substr(0, 3), programs.sent.back());
    const std::string original = std::string(c.found) == "README.*" ? "README" : "PSALMS.TXT";
    const std::string out = (b.dir.path() / "member").string();
    const std::string cmd = std::string(c.lister) == "arc"
                                ? "cd " + got.parent_path().string() + " && arc x " + got.string() + " >/dev/null && cp " + original + " " + out
                                : std::string(c.lister) + " " + got.string() + " > " + out + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(b.dir.Read("member"), b.dir.Read("FILES/TEXTS/" + original)) << c.archive;
  }
}

TEST(FilesCompression, PackedNamesAndUnavailableArchiversSendTheFileAsItIs) {
  FilesBoard b;
  b.state.defaultProtocol() = 6;
  b.dir.Write("FILES/TEXTS/TOOLS.ZIP", "PK");
  Answer(b, {"TOOLS.ZIP\r", "N", "PSALMS.TXT\r", "L", "N", "PSALMS.TXT\r", "\r", "N", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), HasSubstr("Full Filename is: TOOLS.ZIP"));
  EXPECT_THAT(b.Said(), HasSubstr("LZH compression is not available on this board"));
  ASSERT_EQ(b.programs.runs.size(), 3u);
  EXPECT_THAT(b.programs.runs[1].back(), HasSubstr("FILES/TEXTS/PSALMS.TXT"));
  EXPECT_THAT(b.programs.runs[2].back(), HasSubstr("FILES/TEXTS/PSALMS.TXT"));
}

}  // namespace
}  // namespace files_test
