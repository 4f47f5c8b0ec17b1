// The file module's dialogues: the area walk, the search, downloads and their logs.
#include "files/tests/files_fixture.h"
#include "files/transfer_log.h"
#include "tests/support/screen_check.h"
#include "core/session_board.h"

namespace files_test {
namespace {

using testing::HasSubstr;
using testing::Not;

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(FilesWalk, MultiLevelWalkBackUpAndReturnToTheMainMenu) {
  FilesBoard b;
  Answer(b, {"GAMES\\CHESS\r", ".\r", ".\r", "XX\\CHESS\r", "\r"});
  EXPECT_EQ(b.Visit().file, "WMENU.OVL");
  const std::string said = b.Said();
  // Root, CHESS (walked through GAMES without its menu), GAMES (back up), root again.
  EXPECT_EQ(Count(said, "Path=GAMES\\CHESS\\"), 1);
  EXPECT_EQ(Count(said, "Path=GAMES\\\n"), 1);
  EXPECT_EQ(Count(said, "OPENING"), 1);
  // A wrong first name stops the walk with the notice.
  EXPECT_THAT(said, HasSubstr("Please choose again"));
  // Levels hide entries; the entry on the last line is not listed.
  EXPECT_THAT(said, Not(HasSubstr("SECRET")));
  EXPECT_THAT(said, Not(HasSubstr("LASTONE")));
  EXPECT_THAT(said, HasSubstr("U=Upload ("));
}

TEST(FilesWalk, LevelNineSeesLevelsAndTheLastLineEntryCanBeChosen) {
  FilesBoard b;
  b.state.accessLevel() = 9;
  Answer(b, {"GAMES\\CHESS\r", "LASTONE\r", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), HasSubstr("(DIR: 0)"));
  EXPECT_THAT(b.Said(), HasSubstr("SECRET"));
  // Chosen by name: the search runs for it (and finds nothing).
  EXPECT_THAT(b.Said(), HasSubstr("Sorry, file not found in Text or Download Directories"));
  EXPECT_THAT(b.ErrorLog().back(), HasSubstr("File Transfer LASTONE File requested, not found by JOHN DOE"));
}

// With colour the catalogue's 12-column name field and the banner's rules are
// measured on the screen, not in bytes: no colour is cut (the terminal would read
// what is left as a command of its own) and both rules are equally long.
TEST(FilesWalk, CatalogueLinesAndTheBannerKeepTheirColoursWhole) {
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "no colour");
    FilesBoard b;
    b.state.accessLevel() = 9;
    if (colour) testing_support::UseColour(b.state);
    Answer(b, {"\r"});
    b.Visit();
    core::SessionState& s = b.state;
    const std::string rule(28, '=');
    const std::string& sent = b.line.transcript();
    EXPECT_THAT(sent, HasSubstr(s.attr(8) + rule + "< WICK File Transfers >" + rule + s.attrNormal() + "\n\r"));
    EXPECT_THAT(sent, HasSubstr(s.attr(9) + "GAMES......." + s.attrNormal() + "(DIR: 0)  " + s.attr(11) +
                                "Games and puzzles\n\r"));
    EXPECT_THAT(sent, HasSubstr(s.attr(9) + "NEWS........" + s.attrNormal() + "(TXT: 0)  "));
    EXPECT_THAT(testing_support::ScreenFaults(sent, 80), testing::IsEmpty());
  }
}

// "Wild cards such as * are acceptable", the help says: a pattern is a search, and
// one name found is the download.
TEST(FilesWalk, WildcardsAtThePromptSearchAsTheHelpSays) {
  struct Case {
    const char* typed;
    const char* sent;
  } cases[] = {{"PS*.TXT", "FILES/TEXTS/PSALMS.TXT"}, {"*.TXT", "FILES/TEXTS/1/NOTES.TXT"}, {"H?MNS.*", "FILES/TEXTS/HYMNS.TXT"}};
  for (const Case& c : cases) {
    FilesBoard b;
    b.state.defaultProtocol() = 6;
    Answer(b, {std::string(c.typed) + "\r", "\r", "N", "\r"});
    b.Visit();
    EXPECT_THAT(b.Said(), Not(HasSubstr("Please choose again"))) << c.typed;
    ASSERT_EQ(b.programs.runs.size(), 1u) << c.typed;
    EXPECT_THAT(b.programs.runs[0].back(), testing::EndsWith(c.sent)) << c.typed;
  }
}

// The short help is the long one from the empty line before "(DIR) = ..." on, with an
// empty line after that line: the upload line too.
TEST(FilesWalk, TheShortHelpIsTheLongOnesTail) {
  FilesBoard b;
  Answer(b, {"TXT\r", "x", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), HasSubstr("\n\r(DIR) = Directory of Files, (TXT) = an actual Text File\n\r\n\r"
                                  "\\ (backlash)=Goto to Root Directory,  . (period)=backup one directory\n\r"
                                  "To upload a file (from YOU to US here), type U from any Directory\n\r\n\r"
                                  "Wild cards such as * are acceptable."));
}

TEST(FilesWalk, AQuestionMarkAloneIsTheExpertsFullListingNotASearch) {
  FilesBoard b;
  b.state.expertMode() = 1;
  Answer(b, {"?\r", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), HasSubstr("< WICK File Transfers >"));
  EXPECT_THAT(b.Said(), HasSubstr("GAMES......."));
  EXPECT_THAT(b.Said(), Not(HasSubstr("Searching Directories")));
}

TEST(FilesWalk, MissingRootSectionHandsOverOnce) {
  FilesBoard b;
  b.dir.Write("INFO.DEF", "*\r\nOTHER\r\nA,I,0,x\r\n*\r\n");
  EXPECT_EQ(b.Visit().file, "WMENU.OVL");
  EXPECT_EQ(Count(b.Said(), "ERROR in Information Menu file!"), 1);
}

TEST(FilesSearch, NamesThatReachOutsideTheAreasAreNotSearched) {
  for (const char* typed : {"..\\USER.DAT", "C:USER.DAT", "C:\\USER.DAT", "../USER.DAT"}) {
    FilesBoard b;
    b.state.accessLevel() = 9;
    Answer(b, {std::string(typed) + "\r", "\r"});
    b.Visit();
    EXPECT_THAT(b.Said(), Not(HasSubstr("Searching Directories"))) << typed;
    EXPECT_TRUE(b.programs.runs.empty());
  }
}

TEST(FilesSearch, NoGrantFindsNothingAndTheSysopAreaIsTheSysopsOnly) {
  FilesBoard b;
  b.state.fileXferGrant() = 0;
  Answer(b, {"PSALMS.TXT\r", "USERS.LST\r", "\r"});
  b.Visit();
  EXPECT_EQ(Count(b.Said(), "Sorry, file not found"), 2);
  EXPECT_TRUE(b.programs.runs.empty());
}

// The work directory is nobody's download area; a private upload is its addressee's
// (whatever their reach) and the sysop's, an upload waiting for review the sysop's.
TEST(FilesSearch, WorkFilesNeverAndHeldFilesOnlyForTheirAddresseeAndTheSysop) {
  struct Case {
    long user;
    int level, grant;
    std::string typed;
    std::string sent;  // the host path's tail, or "" when nothing may be found
  };
  const std::vector<Case> cases = {
      {1, 1, 9, "BBS-SYS.TXT", ""},         {1, 1, 9, "-WCB.DAT", ""},
      {1, 1, 9, "FORBOB.TXT", ""},          {1, 1, 9, "REVIEW.TXT", ""},
      {1, 1, 9, "FORME.TXT", "PRIVATE/FORME.TXT"},
      {2, 1, 0, "FORBOB.TXT", "PRIVATE/FORBOB.TXT"}, {2, 1, 0, "FORBOB.ZZZ", "PRIVATE/FORBOB.TXT"},
      {1, 9, 9, "BBS-SYS.TXT", ""},         {1, 9, 9, "FORBOB.TXT", "PRIVATE/FORBOB.TXT"},
      {1, 9, 9, "REVIEW.TXT", "PRIVATE/REVIEW.TXT"},
  };
  for (const Case& c : cases) {
    FilesBoard b;
    b.AddUser("BOB", "ROE");
    b.state.userRecordNumber() = c.user;
    b.state.accessLevel() = int16_t(c.level);
    b.state.fileXferGrant() = int16_t(c.grant);
    b.state.defaultProtocol() = 6;
    b.dir.Write("WORK/BBS-SYS.TXT", "Joe Smith + secret9");
    b.dir.Write("WORK/-WCB.DAT", "chat");
    for (const char* n : {"FORBOB.TXT", "FORME.TXT", "REVIEW.TXT"}) b.dir.Write(std::string("FILES/PRIVATE/") + n, n);
    files::TransferLogRecord r;
    r.date = "261225";
    r.fileName = "FORBOB.TXT", r.forUser = 2;
    files::AppendTransferLog(b.files, "PUPLOAD", r);
    r.fileName = "FORME.TXT", r.forUser = 1;
    files::AppendTransferLog(b.files, "PUPLOAD", r);
    r.fileName = "REVIEW.TXT", r.forUser = 0;
    files::AppendTransferLog(b.files, "UPLOAD", r);
    Answer(b, {c.typed + "\r", "\r", "N", "\r"});
    b.Visit();
    const std::string what = c.typed + " by " + std::to_string(c.user) + " at " + std::to_string(c.level);
    if (c.sent.empty()) {
      EXPECT_TRUE(b.programs.runs.empty()) << what;
      EXPECT_THAT(b.Said(), HasSubstr("Sorry, file not found in Text or Download Directories")) << what;
    } else {
      ASSERT_EQ(b.programs.runs.size(), 1u) << what;
      EXPECT_THAT(b.programs.runs[0].back(), testing::EndsWith(c.sent)) << what;
    }
  }
}

TEST(FilesDownload, BatchOfTwoFindsAnsweredNoThenYes) {
  FilesBoard b;
  // Each find: compression skipped, then the batch question.
  Answer(b, {"PSALMS.TXT\r", "\r", "N", "HYMNS.TXT\r", "\r", "Y", "N", "\r"});
  b.Visit();
  ASSERT_EQ(b.programs.runs.size(), 1u);
  const auto& argv = b.programs.runs[0];
  ASSERT_EQ(argv.size(), 3u);
  EXPECT_EQ(argv[0], "sz");
  EXPECT_THAT(argv[1], HasSubstr("FILES/TEXTS/PSALMS.TXT"));
  EXPECT_THAT(argv[2], HasSubstr("FILES/TEXTS/HYMNS.TXT"));
  auto log = Log(b, "DOWNLOAD.LOG");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].fileName, "PSALMS.TXT");  // the name, whole (the path would not fit)
  EXPECT_EQ(log[1].fileName, "HYMNS.TXT");
  EXPECT_EQ(log[0].fileLength, 3u * 1024);
  EXPECT_EQ(log[0].speed, "19200");
  EXPECT_EQ(log[1].fileLength, 5u * 1024);
  EXPECT_EQ(b.ReadFile("DOWNLOAD.LOG").substr(0, 3), " 3 ");
  EXPECT_EQ(b.User(1).downloadCount(), 1);
  EXPECT_THAT(b.Said(), HasSubstr("You have Downloaded 1 files, Transfer complete!"));
  EXPECT_FALSE(b.files.Exists("C:\\WORK\\DLFILE.1"));
}

// After a download the board deletes the packed copies it made, and nothing else:
// not a file whose path merely holds the work directory's name, not after a batch,
// and the copy also goes when the caller drops at the protocol menu.
TEST(FilesDownload, OnlyThePackedCopiesTheBoardMadeAreDeleted) {
  struct Case {
    int protocol;
    std::vector<std::string> keys;
    bool dropsAtTheMenu;
  };
  const std::vector<Case> cases = {
      {9, {"GUIDE.TXT\r", "\r", "N", "PSALMS.TXT\r", "P", "Y", "N", "\r"}, false},  // a batch
      {6, {"GUIDE.TXT\r", "\r", "N", "PSALMS.TXT\r", "P", "N", "\r"}, false},
      {0, {"PSALMS.TXT\r", "P"}, true},
  };
  for (const Case& c : cases) {
    FilesBoard b;
    auto map = platform::DefaultProgramMap();
    RecordedPrograms programs(map);
    programs.realArchivers = true;
    b.m.programs = &programs;
    core::WorkDirectory(b.state) = "WORK\\";  // relative, so "NETWORK\\" holds its name
    core::FileArea(b.state, 7) = "C:\\FILES\\NETWORK\\";
    b.dir.Write("FILES/NETWORK/GUIDE.TXT", "guide");
    b.state.defaultProtocol() = int16_t(c.protocol);
    double at = 0;
    for (const std::string& k : c.keys) b.line.TypeAfter(at += 5, k);
    if (c.dropsAtTheMenu) b.line.HangUpWhenKeysRunOut();
    auto to = b.Visit();
    EXPECT_EQ(b.dir.Read("FILES/NETWORK/GUIDE.TXT"), "guide") << c.protocol;
    EXPECT_TRUE(std::filesystem::is_empty(b.dir.path() / "WORK")) << c.protocol;
    if (c.dropsAtTheMenu) {
      EXPECT_EQ(to.file, "WBYE.OVL");
      EXPECT_THAT(b.Said(), HasSubstr("Select Transfer Protocol"));
    } else {
      EXPECT_EQ(Log(b, "DOWNLOAD.LOG").size(), 2u) << c.protocol;
    }
  }
}

TEST(FilesDownload, FailedTransferCountsAndLogsNothing) {
  FilesBoard b;
  b.state.defaultProtocol() = 3;
  b.programs.status = 1;
  Answer(b, {"PSALMS.TXT\r", "\r", "N", "\r"});
  b.Visit();
  ASSERT_EQ(b.programs.runs.size(), 1u);
  EXPECT_EQ(b.programs.runs[0][0], "kermit");  // protocol 3 without the menu
  EXPECT_THAT(b.Said(), Not(HasSubstr("Select Transfer Protocol")));
  EXPECT_THAT(b.Said(), HasSubstr("Transfer aborted"));
  EXPECT_EQ(b.ReadFile("DOWNLOAD.LOG"), "");
  EXPECT_EQ(b.User(1).downloadCount(), 0);
}

TEST(FilesDownload, ProtocolMenuZeroAbortsAndJmodemIsNotAvailable) {
  FilesBoard b;
  b.state.defaultProtocol() = 0;
  Answer(b, {"PSALMS.TXT\r", "\r", "0", "PSALMS.TXT\r", "\r", "5", "N", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), HasSubstr("  None - Cancel - Abort.....< "));
  EXPECT_THAT(b.Said(), HasSubstr("Transfer aborted"));
  EXPECT_THAT(b.Said(), HasSubstr("Jmodem is not available on this board"));
  EXPECT_TRUE(b.programs.runs.empty());
  EXPECT_EQ(b.ReadFile("DOWNLOAD.LOG"), "");
}

TEST(FilesDownload, SimilarNamesInASubDirectoryAreListed) {
  FilesBoard b;
  b.state.defaultProtocol() = 7;
  Answer(b, {"NOTES.ZZZ\r", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), HasSubstr("These files matched...NOTES.DOC, NOTES.TXT,\n"));  // one line, as WNEWS
  EXPECT_THAT(b.Said(), HasSubstr("...Please be more specific!"));
}

TEST(FilesDownload, AutoLogOffStopsAtAKey) {
  FilesBoard b;
  b.state.defaultProtocol() = 9;
  b.state.userRecordNumber() = 0;  // no batch list without a user number: straight to the menu
  b.state.defaultProtocol() = 6;
  Answer(b, {"PSALMS.TXT\r", "\r", "Y", "x", "\r"});
  b.Visit();
  EXPECT_THAT(b.Said(), HasSubstr("Auto logoff in 10 seconds - press any key to abort"));
  EXPECT_EQ(b.programs.runs.at(0)[0], "sx");
}

TEST(FilesDownload, LocalCallerIsToldFileFound) {
  FilesBoard b;
  b.MakeLocalCall();
  b.state.expertMode() = 1;  // the compact list: no key checks to take the keys typed ahead
  b.console.PushKeys("PSALMS.TXT\r\r");
  b.Visit();
  EXPECT_THAT(b.console.printed, HasSubstr("File Found!"));
  EXPECT_TRUE(b.programs.runs.empty());
}

TEST(FilesCommands, DosCommandLinesAsTheBoardWritesThem) {
  files::CommandParts p;
  p.file = "C:\\FILES\\A.TXT";
  p.directory = "C:\\UP\\";
  p.name = "B.ZIP";
  p.port = 2;
  p.speed = "19200";
  EXPECT_EQ(files::SendCommand(6, p), "DSZ.COM port 2 handshake both sx C:\\FILES\\A.TXT");
  EXPECT_EQ(files::SendCommand(1, p), "QMXFER.COM -s -f C:\\FILES\\A.TXT -l COM2 -c -b 19200 -p I NEWFILES");
  EXPECT_EQ(files::SendCommand(3, p), "PCKERMIT.EXE -s C:\\FILES\\A.TXT -l COM2 -c -b 19200 -p n -m 31 NEWFILES");
  EXPECT_EQ(files::SendCommand(5, p), "JMODEM S2 C:\\FILES\\A.TXT");
  EXPECT_EQ(files::ReceiveCommand(7, p), "DSZ.COM port 2 handshake both pR1 rx -k C:\\UP\\B.ZIP");
  EXPECT_EQ(files::ReceiveCommand(9, p), "DSZ.COM port 2 handshake both pR1 rz C:\\UP\\");
  EXPECT_EQ(files::ReceiveCommand(4, p), "QMXFER.COM -r -f C:\\UP\\B.ZIP -l COM2 -c -b 19200 -p Y -n NEWFILES");
}

}  // namespace
}  // namespace files_test
