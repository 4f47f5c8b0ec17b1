// The module entry, the catalogue walk and the message menu.
#include "messages/tests/reader_fixture.h"

#include "core/platform/dos_files.h"
#include "core/session_messages.h"
#include "messages/notices.h"

namespace messages::reader_test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(ReaderEntry, NoticesToTheCallerAreListedNewestFirstAndTheCountReset) {
  ReaderBoard b;
  b.Post("GENERAL", "MARY ROE,2", "JOHN DOE,1", "Hello John", {"x"}, "020315");
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "For all");
  b.Post("TEENS", "PAUL SMITH,3", "JOHN DOE,1", "A youth question");
  // A notice whose base has gone is not shown as if it were there.
  NoticeFile notices(b.files, "");
  // A real notice is read, renamed and appended, so that it differs from a good one in its base
  // name alone. The name is padded with blanks to eight characters.
  NewMessageNotice gone = notices.Read(4);
  gone.set(NewMessageNotice::kStemField, "GONE    ");
  notices.Append(gone);
  // Post puts the waiting count back after each message, so the count the caller is told has to be
  // set here. The heading repeats this stored 3, although two notices are listed.
  core::UserFile(b.files).Update(1, [](core::UserRecord& r) {
    r.Set(core::UserRecord::kNewMessageCount, "3 ");
  });
  b.Answer({" ", "N", "\r"});
  EXPECT_EQ(b.RunReader().file, "WMENU.OVL");
  std::vector<std::string> l = b.Lines();
  long at = b.LineOf("You have 3 NEW messages waiting in the following Message Bases");
  ASSERT_GE(at, 0) << b.Said();
  // Newest means posted last, not dated last: the TEENS notice of 1991 stands above the GENERAL
  // one of 2002. The dates also show the two-digit years widened, 91 to 1991 and 02 to 2002. The
  // message to *ALL* gives no line.
  EXPECT_EQ(l[at + 1], "TEENS    #1     from SMITH on 01-28-1991 subj A youth question");
  EXPECT_EQ(l[at + 2], "GENERAL  #1     from ROE on 03-15-2002 subj Hello John");
  EXPECT_EQ(l[at + 3], "");
  EXPECT_THAT(l[at + 4], HasSubstr(" End of List"));
  EXPECT_EQ(b.Record("USER.DAT", core::kUserRecordLength, 1).substr(185, 2), "00");
  EXPECT_THAT(b.Said(), HasSubstr("Global READ or SURVEY of Messages? (R/S/N) No"));
}

TEST(ReaderEntry, ACallerWithoutARecordGoesStraightToTheCatalogue) {
  ReaderBoard b;
  // Without a record there is no waiting count and no global read question, so the single Enter
  // already answers the base prompt.
  b.state.userRecordNumber() = 0;
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "Hello");
  b.Answer({"\r"});
  EXPECT_EQ(b.RunReader().file, "WMENU.OVL");
  EXPECT_THAT(b.Said(), Not(HasSubstr("NEW messages")));
  EXPECT_THAT(b.Said(), Not(HasSubstr("Global READ")));
  EXPECT_THAT(b.Said(), HasSubstr("Path=\\"));
}

TEST(ReaderEntry, AFirstTimeCallerHasNoGlobalRead) {
  ReaderBoard b;
  // An empty last call date marks the first-time caller. It takes away the global read question at
  // the entry and the N command in the menu, while the survey stays on offer.
  b.state.previousCallDate().clear();
  b.Answer({"GENERAL\r", "N", "\r", "\r"});
  EXPECT_EQ(b.RunReader().file, "WMENU.OVL");
  EXPECT_THAT(b.Said(), Not(HasSubstr("Global READ")));
  EXPECT_THAT(b.Said(), Not(HasSubstr("New Msgs GLOBAL Read")));
  EXPECT_THAT(b.Said(), HasSubstr("New Msgs GLOBAL Survey"));
  EXPECT_THAT(b.Said(), HasSubstr("N\n\rPlease choose again."));
}

TEST(ReaderCatalogue, ListingFollowsLevelsRestrictionsAndReservedNames) {
  struct Case {
    int level;
    const char* gender;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  // Names are filled with dots to a column of eleven, with the restriction letter in the tenth
  // place: MENS, five dots, m, one dot. At level 9 each entry also shows the base's level, and the
  // reserved names stay hidden even there.
  const Case cases[] = {
      {2, "Y",
       {"GENERAL....(MSG) General discussion", "YOUTH......(DIR) Youth boards",
        "MENS.....m.(MSG) For men"},
       {"WOMENS", "PASTORS", "HIGH", "MAIL", "INDEX"}},
      {9, "P",
       {"GENERAL....(MSG: 0) General discussion", "WOMENS...w.(MSG: 1) For women",
        "PASTORS..p.(MSG: 1) Pastors only", "HIGH.......(MSG: 8) The sysop's base"},
       {"MAIL", "INDEX"}},
  };
  for (const Case& c : cases) {
    ReaderBoard b;
    b.state.accessLevel() = int16_t(c.level);
    b.state.genderClass() = c.gender;
    // With no last call date the global read question is not asked, and the one Enter scripted
    // next goes to the base prompt.
    b.state.previousCallDate().clear();
    b.Answer({"\r"});
    b.RunReader();
    for (const std::string& s : c.shown) EXPECT_GE(b.LineOf(s), 0) << s << "\n" << b.Said();
    // The dot is added because a listed name is followed by at least one; the bare word elsewhere
    // in the transcript does not count as a listing.
    for (const std::string& s : c.hidden) EXPECT_THAT(b.Said(), Not(HasSubstr(s + ".")));
  }
}

TEST(ReaderCatalogue, ExpertListingPutsEntriesSideBySide) {
  ReaderBoard b;
  b.state.expertMode() = 1;
  b.state.terminalWidth() = 64;
  b.state.previousCallDate().clear();
  b.Answer({"\r"});
  b.RunReader();
  // The match stops before the last digit of the time, so a few seconds passing on the board's
  // clock do not matter.
  EXPECT_THAT(b.Said(), HasSubstr("\n\rWICK Message Base <12:00:0"));
  // Three entries of 17 make 51; the next would pass 64 - 15 ... so the line goes out.
  EXPECT_GE(b.LineOf("GENERAL....(MSG) YOUTH......(DIR) MENS.....m.(MSG)"), 0) << b.Said();
  EXPECT_THAT(b.Said(), HasSubstr("\n\r\n\rMessage Base (CR or ?): "));
}

TEST(ReaderCatalogue, PathsWalkDownUpAndBackToTheTop) {
  ReaderBoard b;
  b.state.previousCallDate().clear();
  // The walk goes down two levels, up one, fails on a name, returns to the top, and then reaches
  // TWENTIES by its whole path in one answer. The C brings the caller back from the message menu
  // to the catalogue for the last failure.
  b.Answer({"YOUTH\r", "OLDER\r", ".\r", "NOPE\r", "\\\r", "YOUTH\\OLDER\\TWENTIES\r", "C",
            "YOUTH\\NOPE\r", "\r"});
  b.RunReader();
  std::string said = b.Said();
  // LineOf gives the first match at or after its start index, so passing on an earlier result
  // checks the order of the screens. A result of -1 passed on becomes a huge index and gives -1
  // again, so a missed step fails the steps that start from it.
  long top = b.LineOf("Path=\\");
  long youth = b.LineOf("Path=YOUTH\\");
  long older = b.LineOf("Path=YOUTH\\OLDER\\");
  ASSERT_GE(older, 0) << said;
  EXPECT_GE(b.LineOf("TEENS......(MSG) For teenagers", youth), 0);
  EXPECT_GE(b.LineOf("TWENTIES...(MSG) In their twenties", older), 0);
  // "." from OLDER goes up to YOUTH; a name not there says so, with the way home.
  long up = b.LineOf("Path=YOUTH\\", older);
  long missing = b.LineOf("Non-existant message base!", up);
  // This must stop the test on a miss, since the next line indexes the transcript from it.
  ASSERT_GE(missing, 0) << said;
  EXPECT_EQ(b.Lines()[missing + 1], "Enter a '\\' for the Top Directory.");
  long home = b.LineOf("Path=\\", missing);
  EXPECT_GT(home, top);
  long menu = b.LineOf("Current Message Base YOUTH\\OLDER\\TWENTIES Contains 0 Message(s)", home);
  EXPECT_GE(menu, 0) << said;
  // "C" lists the base's directory; a missing name on a two-name path stops there.
  long again = b.LineOf("Path=YOUTH\\OLDER\\", menu);
  EXPECT_GE(b.LineOf("Non-existant message base!", again), 0) << said;
  EXPECT_EQ(core::DirectoryPath(b.state), "") << "the path is cleared on the way to the main menu";
}

// Which commands each class of caller gets: "#" posts only in the home base, "*"
// and the ONLOOKER only read, "@" may not post, reply or set a home elsewhere.
struct ClassCase {
  const char* name;
  const char* expiry;
  const char* lastName;
  // The current base is GENERAL in every case; this flag makes the home base either GENERAL or
  // TEENS.
  bool inHome;
  std::string allowed;  // of C, K, L, N, H, E
};
// Shown by its name, so the test's name is the same in every build.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class ReaderAccessClass : public testing::TestWithParam<ClassCase> {};

TEST_P(ReaderAccessClass, CommandsRefusedWithPleaseChooseAgain) {
  const ClassCase& c = GetParam();
  // Each key gets a board of its own, since a command may change the state or leave the module.
  // Seven classes with six keys make 42 runs.
  for (char k : std::string("CKLNHE")) {
    ReaderBoard b;
    b.state.expiryDate() = c.expiry;
    b.state.lastName() = c.lastName;
    b.state.homeBaseName() = c.inHome ? "GENERAL" : "TEENS";
    b.InBase("GENERAL");
    b.Answer({std::string(1, k), "\r", "\r", "\r", "\r"});
    core::HandOverTarget to = b.RunReader();
    // A refusal is the echoed key followed directly by the text. Looking for both together keeps a
    // refusal of one of the later Enters from being taken for this key's.
    bool refused = b.Said().find(std::string(1, k) + "\n\rPlease choose again.") != std::string::npos;
    EXPECT_EQ(!refused, c.allowed.find(k) != std::string::npos) << c.name << " key " << k;
    // An accepted E leaves for the editor module, and the next action tells that module what was
    // asked for.
    if (k == 'E' && !refused) {
      EXPECT_EQ(to.file, "WENTRY.OVL");
      EXPECT_EQ(core::NextAction(b.state), "E");
    }
  }
}

// The star and ONLOOKER cases are set in their home base, to show that being at home does not help
// them. ONLOOKER has an ordinary expiry date, so the last name alone decides. The case names
// become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Classes, ReaderAccessClass,
    testing::Values(ClassCase{"Everyone", "910501", "DOE", false, "CKLNHE"},
                    ClassCase{"HashAtHome", "#", "DOE", true, "E"},
                    ClassCase{"HashAway", "#", "DOE", false, ""},
                    ClassCase{"Star", "*", "DOE", true, ""},
                    ClassCase{"Onlooker", "910501", "ONLOOKER", true, ""},
                    ClassCase{"AtAway", "@", "DOE", false, "CKLN"},
                    ClassCase{"AtAtHome", "@", "DOE", true, "CKLNHE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderMenu, FullMenuShowsTheBaseCoSysopRestrictionAndHome) {
  ReaderBoard b;
  b.Post("PASTORS", "MARY ROE,2", "*ALL*", "One");
  b.InBase("PASTORS", "PAUL PASTOR");
  b.state.genderClass() = "P";  // a pastor: the base is open to him
  // This must follow InBase, which sets the restriction to A; the menu shows the -m- as Men ONLY.
  core::BaseRestriction(b.state) = "-m-";
  b.state.homeBaseName() = "PASTORS";
  b.Answer({"H", "X", "\r"});
  b.RunReader();
  std::string said = b.Said();
  EXPECT_THAT(said, HasSubstr("Current Message Base PASTORS Contains 1 Message(s)\n\r"));
  EXPECT_THAT(said, HasSubstr("Co-sysop of PASTORS is: PAUL PASTOR  (Men ONLY)\n\r"));
  EXPECT_THAT(said, HasSubstr("This is your Home Message Base"));
  EXPECT_THAT(said, Not(HasSubstr("Assign as Home Base")));
  EXPECT_THAT(said, HasSubstr("Change Message Base......< C >"));
  EXPECT_THAT(said, HasSubstr("PASTORS is now your home base"));
  // The home base is saved in the user's record as well as in the session: eight bytes at offset
  // 65, filled up with a blank.
  EXPECT_EQ(b.Record("USER.DAT", core::kUserRecordLength, 1).substr(65, 8), "PASTORS ");
  // X: the expert form of the prompt.
  EXPECT_THAT(said, HasSubstr("Message Base PASTORS 1  <12:00:"));
  EXPECT_THAT(said, HasSubstr("> Commands (D,R,F,S,N,L,E,K,W,G or ?): "));
}

TEST(ReaderMenu, TopicAndWidth) {
  ReaderBoard b;
  b.InBase("GENERAL");
  // A topic file this short counts as no topic at all, and asking for it removes the file.
  b.dir.Write("GENERAL.TOP", "short\r\n");
  // Widths 20 and 300 lie outside 32 to 250 and are asked for again, so the question comes three
  // times before 100 is taken.
  b.Answer({"D", "W", "20\r", "300\r", "100\r", "\r"});
  b.RunReader();
  EXPECT_THAT(b.Said(), HasSubstr("No Discussion Topic in GENERAL."));
  EXPECT_FALSE(b.files.Exists("GENERAL.TOP"));
  EXPECT_EQ(b.Count("New Terminal Width? (32-250) "), 3);
  EXPECT_EQ(b.state.terminalWidth(), 100);
}

TEST(ReaderMenu, TheTopicIsShownLineByLineUntilA) {
  for (const char* keys : {"D", "DA"}) {
    ReaderBoard b;
    b.InBase("GENERAL");
    b.dir.Write("GENERAL.TOP", "This month we talk about\r\nthe psalms of ascent.\r\n");
    // DA is sent as one answer, so the A is already waiting when the topic starts and neither line
    // goes out. Sent separately it would arrive at the next prompt instead.
    b.Answer({keys, "\r"});
    b.RunReader();
    bool all = std::string(keys) == "D";
    EXPECT_EQ(b.LineOf("This month we talk about") >= 0, all) << keys;
    EXPECT_EQ(b.LineOf("the psalms of ascent.") >= 0, all) << keys;
    // Breaking off must not remove the topic either; it stays for the next caller.
    EXPECT_TRUE(b.files.Exists("GENERAL.TOP"));
  }
}

TEST(ReaderMenu, MissingCatalogueEndsTheCall) {
  ReaderBoard b;
  // An empty catalogue leaves nothing to list. No answers are scripted, because the call has to
  // end before the board asks for anything.
  b.dir.Write("MESSAGES.DEF", "");
  b.state.previousCallDate().clear();
  EXPECT_EQ(b.RunReader().file, "WBYE.OVL");
  EXPECT_FALSE(b.files.Exists("MESSAGES.DEF"));
}

}  // namespace
}  // namespace messages::reader_test

namespace messages::reader_test {
namespace {

TEST(ReaderErrors, AFileErrorIsLoggedInTheModulesFormAndEndsInTheMainMenu) {
  ReaderBoard b;
  // A directory under the name of the message file makes opening that file fail, which gives a
  // real file error without any damaged data.
  std::filesystem::create_directories(b.dir.path() / "GENERAL.MSG");
  b.InBase("GENERAL");
  EXPECT_EQ(b.RunReader().file, "WMENU.OVL");
  std::vector<std::string> log = b.ErrorLog();
  ASSERT_EQ(log.size(), 1u);
  // The whole line has to match, with any digits allowed for the error and line numbers. The base
  // name at its end comes from the session.
  EXPECT_THAT(log[0], testing::MatchesRegex("WMSGS error [0-9]+  line [0-9]+  by JOHN DOE 01-30-1991 GENERAL"));
}

}  // namespace
}  // namespace messages::reader_test
