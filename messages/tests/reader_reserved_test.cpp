// The reserved stems at the base prompt: the private mail is not a base to read in.
#include "messages/tests/reader_fixture.h"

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

}  // namespace
}  // namespace messages::reader_test
