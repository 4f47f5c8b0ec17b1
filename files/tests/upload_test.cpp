// Uploads, their descriptions and logs, private files and the waiting-files notice,
// and the compression offer before a download.
#include <set>

#include "core/base/numbers.h"
#include "files/tests/files_fixture.h"
#include "files/transfer_log.h"

namespace files_test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The grant of 3 is what skips the private question and sends the file to the holding area; the
// tests with a grant of 5 have to answer that question.
TEST(FilesUpload, LowGrantGoesToTheHoldingAreaWithADescriptionInItsBounds) {
  FilesBoard b;
  b.state.fileXferGrant() = 3;
  b.state.defaultProtocol() = 9;
  b.programs.received = {{"SERMON.TXT", std::string(2048, 's')}};
  // The first N answers the log-off question. Then come three descriptions: 27 letters are one too
  // many, 4 are too few, and 26 just fit, so only the last reaches the log.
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
  // The pointer record fills bytes 0 to 79, so offset 80 is where the first upload's record
  // starts. Byte 85 holds X here and S for the private upload tested further down.
  EXPECT_EQ(b.ReadFile("UPLOAD.LOG").substr(80, 6), "0    X");
  EXPECT_EQ(b.User(1).uploadCount(), 1);
  EXPECT_THAT(b.Said(), HasSubstr("You have uploaded 1 files, Thank you for the Upload!"));
}

TEST(FilesUpload, BadOrTakenNamesAreRefusedAndNothingRuns) {
  FilesBoard b;
  b.state.fileXferGrant() = 3;
  // With a grant of 3 the upload would go to the holding area, so the taken name has to lie there
  // to be refused.
  b.dir.Write("FILES/PRIVATE/HERE.TXT", "x");
  // In turn: a path, a drive, a wildcard, a leading dash that a program would read as an option,
  // and the taken name. The empty line gives up on the upload and the last one leaves the prompt.
  Answer(b, {"U\r", "..\\X\r", "C:X\r", "A*.TXT\r", "-RF.TXT\r", "HERE.TXT\r", "\r", "\r"});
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
  // The two N answers are for the private area and for logging off. No description follows, as a
  // failed transfer never gets that far.
  Answer(b, {"U\r", "HALF.ZIP\r", "N", "N", "\r"});
  b.Visit();
  EXPECT_FALSE(b.files.Exists("C:\\FILES\\UPLOADS\\HALF.ZIP"));
  EXPECT_THAT(b.Said(), HasSubstr("Transfer aborted"));
  EXPECT_EQ(b.ReadFile("UPLOAD.LOG"), "");
  EXPECT_EQ(b.User(1).uploadCount(), 0);
}

// What a sender's program may try to leave besides the file: paths, folders, hidden
// and backup names, links, and names of files that are there already.
TEST(FilesUpload, OnlyNewPlainNamesAtTheTopOfTheUploadsOwnFolderAreKept) {
  struct Case {
    int protocol;
    std::vector<std::pair<std::string, std::string>> received;
    std::vector<std::string> kept;     // in FILES/UPLOADS, as sent
    std::vector<std::string> refused;  // named to the caller
  };
  const std::vector<Case> cases = {
      {9,
       {{"GOOD.TXT", "good"}, {"1/PUBLISH.TXT", "p"}, {"sub2/deeper/EVIL3.TXT", "e"}, {".HIDDEN", "h"},
        {"VICTIM.TXT", "evil"}, {"lower.txt", "low"}},
       {"GOOD.TXT", "LOWER.TXT"},
       {"1 not kept", "sub2 not kept", ".HIDDEN not kept", "VICTIM.TXT not kept"}},
      // Kermit keeps a backup of the first of two files sent under the one name.
      {3, {{"NEW1.TXT", "second"}, {"NEW1.TXT.~1~", "first"}, {"NEW2.TXT", "n"}}, {"NEW1.TXT"},
       {"NEW1.TXT.~1~ not kept", "NEW2.TXT not kept"}},
  };
  // Each case gets a fresh board. In the Zmodem case six names arrive and two are kept, with
  // lower.txt stored in capitals. In the Kermit case only the name asked for at the prompt is
  // kept, so NEW2.TXT is refused although it is a plain new name.
  for (const Case& c : cases) {
    FilesBoard b;
    b.state.fileXferGrant() = 5;
    b.state.defaultProtocol() = int16_t(c.protocol);
    // Known content in a file that is already there shows whether a received file of the same name
    // replaced it.
    b.dir.Write("FILES/UPLOADS/VICTIM.TXT", "victim");
    b.programs.received = c.received;
    // The receiver's folder lies one level below WORK, so two levels up is the board's own
    // USER.DAT. The link therefore points at a real file, and is refused for being a link and not
    // for leading nowhere.
    b.programs.links = {{"LINK.TXT", "../../USER.DAT"}};
    std::vector<std::string> keys = {"U\r", c.protocol == 3 ? "NEW1.TXT\r" : "GOOD.TXT\r", "N", "N"};
    // The board asks for one description per kept file, so the first case needs two of these and
    // the second needs one.
    for (size_t i = 0; i < c.kept.size(); ++i) keys.push_back("A file of mine\r");
    keys.push_back("\r");
    // The same pacing as Answer, which takes only a fixed list and not one built at run time.
    double at = 0;
    for (const std::string& k : keys) b.line.TypeAfter(at += 5, k);
    b.Visit();
    std::set<std::string> uploads;
    // The walk goes into subfolders, so a leftover such as sub2 would show up as an extra name and
    // fail the comparison.
    for (const auto& e : std::filesystem::recursive_directory_iterator(b.dir.path() / "FILES/UPLOADS"))
      uploads.insert(std::filesystem::relative(e.path(), b.dir.path() / "FILES/UPLOADS").string());
    std::set<std::string> expected(c.kept.begin(), c.kept.end());
    expected.insert("VICTIM.TXT");
    EXPECT_EQ(uploads, expected) << c.protocol;
    EXPECT_EQ(b.dir.Read("FILES/UPLOADS/VICTIM.TXT"), "victim");
    for (const std::string& r : c.refused) EXPECT_THAT(b.Said(), HasSubstr(r)) << c.protocol;
    EXPECT_THAT(b.Said(), HasSubstr("LINK.TXT not kept"));
    auto log = Log(b, "UPLOAD.LOG");
    ASSERT_EQ(log.size(), c.kept.size()) << c.protocol;
    // This also checks the order: GOOD.TXT is logged before LOWER.TXT, as they were received.
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].fileName, c.kept[i]);
    EXPECT_EQ(b.User(1).uploadCount(), long(c.kept.size()));
    // Signed puts its own blank before the number, which is why no space follows "uploaded".
    EXPECT_THAT(b.Said(), HasSubstr("You have uploaded" + core::Signed(long(c.kept.size())) + " files"));
    // The receiver ran below the work directory, and its folder is gone.
    ASSERT_EQ(b.programs.receivedIn.size(), 1u);
    EXPECT_EQ(b.programs.receivedIn[0].parent_path().filename(), "WORK");
    EXPECT_TRUE(std::filesystem::is_empty(b.dir.path() / "WORK"));
  }
}

// A caller who goes during the transfer, or at "What is this file?", leaves no file,
// no count and no log: not for them, not for the addressee.
TEST(FilesUpload, ACallerLostDuringTheTransferOrTheDescriptionLeavesNothing) {
  // The first round loses the line while the program runs, the second at the description prompt
  // after a good transfer.
  for (bool atDescription : {false, true}) {
    FilesBoard b;
    b.AddUser("MARY", "ROE");
    b.state.fileXferGrant() = 5;
    b.programs.received = {{"GIFT.TXT", std::string(2453504, 'g')}};
    if (!atDescription) {
      b.programs.outcome = platform::ProgramRun::kCarrierLost;
      b.programs.during = [&] { b.line.DropCarrier(); };
    }
    // Y chooses the private area, MARY,2 names the addressee and N declines the log-off. There is
    // no key for the description, so in the second round the keys run out exactly there and the
    // line hangs up.
    Answer(b, {"U\r", "GIFT.TXT\r", "Y", "MARY,2\r", "N"});
    b.line.HangUpWhenKeysRunOut();
    auto to = b.Visit();
    EXPECT_EQ(to.file, "WBYE.OVL") << atDescription;
    // Shows that each round really ended where it was meant to: the question is seen in the second
    // round only.
    EXPECT_EQ(atDescription, b.Said().find("What is this file?") != std::string::npos);
    EXPECT_FALSE(b.files.Exists("C:\\FILES\\PRIVATE\\GIFT.TXT")) << atDescription;
    EXPECT_TRUE(std::filesystem::is_empty(b.dir.path() / "WORK")) << atDescription;
    EXPECT_EQ(b.ReadFile("PUPLOAD.LOG"), "") << atDescription;
    EXPECT_EQ(b.User(1).uploadCount(), 0) << atDescription;
    // Mary is record 2, since the fixture has already added John Doe as record 1. Her count must
    // not promise a file that is gone.
    EXPECT_EQ(b.User(2).privateFileCount(), 0) << atDescription;
  }
}

TEST(FilesUpload, PrivateUploadIsListedToTheAddresseeAtTheNextVisit) {
  struct Case {
    std::string answer;
    long addressee;
  };
  // An empty line leaves the file for record 1. Mary can be named by name and number or by full
  // name. In the last case 9 matches no record on a board with two users, so the board asks again
  // and takes the 2.
  for (const Case& c : {Case{"\r", 1}, Case{"MARY,2\r", 2}, Case{"MARY ROE\r", 2}, Case{"9\r2\r", 2}}) {
    FilesBoard b;
    b.clock.SetDate({2026, 12, 25});
    b.AddUser("MARY", "ROE");
    b.state.fileXferGrant() = 5;
    b.programs.received = {{"GIFT.TXT", std::string(1024, 'g')}};
    std::vector<std::string> keys = {"U\r", "GIFT.TXT\r", "Y"};
    // "9\r2\r" becomes the two keys "9\r" and "2\r". Every answer has to end in a return: without
    // one, find gives npos, adding 1 wraps it to 0, and the loop never ends.
    for (size_t at = 0; at < c.answer.size();) {  // each line of the answer at its own prompt
      size_t end = c.answer.find('\r', at) + 1;
      keys.push_back(c.answer.substr(at, end - at));
      at = end;
    }
    for (const char* k : {"N", "A gift for you\r", "\r"}) keys.push_back(k);
    double at = 0;
    for (const std::string& k : keys) b.line.TypeAfter(at += 5, k);
    b.Visit();
    EXPECT_EQ(b.User(c.addressee).privateFileCount(), 1) << c.answer;
    auto log = Log(b, "PUPLOAD.LOG");
    ASSERT_EQ(log.size(), 1u) << c.answer;
    EXPECT_EQ(log[0].forUser, c.addressee);
    EXPECT_EQ(b.ReadFile("PUPLOAD.LOG").substr(85, 1), "S");
    if (c.addressee != 2) continue;
    // Mary's next visit lists the file and clears her count.
    FilesBoard next;
    // The new board starts with John alone, so both files are carried over before the visit.
    // GIFT.TXT itself is not copied, which means the size and text in the notice come from the
    // log.
    next.dir.Write("USER.DAT", b.ReadFile("USER.DAT"));
    next.dir.Write("PUPLOAD.LOG", b.ReadFile("PUPLOAD.LOG"));
    next.state.userRecordNumber() = 2;
    next.state.lastName() = "ROE";
    Answer(next, {"x", "\r"});
    next.Visit();
    EXPECT_THAT(next.Said(), HasSubstr("The following files are waiting for you to download"));
    // The 1024 bytes sent show as 1k, and the date is the one set on the first board's clock.
    EXPECT_THAT(next.Said(), HasSubstr("GIFT.TXT          1k, sent 12-25-2026 by DOE,1"));
    EXPECT_THAT(next.Said(), HasSubstr(" by DOE,1     A gift for you"));
    EXPECT_EQ(next.User(2).privateFileCount(), 0);
  }
  FilesBoard unknown;
  unknown.state.fileXferGrant() = 5;
  unknown.programs.received = {{"GIFT.TXT", "g"}};
  // The first Y chooses the private area and the second accepts flagging the file for the sysop,
  // which raises the count of record 1.
  Answer(unknown, {"U\r", "GIFT.TXT\r", "Y", "NOBODY HERE\r", "Y", "N", "A gift for you\r", "\r"});
  unknown.Visit();
  EXPECT_THAT(unknown.Said(), HasSubstr("Unknown user - flag file for sysop?"));
  EXPECT_EQ(unknown.User(1).privateFileCount(), 1);
}

TEST(FilesWaiting, TwoWaitingOfThreeShowsTheTwoNewest) {
  // The log's counter as the appends left it, and one damaged far past the file's end.
  for (const char* counter : {"", "99999999"}) {
    FilesBoard b;
    files::TransferLogRecord r;
    r.forUser = 1;
    r.date = "910203";
    r.lastName = "ROE";
    r.userNumber = 2;
    for (const char* name : {"OLD.TXT", "MID.TXT", "NEW.TXT"}) {
      r.fileName = name;
      r.tail = std::string("about ") + name;
      // All three records are for user 1 and are appended oldest first, so the newest is last in
      // the log.
      files::AppendTransferLog(b.files, "PUPLOAD", r);
    }
    if (*counter) {
      platform::RecordFile log(b.files, "PUPLOAD.LOG", files::kTransferLogRecordLength);
      // Record 1 holds the counter. With 99999999 in it and only a few records in the file, the
      // notice has to find the real end by itself.
      log.Put(1, counter);
    }
    core::UserFile users(b.files);
    core::UserRecord me = users.Read(1);
    // The count says 2 while the log holds three records for this user, so it is the count that
    // decides how many of the newest are listed.
    me.SetNumber(core::UserRecord::kPrivateFileCount, 2);
    users.Write(1, me);
    Answer(b, {"x", "\r"});
    b.Visit();
    EXPECT_THAT(b.Said(), HasSubstr("NEW.TXT")) << counter;
    EXPECT_THAT(b.Said(), HasSubstr("MID.TXT")) << counter;
    EXPECT_THAT(b.Said(), Not(HasSubstr("OLD.TXT"))) << counter;
    // The stored 910203 is year, month, day and is shown as 02-03-1991.
    EXPECT_THAT(b.Said(), HasSubstr("k, sent 02-03-1991 by ROE,2     about NEW.TXT")) << counter;
    EXPECT_THAT(b.Said(), HasSubstr(" End of list")) << counter;
    EXPECT_EQ(b.User(1).privateFileCount(), 0) << counter;
  }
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
    // Archivers run without a caller's line and are started for real; the transfer has a line and
    // is only recorded. This needs the archive tools on the machine that runs the test.
    programs.realArchivers = true;
    b.m.programs = &programs;
    b.state.defaultProtocol() = 6;
    b.dir.Write("FILES/TEXTS/README", "read me\r\n");
    Answer(b, {std::string(c.found) + "\r", c.key, "N", "\r"});
    b.Visit();
    // The first run is the archiver and the second the transfer, so the order of the two is
    // checked as well as their number.
    ASSERT_EQ(programs.runs.size(), 2u) << c.archive;
    const std::string sent = programs.runs[1].back();
    EXPECT_THAT(sent, HasSubstr(std::string("WORK/") + c.archive));
    EXPECT_THAT(b.Said(), HasSubstr(std::string("File is named:  ") + c.archive));
    EXPECT_FALSE(b.files.Exists(std::string("C:\\WORK\\") + c.archive));  // deleted after the transfer
    // The archive the caller received holds the file as it was.
    const auto got = b.dir.Write("GOT/A." + std::string(c.archive).substr(0, 3), programs.sent.back());
    const std::string original = std::string(c.found) == "README.*" ? "README" : "PSALMS.TXT";
    const std::string out = (b.dir.path() / "member").string();
    // unzip can write the member to standard output, but arc x unpacks it under its own name in
    // the current folder, hence the change of folder and the copy.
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
  // TOOLS.ZIP gets no compression question, so its only answer is the log-off N. PSALMS.TXT is
  // asked for twice: once with L, which this board cannot do, and once with an empty line that
  // declines compression.
  Answer(b, {"TOOLS.ZIP\r", "N", "PSALMS.TXT\r", "L", "N", "PSALMS.TXT\r", "\r", "N", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), HasSubstr("Full Filename is: TOOLS.ZIP"));
  EXPECT_THAT(b.Said(), HasSubstr("LZH compression is not available on this board"));
  // An archiver would have been recorded too, so three runs for three downloads mean that none was
  // started.
  ASSERT_EQ(b.programs.runs.size(), 3u);
  EXPECT_THAT(b.programs.runs[1].back(), HasSubstr("FILES/TEXTS/PSALMS.TXT"));
  EXPECT_THAT(b.programs.runs[2].back(), HasSubstr("FILES/TEXTS/PSALMS.TXT"));
}

}  // namespace
}  // namespace files_test
