// Save through the module: the files byte for byte, and a message lost to a drop
// or a failed disk leaves the base whole.
#include "messages/append_message.h"
#include "messages/tests/editor/editor_fixture.h"
#include "core/base/fixed_field.h"
#include "core/session_messages.h"

namespace messages::editor::testing_editor {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// The header the editor writes for JOHN DOE (user 3, code 42) in GENERAL at
// level 0 on 91-01-30 at noon; `tail` is offsets 224 .. 248.
std::string Header(const std::string& to, long number, const std::string& subject,
                   const std::string& tail) {
  // The widths add up to 224 before the tail: 29 for the mark, status and date, 38 and 37 for the
  // names, 5 and 2 for number and level, 8, 10 and 20, then 70 for the subject and 5. The tail's
  // 25 and one closing blank make 250. To is one character wider than From.
  std::string h = kEnd + "*ACTIVE*" + "910130 at 12:00:00" + "  " + Pad(to, 38) +
                  Pad("JOHN DOE,3", 37) + Pad(core::Signed(number), 5) + " 0" +
                  Pad("GENERAL", 8) + Pad(" 42", 10) + Pad("", 20) + Pad(subject, 70) +
                  Pad(" 2", 5) + Pad(tail, 25) + " ";
  // A wrong width shows up here as a size, before it turns into a long mismatch of whole records.
  EXPECT_EQ(h.size(), 250u);
  return h;
}

// The header comes in by value, so the caller's copy stays as the board's own version; the network
// copy differs in the origin tag alone.
std::string NetHeader(std::string header, const std::string& tag) {
  core::OverlayField(header, MessageHeader::kOriginTagField, tag);
  return header;
}

TEST(Save, FirstMessageOfANewBaseByteForByte) {
  EditorBoard b;
  EXPECT_EQ(b.Write(ToAllKeys("Hi", {"Hello there"})).file, "WMSGS.OVL");
  EXPECT_THAT(b.Said(), Contains("Message saved."));
  const std::string header = Header("*ALL*", 1, "Hi", "");
  // A new base has four records: count and level, header, text, and an INACTIVE record that closes
  // the file.
  EXPECT_EQ(b.dir.Read("MSGS/GENERAL.MSG"), Pad(" 1 <- Msg/lev -> 0", 250) + header +
                                               Pad("Hello there " + kEnd, 250) +
                                               Pad(kEnd + "INACTIVE", 250));
  // The first entry is the record of message 1's header, the second the record where the next
  // message will start, here the INACTIVE one.
  EXPECT_EQ(b.dir.Read("MSGS/GENERAL.IDX"), Pad("2", 8) + Pad("4", 8));
  // The network file has neither the count record nor the closing one, so message 1 starts at its
  // first record.
  EXPECT_EQ(b.dir.Read("NET/GENERAL.NET"),
            NetHeader(header, "+GLW LAMPLIT+") + Pad("Hello there " + kEnd, 250));
  // The widths 5, 1, 1, 8, 5, 6, 15, 15, 1 and 23 add up to the 80 of a notice record.
  const std::string notice = Pad("0", 5) + "S" + "0" + Pad("GENERAL", 8) + Pad("1", 5) +
                             "910130" + Pad("*ALL*", 15) + Pad("DOE", 15) + "A" + Pad("Hi", 23);
  EXPECT_EQ(b.dir.Read("MSGS/INDEX.MSG"), Pad("2", 80) + notice);
  std::string netNotice = notice;
  // Offset 15 is 5 + 1 + 1 + 8, the start of the five-character message number, which the network
  // notice replaces with a tag.
  netNotice.replace(15, 5, "+GLW+");
  EXPECT_EQ(b.dir.Read("NET/INDEX.NET"), netNotice);
  // A message to everyone raises nobody's counter, the sysop's and the sender's included.
  for (long n : {1, 2, 3})
    EXPECT_EQ(b.User(n).Text(core::UserRecord::kNewMessageCount), "00");
}

TEST(Save, AReplyToOnePersonMarksItSentAndCountsIt) {
  EditorBoard b;
  // The reply needs a message 1 to refer to, and this makes the reply number 2.
  b.Write(ToAllKeys("Hi", {"Hello there"}));  // message 1
  b.line.ClearTranscript();
  core::NextAction(b.state) = "R";
  core::ReplyAddressee(b.state) = "MARY JONES,2";
  core::CurrentMessage(b.state) = 1;
  b.Write("Hi\rNAgain\r\rS");
  // In the tail the sent mark takes the first 10 characters and the reply reference the next 10,
  // so the last "1" stands at offset 20.
  const std::string header = Header("MARY JONES,2", 2, "# 1 Hi", "[sent]    # 1       1");
  // Record 4 was the INACTIVE record after message 1; the new header takes its place.
  EXPECT_EQ(b.Msg(4), header);
  EXPECT_EQ(b.Msg(1), Pad(" 2 <- Msg/lev -> 0", 250));
  EXPECT_EQ(b.dir.Read("MSGS/GENERAL.IDX"), Pad("2", 8) + Pad("4", 8) + Pad("6", 8));
  // Without a count record, the second message's header is record 3 of the network file.
  EXPECT_EQ(b.Record("NET/GENERAL.NET", 250, 3), NetHeader(header, "+GLWr LAMPLIT+"));
  // The first record of the notice file gives the number of its last record: 2 after one notice, 3
  // after two.
  EXPECT_EQ(b.Record("MSGS/INDEX.MSG", 80, 1), Pad("3", 80));
  EXPECT_EQ(NewMessageNotice(b.Record("MSGS/INDEX.MSG", 80, 3)).toLastName(), Pad("JONES", 15));
  EXPECT_EQ(b.User(2).Text(core::UserRecord::kNewMessageCount), "1 ");
}

TEST(Save, PrivateMailHasNoNoticeAndRaisesTheOneDigitCounter) {
  EditorBoard b;
  core::EditorMode(b.state) = "P";
  EXPECT_EQ(b.Write("MARY JONES\rHi\rNHello there\r\rS").file, "WPRIV.OVL");
  std::string header = Header("MARY JONES,2", 1, "Hi", "[sent]              1");
  // Header() writes GENERAL as the stem, but private mail is stored under MAIL.
  core::SetFieldText(header, MessageHeader::kStemField, "MAIL");
  EXPECT_EQ(b.Msg(2, "MAIL"), header);
  EXPECT_EQ(b.dir.Read("NET/MAIL.NET"),
            NetHeader(header, "+GLW LAMPLIT+") + Pad("Hello there " + kEnd, 250));
  EXPECT_FALSE(b.Exists("MSGS/INDEX.MSG"));
  EXPECT_FALSE(b.Exists("NET/INDEX.NET"));
  EXPECT_FALSE(b.Exists("MSGS/GENERAL.MSG"));
  const core::UserRecord mary = b.User(2);
  // This counter is a single character, so it reads "1" where the public one would read "1 ". The
  // public one stays untouched.
  EXPECT_EQ(mary.Text(core::UserRecord::kPrivateMailCount), "1");
  EXPECT_EQ(mary.Text(core::UserRecord::kNewMessageCount), "00");
}

TEST(Save, ACallerWhoDropsWhileWritingLosesOnlyTheUnsavedMessage) {
  // The keys run out once in the middle of the text and once after L in the edit menu, and the
  // fixture hangs up at that point. The addressee is MARY, so a counter raised too early would
  // show in USER.DAT.
  for (const char* keys : {"MARY JONES\rHi\rNhalf a message\r", "MARY JONES\rHi\rNline\r\rL"}) {
    EditorBoard b;
    b.Write(ToAllKeys("Hi", {"Hello there"}));
    // The snapshots are taken after a complete first message, so they compare against a base with
    // contents and not against missing files.
    const std::string msg = b.dir.Read("MSGS/GENERAL.MSG"), idx = b.dir.Read("MSGS/GENERAL.IDX"),
                      notices = b.dir.Read("MSGS/INDEX.MSG"), users = b.dir.Read("USER.DAT");
    EXPECT_EQ(b.Write(keys).file, "WBYE.OVL") << keys;
    EXPECT_EQ(b.dir.Read("MSGS/GENERAL.MSG"), msg);
    EXPECT_EQ(b.dir.Read("MSGS/GENERAL.IDX"), idx);
    EXPECT_EQ(b.dir.Read("MSGS/INDEX.MSG"), notices);
    EXPECT_EQ(b.dir.Read("USER.DAT"), users);
  }
}

TEST(Save, ADiskFailureKeepsTheMessageAndTheHalfWrittenBaseRepairs) {
  EditorBoard b;
  b.Write(ToAllKeys("First", {"one"}));
  // The network copy cannot be written: the save stops after its first .MSG records.
  std::filesystem::remove(b.dir.path() / "NET" / "GENERAL.NET");
  // A directory under the file's name makes opening it for writing fail whatever rights the tests
  // run with. The file must be removed first, as the directory cannot be created over it.
  std::filesystem::create_directories(b.dir.path() / "NET" / "GENERAL.NET");
  b.line.ClearTranscript();
  // The caller is told, keeps the message in the menu, and here gives it up.
  b.line.TypeAfter(1, "A");  // after the listing
  // The S inside ToAllKeys fails to save and leads back to the menu, so the L that follows can
  // prove that the text is still held.
  EXPECT_EQ(b.Write(ToAllKeys("Second", {"two"}) + "L").file, "WMSGS.OVL");
  EXPECT_THAT(b.Said(), Contains("The message could not be saved: the board's disk failed."));
  EXPECT_THAT(b.Said(), Contains("1) two ^"));
  EXPECT_THAT(b.Said(), Not(Contains("Message saved.")));
  ASSERT_EQ(b.ErrorLog().size(), 1u);

  // With the obstacle gone, the next save meets a base that still carries the records of the
  // broken one.
  std::filesystem::remove_all(b.dir.path() / "NET" / "GENERAL.NET");
  b.line.ClearTranscript();
  b.Write(ToAllKeys("Third", {"three"}));
  EXPECT_THAT(b.Said(), Contains("Message saved."));
  auto base = OpenBase(b.files, "MSGS\\", "GENERAL", 0, RepairVariant::kReader);
  // Third has taken number 2, so nothing of Second counts as a message. The assertion stops the
  // test before the reads below ask for a message that is not there.
  ASSERT_EQ(base->count(), 2);
  EXPECT_EQ(MessageHeader(base->ReadHeader(1)).subject(), Pad("First", 70));
  EXPECT_EQ(MessageHeader(base->ReadHeader(2)).subject(), Pad("Third", 70));
  EXPECT_THAT(base->ReadText(1), testing::ElementsAre("one "));
  EXPECT_THAT(base->ReadText(2), testing::ElementsAre("three "));
}

}  // namespace
}  // namespace messages::editor::testing_editor
