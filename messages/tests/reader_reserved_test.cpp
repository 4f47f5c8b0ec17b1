// The reserved stems at the base prompt, and bases the caller could not choose there
// that reach the module through the session: none of them is opened.
#include "messages/tests/reader_fixture.h"
#include "core/session_messages.h"

namespace messages::reader_test {
namespace {

using testing::HasSubstr;

TEST(ReaderCatalogue, ReservedNamesCannotBeEnteredByName) {
  for (const char* name : {"MAIL\r", "mail\r", "INDEX\r"}) {
    ReaderBoard b;
    b.state.previousCallDate().clear();
    b.Answer({name, "\r"});
    b.RunReader();
    EXPECT_THAT(b.Said(), HasSubstr("Non-existant message base!")) << name;
    EXPECT_THAT(b.Said(), testing::Not(HasSubstr("Contains"))) << name;
    EXPECT_NE(b.state.messageBaseName(), "MAIL");
  }
}

// The session's base comes from other modules too (the editor's witness and mail
// modes, the private mail module): at entry the module opens it only when the
// caller could have chosen it at the base prompt.
TEST(ReaderCatalogue, ABaseTheCallerCouldNotChooseIsNotOpenedAtEntry) {
  struct Case {
    const char* base;
    const char* path;
  };
  const Case cases[] = {
      {"WITNESS", ""},          // in no catalogue
      {"MAIL", ""},             // the private mail
      {"INDEX", ""},            // the notices
      {"HIGH", ""},             // above the caller's level
      {"WOMENS", ""},           // a base the caller's restriction excludes
      {"CIRCLE", "SISTERS\\"},  // behind a directory closed to the caller
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    ReaderBoard b;
    b.dir.Write("MESSAGES.DEF", std::string(kCatalogue) + "SISTERS,D,0,X,,Sisters\r\n*\r\nSISTERS\r\n"
                                                          "CIRCLE,M,0,A,,Sisters' circle\r\n");
    if (std::string(c.base) != "INDEX") b.PostMany(c.base, 2);
    std::string msgBefore = b.dir.Read(std::string(c.base) + ".MSG");
    b.InBase(c.base);
    core::DirectoryPath(b.state) = c.path;
    core::NextAction(b.state) = "R";  // as a reply coming back would have it
    b.state.previousCallDate().clear();
    b.Answer({"\r"});
    EXPECT_EQ(b.RunReader().file, "WMENU.OVL");
    EXPECT_THAT(b.Said(), HasSubstr("Path=\\"));
    EXPECT_THAT(b.Said(), testing::Not(HasSubstr("Contains"))) << b.Said();
    EXPECT_THAT(b.Said(), testing::Not(HasSubstr("Read message")));
    EXPECT_EQ(b.state.messageBaseName(), "");
    EXPECT_EQ(b.dir.Read(std::string(c.base) + ".MSG"), msgBefore);
  }
}

// A base in a directory, with its path, is opened as ever (the global read's way
// back after a reply is walked in the global read's own tests).
TEST(ReaderCatalogue, ABaseInADirectoryIsOpenedAtEntry) {
  ReaderBoard b;
  b.PostMany("TEENS", 1);
  b.InBase("TEENS");
  b.state.previousCallDate().clear();
  b.Answer({"\r"});
  b.RunReader();
  EXPECT_THAT(b.Said(), HasSubstr("Current Message Base YOUTH\\TEENS Contains 1 Message(s)"));
  EXPECT_EQ(b.state.messageBaseName(), "TEENS");
}

}  // namespace
}  // namespace messages::reader_test
