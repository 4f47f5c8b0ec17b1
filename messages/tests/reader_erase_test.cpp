// Erasing and restoring: who may, and that only the status bytes change.
#include "messages/tests/reader_fixture.h"

namespace messages::reader_test {
namespace {

using testing::HasSubstr;

// The stored header opens with one line-end byte and eight status bytes, so everything else starts
// at byte 9. Erasing must turn bytes 1 to 8 into INACTIVE and leave the rest alone, and the later
// restore must give back exactly the header kept in before.
TEST(ReaderErase, EraseAndRestoreChangeOnlyTheStatus) {
  ReaderBoard b;
  b.PostMany("GENERAL", 1);
  b.Post("GENERAL", "MARY ROE,2", "JOHN DOE,1", "To John");
  b.InBase("GENERAL");
  std::string before = b.Header("GENERAL", 2);
  // Message 2 is erased by its number; 3 is past the two posted messages and brings the None that
  // high answer.
  b.Answer({"K", "2\r", "3\r", "\r", "\r"});
  b.RunReader();
  std::string erased = b.Header("GENERAL", 2);
  EXPECT_EQ(erased.substr(0, 9), kEnd + "INACTIVE");
  EXPECT_EQ(erased.substr(9), before.substr(9));
  EXPECT_THAT(b.Said(), HasSubstr("Message " + kEnd + "INACTIVE"));
  EXPECT_THAT(b.Said(), HasSubstr("None that high, JOHN"));

  // The first run's texts must go, or the checks below would find them again. The N leaves message
  // 2 erased, which is why the same question comes a second time for the Y.
  b.line.ClearTranscript();
  b.Answer({"K", "2\r", "N", "2\r", "Y", "\r", "\r"});
  b.RunReader();
  EXPECT_EQ(b.Count("Already Erased - Unerase? "), 2);
  EXPECT_EQ(b.Header("GENERAL", 2), before);
  EXPECT_THAT(b.Said(), HasSubstr("Message " + kEnd + "*ACTIVE*"));
}

// Who may erase message 1 of TEENS (co-sysop MARY ROE) or of GENERAL (none), a
// message from PAUL SMITH to everyone.
struct WhoCase {
  const char* name;
  const char* first;
  const char* last;
  int level;
  const char* base;
  bool may;
};

// Sender and addressee are known by the whole name in the field (up to its
// ",number"); a caller without a user record (named " ") is nobody's.
TEST(ReaderErase, NamesCountWholeAndACallerWithoutARecordErasesNothing) {
  struct Case {
    const char* name;
    const char* first;
    const char* last;
    int32_t record;
    const char* from;
    const char* to;
    bool may;
  };
  const Case cases[] = {
      {"a caller without a user record", "", "", 0, "PAUL SMITH,3", "*ALL*", false},
      {"a name inside a longer sender's", "ANN", "LEE", 4, "ANN LEEDS,5", "*ALL*", false},
      {"a name inside a longer addressee's", "ANN", "LEE", 4, "PAUL SMITH,3", "ANN LEEDS,5", false},
      {"the sender by the whole name", "ANN", "LEE", 4, "ANN LEE,4", "*ALL*", true},
      {"the addressee not found by the editor", "ANN", "LEE", 4, "PAUL SMITH,3", "ANN LEE,0 (?)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderBoard b;
    b.AsCaller(c.first, c.last, c.record);
    b.Post("GENERAL", c.from, c.to, "Hello");
    // For record 0 the helper puts the base name in front, so that the K reaches the message menu
    // in that case too.
    b.AnswerInGeneral({"K", "1\r", "\r", "\r"});
    b.RunReader();
    EXPECT_EQ(b.Header("GENERAL", 1)[1] == 'I', c.may) << b.Said();
    EXPECT_EQ(b.Said().find("Not your message") == std::string::npos, c.may);
  }
}

TEST(ReaderErase, TheSysopTheCoSysopInHisBaseAndTheWritersMay) {
  const WhoCase cases[] = {
      {"co-sysop in her base", "MARY", "ROE", 2, "TEENS", true},
      {"co-sysop elsewhere", "MARY", "ROE", 2, "GENERAL", false},
      {"level 8", "JOHN", "DOE", 8, "GENERAL", false},
      {"level 9", "JOHN", "DOE", 9, "GENERAL", true},
      {"the sender", "PAUL", "SMITH", 2, "GENERAL", true},
  };
  for (const WhoCase& c : cases) {
    ReaderBoard b;
    // The user record number stays as the fixture has it; the cases turn on the name, the level
    // and the base with its co-sysop.
    b.state.firstName() = c.first;
    b.state.lastName() = c.last;
    b.state.accessLevel() = int16_t(c.level);
    b.Post(c.base, "PAUL SMITH,3", "*ALL*", "Hello");
    b.InBase(c.base, std::string(c.base) == "TEENS" ? "MARY ROE" : "");
    b.Answer({"K", "1\r", "\r", "\r"});
    b.RunReader();
    EXPECT_EQ(b.Header(c.base, 1)[1] == 'I', c.may) << c.name;
    EXPECT_EQ(b.Said().find("Not your message") == std::string::npos, c.may) << c.name;
  }
}

}  // namespace
}  // namespace messages::reader_test
