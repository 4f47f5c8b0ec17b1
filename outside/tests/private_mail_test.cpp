// Dialogue tests of reading private mail in WPRIV: a MAIL base written through the
// message library, a caller who sees only the mail addressed to them, the received
// mark and the waiting-mail counter, the reply through the editor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "core/base/numbers.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "core/user_record.h"
#include "messages/append_message.h"
#include "messages/editor.h"
#include "messages/message_base.h"
#include "outside/modules.h"
#include "tests/support/dialogue.h"

namespace {

using messages::MessageHeader;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing_support::Dialogue;

std::string Pad(std::string text, size_t n) {
  text.resize(n, ' ');
  return text;
}

// Users 1 JOHN SYSOP, 2 MARY JONES, 3 JOHN DOE (the caller); mail in MSGS\MAIL.
struct MailBoard : Dialogue {
  MailBoard() {
    std::filesystem::create_directories(dir.path() / "MSGS");
    std::filesystem::create_directories(dir.path() / "NET");
    core::SessionState& s = state;
    core::SysopFirstName(s) = "JOHN";
    core::SysopLastName(s) = "SYSOP";
    core::MessageDirectory(s) = "MSGS\\";
    core::NetMailDirectory(s) = "NET\\";
    s.userRecordNumber() = 3;
    s.expertMode() = 1;
    AddUser(1, "JOHN", "SYSOP");
    AddUser(2, "MARY", "JONES");
    AddUser(3, "JOHN", "DOE");
    for (const char* f : {"WMENU.OVL", "WENTRY.OVL", "WPRIV.OVL"}) InstallModule(f);
  }

  void AddUser(long n, const std::string& first, const std::string& last) {
    core::UserRecord r;
    r.Set(core::UserRecord::kFirstName, first);
    r.Set(core::UserRecord::kLastName, last);
    r.Set(core::UserRecord::kNewMessageCount, "00");
    r.Set(core::UserRecord::kPrivateMailCount, "0");
    core::UserFile(files).Write(n, r);
  }
  // Keys the caller types one group at a time, each at a prompt of its own (keys
  // typed ahead while a message is shown are taken by the abort check).
  void Keys(std::initializer_list<const char*> groups) {
    double at = 0;
    for (const char* keys : groups) line.TypeAfter(at++, keys);
  }
  long Waiting(long user) { return core::UserFile(files).Read(user).privateMailCount(); }

  // A private mail as the editor saves it; returns its number.
  long Mail(const std::string& to, long toNumber, const std::string& from, const std::string& text) {
    messages::NewMessage msg;
    msg.privateMail = true;
    msg.stamp = "910131 at 10:00:00";
    msg.to = to;
    msg.from = from;
    msg.subject = "About " + text;
    msg.addresseeNumber = toNumber;
    msg.noticeDate = "910131";
    msg.lines = {text + " " + messages::kSoftLineEnd};
    return messages::AppendMessage(files, {"MSGS\\", "NET\\"}, "MAIL", 0, msg);
  }
  void Erase(long n) {
    auto base = messages::OpenBase(files, "MSGS\\", "MAIL", 0, messages::RepairVariant::kEditor);
    long record = 0;
    MessageHeader h = *base->WholeHeader(n, &record);
    h.setStatus(false);
    base->WriteHeader(record, h);
    base->Flush();
  }
  MessageHeader Header(long n) {
    auto base = messages::OpenBase(files, "MSGS\\", "MAIL", 0, messages::RepairVariant::kEditor);
    std::optional<MessageHeader> h = base->WholeHeader(n);
    if (!h) throw std::runtime_error("no message " + std::to_string(n) + " in MAIL");
    return *h;
  }
};

TEST(ReadPrivateMail, ShowsTheCallersOwnMailOnlyAndMarksItReceived) {
  MailBoard b;
  b.clock.SetDate({1991, 2, 1});
  b.Mail("JOHN DOE,3", 3, "MARY JONES,2", "first for john");
  b.Mail("MARY JONES,2", 2, "JOHN SYSOP,1", "secret for mary");
  b.Mail("JOHN DOE,3", 3, "MARY JONES,2", "erased for john");
  b.Mail("JOHN DOE,1", 1, "MARY JONES,2", "same name other record");
  b.Mail("JOHN DOE,0 (?)", 0, "MARY JONES,2", "by name for john");
  b.Erase(3);
  ASSERT_EQ(b.Waiting(3), 2);
  b.Keys({"r", "n", "n", "\r"});
  EXPECT_EQ(b.Run(outside::PrivateMail).file, "WMENU.OVL");

  std::string t = b.line.transcript();
  EXPECT_THAT(t, HasSubstr("first for john"));
  EXPECT_THAT(t, HasSubstr("by name for john"));
  for (const char* hidden : {"secret for mary", "erased for john", "same name other record"})
    EXPECT_THAT(t, Not(HasSubstr(hidden))) << hidden;
  EXPECT_THAT(b.line.Lines(), Contains("  #1  from MARY JONES,2  About first for john  (new)"));
  EXPECT_THAT(b.line.Lines(), Contains("( last message )"));
  // The date as the message reader shows it, not as the header stores it.
  EXPECT_THAT(b.line.Lines(), Contains("Sent: 01-31-91 at 10:00:00  (new)"));

  MessageHeader first = b.Header(1);
  EXPECT_EQ(first.received(), Pad("02-01-91", 10));
  EXPECT_EQ(first.timesRead(), 2);  // 1 from the save
  EXPECT_EQ(b.Header(5).received(), Pad("02-01-91", 10));
  // The mail of others is neither counted nor marked.
  EXPECT_EQ(b.Header(2).timesRead(), 1);
  EXPECT_EQ(b.Header(2).received().substr(0, 6), "[sent]");
  EXPECT_EQ(b.Header(4).timesRead(), 1);
  // Message 1 was counted in John's record; message 5 (addressee not found) was not.
  EXPECT_EQ(b.Waiting(3), 1);
  EXPECT_EQ(b.Waiting(1), 1);

  // Read again: counted again, received once, the counter stays.
  MailBoard again;
  again.clock.SetDate({1991, 2, 3});
  std::filesystem::copy(b.dir.path() / "MSGS", again.dir.path() / "MSGS",
                        std::filesystem::copy_options::overwrite_existing |
                            std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(b.dir.path() / "USER.DAT", again.dir.path() / "USER.DAT",
                             std::filesystem::copy_options::overwrite_existing);
  again.Keys({"r", "q", "\r"});
  again.Run(outside::PrivateMail);
  EXPECT_THAT(again.line.Lines(), Contains("  #1  from MARY JONES,2  About first for john"));
  EXPECT_EQ(again.Header(1).timesRead(), 3);
  EXPECT_EQ(again.Header(1).received(), Pad("02-01-91", 10));
  EXPECT_EQ(again.Waiting(3), 1);
}

TEST(ReadPrivateMail, CallersWithNothingToRead) {
  struct Case {
    const char* what;
    long user;
    bool mailForMary;
    const char* said;
  } cases[] = {
      {"unregistered", 0, true, "Private mail is for registered callers only."},
      {"no MAIL base yet", 3, false, "There is no private mail for you."},
      {"only mail for others", 3, true, "There is no private mail for you."},
  };
  for (const Case& c : cases) {
    MailBoard b;
    if (c.mailForMary) b.Mail("MARY JONES,2", 2, "JOHN SYSOP,1", "secret for mary");
    b.state.userRecordNumber() = c.user;
    b.line.Type("r\r");
    EXPECT_EQ(b.Run(outside::PrivateMail).file, "WMENU.OVL") << c.what;
    EXPECT_THAT(b.line.Lines(), Contains(c.said)) << c.what;
    EXPECT_THAT(b.line.transcript(), Not(HasSubstr("secret"))) << c.what;
    // Nothing was made or counted for the look.
    EXPECT_EQ(std::filesystem::exists(b.dir.path() / "MSGS" / "MAIL.MSG"), c.mailForMary) << c.what;
    if (c.mailForMary) {
      EXPECT_EQ(b.Header(1).timesRead(), 1) << c.what;
    }
  }
}

TEST(ReadPrivateMail, AStopsTheTextAndEndsTheReading) {
  MailBoard b;
  b.Mail("JOHN DOE,3", 3, "MARY JONES,2", "first for john");
  b.Mail("JOHN DOE,3", 3, "MARY JONES,2", "second for john");
  b.line.Type("rA\r");
  EXPECT_EQ(b.Run(outside::PrivateMail).file, "WMENU.OVL");
  EXPECT_THAT(b.line.Lines(), Contains("** Abort **"));
  EXPECT_THAT(b.line.Lines(), Not(Contains("first for john")));
  EXPECT_THAT(b.line.transcript(), Not(HasSubstr("Private message #2")));
}

TEST(ReadPrivateMail, OnlyTheSysopReadsEveryonesMail) {
  {
    MailBoard b;
    b.Mail("MARY JONES,2", 2, "JOHN DOE,3", "secret for mary");
    b.line.Type("s\r");
    b.Run(outside::PrivateMail);
    EXPECT_THAT(b.line.Lines(), Contains("Please choose one of the letters of the menu."));
    EXPECT_THAT(b.line.transcript(), Not(HasSubstr("secret")));
  }
  {
    MailBoard b;
    b.Mail("MARY JONES,2", 2, "JOHN DOE,3", "secret for mary");
    b.state.userRecordNumber() = 1;
    b.state.firstName() = "JOHN";
    b.state.lastName() = "SYSOP";
    b.state.accessLevel() = 9;
    b.Keys({"s", "q", "\r"});
    b.Run(outside::PrivateMail);
    EXPECT_THAT(b.line.transcript(), HasSubstr("secret for mary"));
    EXPECT_THAT(b.line.Lines(), Contains("All private mail:"));
    EXPECT_THAT(b.line.transcript(), Not(HasSubstr("Private mail for you")));
    // The sysop's look is no reading by Mary.
    EXPECT_EQ(b.Header(1).received().substr(0, 6), "[sent]");
    EXPECT_EQ(b.Waiting(2), 1);
  }
}

TEST(ReadPrivateMail, ReplyGoesToTheSenderThroughTheEditorInPrivateMode) {
  MailBoard b;
  b.Mail("JOHN DOE,3", 3, "MARY JONES,2", "first for john");
  b.state.messageBaseName() = "GENERAL";
  b.Keys({"r", "r"});
  EXPECT_EQ(b.Run(outside::PrivateMail).file, "WENTRY.OVL");
  EXPECT_EQ(core::EditorMode(b.state), "P");
  EXPECT_EQ(core::NextAction(b.state), "R");
  EXPECT_EQ(core::ReplyAddressee(b.state), "MARY JONES,2");
  EXPECT_EQ(core::CurrentMessage(b.state), 1);
  EXPECT_EQ(b.state.messageBaseName(), "MAIL");

  // The editor takes the reply as it is handed over and saves it to Mary.
  b.line.Type("Thanks\rN" "Got it\r\rS");
  EXPECT_EQ(b.Run(messages::editor::EnterMessage).file, "WPRIV.OVL");
  MessageHeader reply = b.Header(2);
  EXPECT_EQ(reply.to(), Pad("MARY JONES,2", 38));
  EXPECT_EQ(reply.from(), Pad("JOHN DOE,3", 37));
  EXPECT_EQ(reply.subject(), Pad("# 1 Thanks", 70));
  EXPECT_EQ(b.Waiting(2), 1);
  EXPECT_FALSE(std::filesystem::exists(b.dir.path() / "MSGS" / "INDEX.MSG"));
}

}  // namespace
