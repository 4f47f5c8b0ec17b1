// Survey, find, the global survey of the notices and the global new-message read.
#include "messages/tests/reader_fixture.h"

#include "messages/notices.h"
#include "core/session_messages.h"

namespace messages::reader_test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The survey lines' message numbers, in order.
std::vector<long> SurveyNumbers(const ReaderBoard& b) {
  std::vector<long> listed;
  long head = b.LineOf("Msg    Date    Read      To          From          Subject");
  std::vector<std::string> l = b.Lines();
  // A missing heading gives head = -1, so the test on head ends the loop before it starts and the
  // result is empty. Otherwise reading stops at the first empty line, the one printed before "**
  // End of Survey **".
  for (size_t i = size_t(head + 1); head >= 0 && i < l.size() && !l[i].empty(); ++i) {
    listed.push_back(core::ValInt(l[i].substr(0, l[i].find(' '))));
  }
  return listed;
}

// Four messages: public, private to the caller, erased, public.
void SurveyBase(ReaderBoard& b) {
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "First");
  b.Post("GENERAL", "MARY ROE,2", "JOHN DOE,1", "Private");
  b.Post("GENERAL", "PAUL SMITH,3", "*ALL*", "Gone");
  b.Post("GENERAL", "SYSOP JONES,0", "*ALL*", "Last");
  // Eight characters are replaced by eight after the first byte, so the header keeps its length
  // and message 3 keeps its number. A survey that skips it goes from 2 to 4 without renumbering.
  std::string h = b.Header("GENERAL", 3);
  h.replace(1, 8, "INACTIVE");
  b.PutHeader("GENERAL", 3, h);
  b.InBase("GENERAL");
}

TEST(ReaderSurvey, ListsOneLinePerMessageInEitherDirectionNeverAnErasedOne) {
  struct Case {
    const char* typed;
    std::vector<long> listed;
  };
  // A trailing minus runs the survey downward from the number typed: "1-" has only message 1 to
  // list, "4-" gives 4, 2, 1, while "1" goes upward. Message 2 is private but addressed to the
  // caller, so it is listed too.
  for (const Case& c : {Case{"1-", {1}}, Case{"4", {4}}, Case{"1", {1, 2, 4}}, Case{"4-", {4, 2, 1}}}) {
    ReaderBoard b;
    b.state.accessLevel() = 9;  // erased messages are not listed even for the sysop
    SurveyBase(b);
    b.Answer({"S", std::string(c.typed) + "\r", "\r", "\r"});
    b.RunReader();
    EXPECT_EQ(SurveyNumbers(b), c.listed) << c.typed << "\n" << b.Said();
    EXPECT_THAT(b.Said(), HasSubstr("Survey of GENERAL Base"));
    // The prompt offers 4, the highest number, whichever way the survey ran.
    EXPECT_THAT(b.Said(), HasSubstr("\n\r\n\r** End of Survey **\n\r\n\rRead message ( 4 ) ##+ or *: "));
  }
}

TEST(ReaderSurvey, TheLineIsBuiltColumnByColumn) {
  ReaderBoard b;
  SurveyBase(b);
  b.Answer({"S", "2\r", "\r", "\r"});
  b.RunReader();
  // A survey from 2 covers both kinds of line in one run. Names with a user number above 0 appear
  // by surname alone, DOE and ROE, while "*ALL*" and "SYSOP JONES" stand whole.
  EXPECT_GE(b.LineOf("2    01-28-91 [S]1     DOE         ROE           Private"), 0) << b.Said();
  EXPECT_GE(b.LineOf("4    01-28-91          *ALL*       SYSOP JONES   Last"), 0) << b.Said();
  ReaderBoard high;
  SurveyBase(high);
  // The base ends at 4, so a start of 9 is answered with a refusal rather than being lowered to
  // the last message.
  high.Answer({"S", "9\r", "\r", "\r"});
  high.RunReader();
  EXPECT_THAT(high.Said(), HasSubstr("None that high, JOHN."));
}

TEST(ReaderFind, ADateSearchByYearShowsEveryMatchWithTheReplyQuestion) {
  ReaderBoard b;
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "Old", {"t"}, "900105");
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "January", {"t"}, "910110");
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "February", {"t"}, "910220");
  b.InBase("GENERAL");
  // Dates are stored year first, so "91" picks 910110 and 910220 and leaves out 900105. Each match
  // asks its own reply question, hence one N for each of the two.
  b.Answer({"F", "D", "91\r", "N", "N", "\r"});
  b.RunReader();
  EXPECT_THAT(b.Said(), HasSubstr("Looking, JOHN"));
  EXPECT_EQ(b.ShownNumbers(), (std::vector<long>{2, 3}));
  EXPECT_EQ(b.Count("Reply?  (Y/N) "), 2);
}

TEST(ReaderFind, AnEmptyNameFindsTheCallerAsAddresseeOrSender) {
  struct Case {
    const char* field;
    std::vector<long> shown;
  };
  // T searches the addressees and F the senders, so the same empty answer gives 1 and 3 in one
  // case and 2 in the other. F has a single match, so its second N is not needed for a reply
  // question.
  for (const Case& c : {Case{"T", {1, 3}}, Case{"F", {2}}}) {
    ReaderBoard b;
    b.Post("GENERAL", "MARY ROE,2", "JOHN DOE,1", "To John");
    b.Post("GENERAL", "JOHN DOE,1", "MARY ROE,2", "From John");
    b.Post("GENERAL", "PAUL SMITH,3", "JOHN DOE,1", "To John again");
    b.InBase("GENERAL");
    b.Answer({"F", c.field, "\r", "N", "N", "\r"});
    b.RunReader();
    EXPECT_EQ(b.ShownNumbers(), c.shown) << c.field << "\n" << b.Said();
  }
}

// "Yourself" is the caller's whole name: not a longer name that holds it, and for a
// caller without a user record (named " ") nobody at all.
TEST(ReaderFind, YourselfIsTheWholeNameAndNobodyForACallerWithoutARecord) {
  // "ANN LEE" is also the beginning of "ANN LEEDS", so a search for part of a name would wrongly
  // show message 1 as well. The name " " of record 0 would likewise be found inside both
  // addressees.
  for (int32_t record : {4, 0}) {
    SCOPED_TRACE(record);
    ReaderBoard b;
    b.AsCaller(record ? "ANN" : "", record ? "LEE" : "", record);
    b.Post("GENERAL", "MARY ROE,2", "ANN LEEDS,5", "To Ann Leeds");
    b.Post("GENERAL", "MARY ROE,2", "ANN LEE,4", "To Ann Lee");
    // With record 0 nothing matches and no reply question comes, so the third answer is a plain
    // return instead of N.
    b.AnswerInGeneral({"F", "T", "\r", record ? "N" : "\r", "\r"});
    b.RunReader();
    EXPECT_EQ(b.ShownNumbers(), record ? std::vector<long>{2} : std::vector<long>{}) << b.Said();
  }
}

// A match is shown as any reading is: an empty line before the reply question.
TEST(ReaderFind, AnEmptyLineComesBeforeTheReplyQuestion) {
  ReaderBoard b;
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "Found", {"The text."});
  b.InBase("GENERAL");
  b.Answer({"F", "S", "Found\r", "N", "\r"});
  b.RunReader();
  // The first line end closes the text line and the second makes the empty line.
  EXPECT_THAT(b.Said(), HasSubstr("The text.\n\r\n\rReply?  (Y/N) "));
}

TEST(ReaderFind, NothingFoundAsksTheMenuPromptAgainWithoutTheMenu) {
  ReaderBoard b;
  b.PostMany("GENERAL", 2);
  b.InBase("GENERAL");
  b.Answer({"F", "S", "nothing like it\r", "\r"});
  b.RunReader();
  EXPECT_THAT(b.Said(), HasSubstr("Sorry, no messages.\n\r"));
  // A count of one means the menu was drawn before the search and not again after it.
  EXPECT_EQ(b.Count("< WICK Message Menu >"), 1);
  EXPECT_EQ(core::MessageSearchFlag(b.state), 0) << "search mode ends with the search";
}

TEST(ReaderFind, AbortEndsTheSearchNotJustItsMode) {
  ReaderBoard b;
  b.PostMany("GENERAL", 3);
  b.InBase("GENERAL");
  // "A" typed with the subject waits for the key check of the first match's text.
  b.Answer({"F", "S", "Subject\rA", "\r"});
  b.RunReader();
  // With three messages in the base, seeing only the first shows that the abort stopped the whole
  // search. It also passes over the reply question of the message it interrupts.
  EXPECT_EQ(b.ShownNumbers(), (std::vector<long>{1}));
  EXPECT_THAT(b.Said(), HasSubstr("** Abort **"));
  EXPECT_EQ(b.Count("Reply?"), 0);
}

TEST(ReaderFind, AReplyResumesTheSearchAfterTheMessageAnswered) {
  ReaderBoard b;
  b.PostMany("GENERAL", 3);
  b.InBase("GENERAL");
  // N declines a reply to message 1 and Y accepts one to message 2, so the module hands over to
  // the editor before message 3 is reached.
  b.Answer({"F", "S", "Subject\r", "N", "Y"});
  EXPECT_EQ(b.RunReader().file, "WENTRY.OVL");
  EXPECT_EQ(core::NextAction(b.state), "M");
  // The session keeps the number of the message answered, and the search goes on behind it: 2
  // here, so the second run shows only 3.
  EXPECT_EQ(core::MessageSearchFirst(b.state), 2);

  // A second board stands for the return from the editor. Each board has its own directory, so
  // both the session state and the base's files must be carried across.
  ReaderBoard back;
  back.state = b.state;
  for (const char* f : {"GENERAL.MSG", "GENERAL.IDX"}) back.dir.Write(f, b.dir.Read(f));
  back.Answer({"N", "\r"});
  back.RunReader();
  EXPECT_EQ(back.ShownNumbers(), (std::vector<long>{3})) << back.Said();
  EXPECT_LT(back.LineOf("Looking, JOHN"), back.LineOf("< WICK Message Menu >"));
}

TEST(ReaderGlobalSurvey, AFirstSurveyStopsAtTheNewestAndShowsOnlyWhatTheCallerMayRead) {
  ReaderBoard b;
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "Seen by all", {"t"}, "910120", 1);
  b.Post("TWENTIES", "MARY ROE,2", "*ALL*", "Level nought", {"t"}, "910121", 0);
  b.Post("HIGH", "MARY ROE,2", "*ALL*", "Too high", {"t"}, "910122", 8);
  b.Post("WOMENS", "MARY ROE,2", "*ALL*", "For women", {"t"}, "910123", 1, "X");
  NoticeFile notices(b.files, "");
  NewMessageNotice gone = notices.Read(2);
  // The copy of GENERAL's notice now names message 77 in a base that holds one message, so the
  // survey has to drop it.
  gone.set(NewMessageNotice::kNumberField, "77   ");
  notices.Append(gone);  // points past the base's count
  b.Post("TEENS", "PAUL SMITH,3", "JOHN DOE,1", "Newest", {"t"}, "910124", 1);
  b.InBase("GENERAL");
  b.Answer({"L", "Y", "\r"});
  b.RunReader();
  std::vector<std::string> l = b.Lines();
  long head = b.LineOf(" BASE   Msg #   Date      TO          FROM         Subject");
  ASSERT_GE(head, 0) << b.Said();
  // The survey runs from the newest notice back. Between TEENS and GENERAL it leaves out the stale
  // notice and those of WOMENS, HIGH and TWENTIES.
  EXPECT_EQ(l[head + 1], "TEENS    1    01-24-91  DOE         SMITH         Newest");
  EXPECT_THAT(l[head + 2], HasSubstr("End of new Messages, Continue (Y/N) Yes"));
  EXPECT_EQ(l[head + 3], "GENERAL  1    01-20-91  *ALL*       ROE           Seen by all");
  EXPECT_EQ(l[head + 4], "** End of Global Survey **");
  // The mark is a record number in the notice file, where record 1 is the counter. Five notices
  // before the last post fill records 2 to 6, so the newest is 7, and the mark reaches it although
  // some were not shown.
  EXPECT_EQ(core::ValInt(b.Record("INDEX.LMR", kIndexRecordLength, 1)), 7);
}

TEST(ReaderGlobalSurvey, ThePagePromptsBeforeAtAndAfterTheMark) {
  ReaderBoard b;
  b.state.screenLines() = 6;  // a prompt after every second line
  b.state.expertMode() = 1;   // and no menu to page through before
  for (int i = 1; i <= 6; ++i) {
    b.Post("TEENS", "PAUL SMITH,3", "*ALL*", "Notice " + std::to_string(i), {"t"}, "910124", 1);
  }
  // Notices 1 to 6 lie in records 2 to 7, so a mark of 4 makes notices 4, 5 and 6 new. The pages
  // are 6 and 5, then 4 and 3, then 2 and 1, and the prompt's wording depends on whether new
  // notices are still to come.
  SetSurveyMark(b.files, "", 1, 4);
  b.InBase("TEENS");
  b.Answer({"L", "Y", "Y", "N", "\r"});
  b.RunReader();
  std::string said = b.Said();
  size_t more = said.find("More new Messages, Continue (Y/N) Yes");
  size_t end = said.find("End of new Messages, Continue (Y/N) Yes");
  // Only the third prompt is answered N, so this text cannot match either of the earlier ones.
  size_t cont = said.find("Continue (Y/N) No");
  ASSERT_NE(cont, std::string::npos) << said;

  EXPECT_LT(said.find("Notice 5"), more);
  EXPECT_LT(more, said.find("Notice 4"));
  EXPECT_LT(said.find("Notice 3"), end);
  EXPECT_LT(end, said.find("Notice 2"));
  EXPECT_LT(said.find("Notice 1"), cont);
  EXPECT_THAT(said, HasSubstr("** End of Global Survey **"));
  // The mark moves up to the newest record, 7, even though the caller answered No at the last
  // prompt.
  EXPECT_EQ(core::ValInt(b.Record("INDEX.LMR", kIndexRecordLength, 1)), 7);
}

TEST(ReaderGlobalSurvey, ACounterPastTheFileListsWhatIsThere) {
  ReaderBoard b;
  b.Post("TEENS", "PAUL SMITH,3", "*ALL*", "Only one", {"t"}, "910124", 1);
  // The counter claims far more records than the file holds, so the survey must go by what is
  // really there and list the one notice once.
  platform::RecordFile(b.files, "INDEX.MSG", kNoticeRecordLength).Put(1, NoticeCounterRecord(99999999));
  b.InBase("TEENS");
  b.Answer({"L", "Y", "\r"});
  b.RunReader();
  EXPECT_EQ(b.Count("Only one"), 1);
  EXPECT_THAT(b.Said(), HasSubstr("** End of Global Survey **"));
}

// File order across sections: GENERAL, MENS, TEENS, TWENTIES for a man of level 2.
struct GlobalBoard : ReaderBoard {
  // In GENERAL and TEENS the first message is older than the caller's last call and the second is
  // newer, so reading starts at 2 in both. The message in WOMENS is new as well, but that base
  // must not be offered.
  GlobalBoard() {
    Post("GENERAL", "MARY ROE,2", "*ALL*", "Old news", {"t"}, "910120");
    Post("GENERAL", "MARY ROE,2", "*ALL*", "New news", {"t"}, "910126");
    Post("WOMENS", "MARY ROE,2", "*ALL*", "For women", {"t"}, "910127", 1, "X");
    Post("TEENS", "PAUL SMITH,3", "*ALL*", "Old youth", {"t"}, "910110");
    Post("TEENS", "PAUL SMITH,3", "*ALL*", "New youth", {"t"}, "910127");
  }
};

TEST(ReaderGlobalRead, WalksTheBasesInFileOrderAndReadsWhatIsNew) {
  GlobalBoard b;
  b.Answer({" ", "R", "Y", "P", "P", "N", "N", "N", "N", "Y", "Q", "\r"});
  b.RunReader();
  std::string said = b.Said();
  long general = b.LineOf("Read GENERAL  Base? 2/");
  // A base with no messages is still offered, with 0/0 as its numbers.
  long mens = b.LineOf("Read MENS -m- Base? 0/0 (Y/N/Q)");
  long teens = b.LineOf("Read TEENS  Base? 2/");
  // Once GENERAL is known to be found, the two comparisons below also prove that the MENS and
  // TEENS questions were found, in that order.
  ASSERT_GE(general, 0) << said;
  EXPECT_GT(mens, general);
  EXPECT_GT(teens, mens);
  EXPECT_THAT(said, Not(HasSubstr("Read WOMENS")));
  EXPECT_THAT(said, HasSubstr("*** (A)bort base - (S)kip message - (Q)uit global ***"));
  // 2, then P to 1, P at 1 stays on 1, N to 2, N past the end; then TEENS' new one.
  EXPECT_EQ(b.ShownNumbers(), (std::vector<long>{2, 1, 1, 2, 2})) << said;
  EXPECT_GE(b.LineOf("TEENS Msg #: 2 of 2", teens), 0);
  EXPECT_THAT(said, HasSubstr("( last message )"));
  // Q at the navigation prompt ends the global read in the menu of that base.
  EXPECT_THAT(said, HasSubstr("Quit\n\r\n\r=="));
  EXPECT_EQ(core::MessageGlobalFlag(b.state), 0);
}

TEST(ReaderGlobalRead, QuitEndsTheGlobalReadAbortOnlyTheBase) {
  GlobalBoard quit;
  // The Q typed together with Y waits until the message is being shown, and so interrupts the
  // reading instead of answering a later question.
  quit.Answer({" ", "R", "YQ", "\r"});
  quit.RunReader();
  EXPECT_THAT(quit.Said(), HasSubstr("** Quit Read **"));
  EXPECT_THAT(quit.Said(), Not(HasSubstr("Read MENS")));
  // Quitting leaves the caller in the base that was being read, GENERAL, and not in the next one.
  EXPECT_GE(quit.LineOf("Current Message Base GENERAL Contains 2 Message(s)"), 0) << quit.Said();
  EXPECT_EQ(core::MessageGlobalFlag(quit.state), 0);

  GlobalBoard abort;
  // After the abort the walk goes on, so N is needed for the MENS question and Q ends the read at
  // a later one.
  abort.Answer({" ", "R", "YA", "N", "Q", "\r"});
  abort.RunReader();
  EXPECT_THAT(abort.Said(), HasSubstr("** Abort **"));
  EXPECT_GE(abort.LineOf("Read MENS -m- Base?"), 0) << abort.Said();
}

TEST(ReaderGlobalRead, AReplyComesBackToTheSameBaseAndGoesOn) {
  GlobalBoard b;
  // GENERAL and MENS are declined, TEENS opens at its new message 2, and R asks for a reply to it.
  b.Answer({" ", "R", "N", "N", "Y", "R"});
  EXPECT_EQ(b.RunReader().file, "WENTRY.OVL");
  // "G" brings the caller back into the global read, where a reply during a search leaves "M". The
  // base and message number kept beside it say where to go on.
  EXPECT_EQ(core::NextAction(b.state), "G");
  EXPECT_EQ(core::GlobalBase(b.state), "TEENS");
  EXPECT_EQ(core::CurrentMessage(b.state), 2);

  ReaderBoard back;
  back.state = b.state;
  for (const char* f : {"TEENS.MSG", "TEENS.IDX", "INDEX.MSG", "GENERAL.MSG", "GENERAL.IDX"})
    back.dir.Write(f, b.dir.Read(f));
  // N moves on from message 2, the last in TEENS, so the next question is for TWENTIES and Q ends
  // the read there.
  back.Answer({"N", "Q", "\r"});
  back.RunReader();
  EXPECT_THAT(back.Said(), Not(HasSubstr("Read GENERAL")));
  EXPECT_GE(back.LineOf("Read TWENTIES  Base? 0/0 (Y/N/Q)"), 0) << back.Said();
  // The message answered is not shown a second time on the way back.
  EXPECT_TRUE(back.ShownNumbers().empty());
}

}  // namespace
}  // namespace messages::reader_test
