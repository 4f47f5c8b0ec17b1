/*
 * Pins down how a message base lies on disk, by saving through AppendMessage and then comparing
 * raw records or reading back through OpenBase. Record 1 holds the message count; each message
 * follows as a header record and its text records, and an INACTIVE record closes the file. The
 * index starts with 2, the first header's record, and every save adds the record where the next
 * message will begin. Saves also feed the notice list INDEX.MSG, the copies under NET and the
 * addressee's counters in USER.DAT, so one call is checked in several files. Tests that touch the
 * disk start from a BaseDir of their own.
 */
#include "messages/message_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/user_record.h"
#include "messages/append_message.h"
#include "messages/notices.h"
#include "messages/tests/base_fixture.h"

namespace messages {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using namespace testing_base;

TEST(OpenBase, NewBaseGetsIndexTwoAndTheNewHeader) {
  BaseDir b;
  int notices = 0;
  CheckReport report;
  auto base = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader,
                       [&] { ++notices; }, &report);
  EXPECT_TRUE(report.newBase);
  // The callback runs when the base is made. It is still at 1 after the second opening, which
  // found nothing to do.
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(base->count(), 0);
  EXPECT_EQ(b.dir.Read("GENERAL.IDX"), Pad("2", 8));
  // A base without messages has its own wording in record 1; the first save replaces it with the
  // "<- Msg/lev ->" form.
  EXPECT_EQ(b.dir.Read("GENERAL.MSG"), Pad("0 < m&a >  5", 250));
  // Opening again finds it consistent and writes nothing.
  report = {};
  base = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader, [&] { ++notices; },
                  &report);
  EXPECT_FALSE(report.repaired);
  EXPECT_EQ(notices, 1);
}

TEST(AppendMessage, FirstPublicMessageByteForByte) {
  BaseDir b;
  OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader);
  long n = AppendMessage(b.files, b.dirs, "GENERAL", 5,
                         PublicMessage("Greetings", {"Hello there " + kEnd}));
  EXPECT_EQ(n, 1);

  EXPECT_EQ(b.Msg("GENERAL", 1), Pad(" 1 <- Msg/lev -> 5", 250));
  // The fields must add up to 250 bytes, kEnd being one of them. The " 2" after the subject is the
  // message's length in records, its header included. The last 25 bytes, blank in a public
  // message, hold the received date, the reply reference and the times read.
  std::string header = kEnd + "*ACTIVE*" + "910130 at 12:00:00" + "  " + Pad("*ALL*", 38) +
                       Pad("JOHN DOE,3", 37) + Pad(" 1", 5) + " 5" + Pad("GENERAL", 8) +
                       Pad(" 42", 10) + Pad("", 20) + Pad("Greetings", 70) + Pad(" 2", 5) +
                       Pad("", 25) + " ";
  ASSERT_EQ(header.size(), 250u);
  EXPECT_EQ(b.Msg("GENERAL", 2), header);
  EXPECT_EQ(b.Msg("GENERAL", 3), Pad("Hello there " + kEnd, 250));
  EXPECT_EQ(b.Msg("GENERAL", 4), Pad(kEnd + "INACTIVE", 250));
  EXPECT_EQ(b.dir.Read("GENERAL.MSG").size(), 4 * 250u);
  // The message fills records 2 and 3, so the next one starts at 4, where the INACTIVE record
  // stands now.
  EXPECT_EQ(b.dir.Read("GENERAL.IDX"), Pad("2", 8) + Pad("4", 8));

  std::string notice = Pad("0", 5) + "S" + "5" + Pad("GENERAL", 8) + Pad("1", 5) + "910131" +
                       Pad("*ALL*", 15) + Pad("DOE", 15) + "A" + Pad("Greetings", 23);
  ASSERT_EQ(notice.size(), 80u);
  // Record 1 of the notice list holds the number of the last notice record, not the number of
  // notices: one notice gives 2.
  EXPECT_EQ(b.Record("INDEX.MSG", 80, 1), Pad("2", 80));
  EXPECT_EQ(b.Record("INDEX.MSG", 80, 2), notice);
  // The network copy of a notice has no counter record, and its five bytes from offset 15, the
  // message number, give way to the "+GLW+" tag.
  EXPECT_EQ(b.dir.Read("NET/INDEX.NET"), notice.substr(0, 15) + "+GLW+" + notice.substr(20));

  std::string netHeader = header;
  // Offset 129 is the start of the 20 blank bytes before the subject. The tag takes 15 of them, so
  // no other field moves.
  netHeader.replace(129, 15, "+GLW LAMPLIGHT+");
  // Only the header and the text are copied, without record 1 and the INACTIVE record: 2 * 250
  // bytes for this message.
  EXPECT_EQ(b.dir.Read("NET/GENERAL.NET"), netHeader + Pad("Hello there " + kEnd, 250));

  // The next save continues both copies and the notice list.
  AppendMessage(b.files, b.dirs, "GENERAL", 5, PublicMessage("Again", {"x " + kEnd}));
  EXPECT_EQ(b.Record("INDEX.MSG", 80, 1), Pad("3", 80));
  EXPECT_EQ(b.Record("INDEX.MSG", 80, 3).substr(7, 13), "GENERAL 2    ");
  EXPECT_EQ(b.dir.Read("NET/GENERAL.NET").size(), 4 * 250u);
  EXPECT_EQ(b.dir.Read("NET/INDEX.NET").size(), 2 * 80u);
  EXPECT_EQ(b.Msg("GENERAL", 1), Pad(" 2 <- Msg/lev -> 5", 250));
  // The second message starts at record 4 and takes two records, so the third index entry is 4 + 2
  // = 6.
  EXPECT_EQ(b.Idx("GENERAL", 3), Pad("6", 8));
}

TEST(AppendMessage, MessageWithoutTextIsItsHeaderAlone) {
  BaseDir b;
  // AppendMessage makes the base itself when none exists; nothing was opened before it here.
  AppendMessage(b.files, b.dirs, "GENERAL", 0, PublicMessage("Empty", {}));
  auto base = OpenBase(b.files, "", "GENERAL", 0, RepairVariant::kReader);
  ASSERT_EQ(base->count(), 1);
  EXPECT_EQ(base->ReadHeader(1).recordCount(), 1);
  EXPECT_EQ(b.Msg("GENERAL", 3), Pad(kEnd + "INACTIVE", 250));
  EXPECT_THAT(base->ReadText(1), IsEmpty());
  // The header in record 2 is the whole message, so the end is record 3. A text record written for
  // empty text would push it to 4.
  EXPECT_EQ(base->EndRecord(), 3);
}

TEST(AppendMessage, PrivateReplyCarriesSentReferenceAndRaisesTheCounter) {
  BaseDir b;
  core::UserRecord mary;
  mary.Set(core::UserRecord::kNewMessageCount, "9 ");
  mary.Set(core::UserRecord::kPrivateMailCount, "9");
  // Each user record has 230 bytes, which makes Mary record 2. Her private mail counter is the
  // single byte at offset 184 and the new message counter the two bytes after it, so both can be
  // read below as one string of three.
  b.dir.Write("USER.DAT", core::UserRecord().bytes() + mary.bytes());

  AppendMessage(b.files, b.dirs, "GENERAL", 5, PrivateMessage("Re: hi", {"ok " + kEnd}, 17));
  auto base = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader);
  MessageHeader h = base->ReadHeader(1);
  EXPECT_EQ(h.to(), Pad("MARY ROE,2", 38));
  EXPECT_EQ(h.subject(), Pad("# 17 Re: hi", 70));
  // The tail of the header is 10 bytes for the received date, 10 for the reply reference, 5 for
  // the times read and a closing blank. A private message starts as "[sent]" with a count of 1,
  // where a public one has blanks.
  EXPECT_EQ(h.bytes().substr(224, 26), Pad("[sent]", 10) + Pad("# 17", 10) + Pad("1", 5) + " ");
  // A reply has an r after the network tag, which makes the tag 16 bytes long instead of 15.
  EXPECT_EQ(b.dir.Read("NET/GENERAL.NET").substr(129, 16), "+GLWr LAMPLIGHT+");
  // A public-mode save raises the two-character counter.
  EXPECT_EQ(b.Record("USER.DAT", 230, 2).substr(184, 3), "910");

  NewMessage privateMail = PrivateMessage("mail", {"a " + kEnd});
  privateMail.privateMail = true;
  AppendMessage(b.files, b.dirs, "MAIL", 0, privateMail);
  // One character: 9 becomes "1"; and no notice for private mail.
  EXPECT_EQ(b.Record("USER.DAT", 230, 2).substr(184, 3), "110");
  EXPECT_EQ(b.Record("INDEX.MSG", 80, 1), Pad("2", 80));
  EXPECT_EQ(b.dir.Read("NET/INDEX.NET").size(), 80u);
  // Private mail leaves no notice but is still copied for the network, header and text.
  EXPECT_EQ(b.dir.Read("NET/MAIL.NET").size(), 500u);
  // An addressee past the end of the user file is left alone.
  AppendMessage(b.files, b.dirs, "GENERAL", 5, PrivateMessage("x", {}));
  NewMessage stranger = PrivateMessage("x", {});
  stranger.addresseeNumber = 9;
  AppendMessage(b.files, b.dirs, "GENERAL", 5, stranger);
  // Writing to record 9 would have stretched the file to 9 * 230 = 2070 bytes. It must keep its
  // two records, 460 bytes.
  EXPECT_EQ(b.dir.Read("USER.DAT").size(), 460u);
}

TEST(ReadText, SplitLineReadsBackAsOneLine) {
  BaseDir b;
  std::string longLine;
  // Sixty words come to about 410 characters, more than a 250-byte record holds, so this line has
  // to be split between two records.
  for (int i = 0; i < 60; ++i) longLine += "word" + core::Bare(i) + " ";
  AppendMessage(b.files, b.dirs, "GENERAL", 0,
                PublicMessage("Long", {"first " + kEnd, longLine + kEnd, "last "}));
  auto base = OpenBase(b.files, "", "GENERAL", 0, RepairVariant::kReader);
  auto lines = base->ReadText(1);
  // The two pieces count as one line again because the first of them has no end mark.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "first ");
  // The split blank and the joining blank stand where the records meet.
  std::string joined = lines[1];
  size_t twoBlanks = joined.find("  ");
  ASSERT_NE(twoBlanks, std::string::npos);
  // With one of the two blanks taken out the line must equal the original, which also shows that
  // it was broken at a single place and that no word was cut.
  EXPECT_EQ(joined.substr(0, twoBlanks) + joined.substr(twoBlanks + 1), longLine);
  EXPECT_EQ(lines[2], "last");
}

TEST(CountReading, TimesReadAndTheAddresseesFirstReading) {
  // A private header starts with one reading already counted. The sender's reading makes it 2 and
  // Mary's first makes it 3; the sender adds to the count but never sets the received date.
  MessageHeader priv = BuildHeader(PrivateMessage("s", {}), 1, 5, "GENERAL", 0);
  CountReading(priv, "JOHN DOE", "01-31-91");  // the sender: not received
  EXPECT_EQ(priv.bytes().substr(224, 10), Pad("[sent]", 10));
  CountReading(priv, "MARY ROE", "01-31-91");
  EXPECT_EQ(priv.bytes().substr(224, 10), "01-31-91  ");
  EXPECT_EQ(priv.bytes().substr(244, 5), " 3   ");
  // The second reading is a day later, so a date written again would show.
  CountReading(priv, "MARY ROE", "02-01-91");  // received once only
  EXPECT_EQ(priv.bytes().substr(224, 10), "01-31-91  ");

  MessageHeader pub = BuildHeader(PublicMessage("s", {}), 1, 5, "GENERAL", 0);
  EXPECT_EQ(pub.bytes().substr(224, 25), Pad("", 25));
  CountReading(pub, "MARY ROE", "01-31-91");
  // A public message starts with a blank count, so its first reading gives 1, and no received date
  // is set whoever reads it.
  EXPECT_EQ(pub.bytes().substr(224, 25), Pad("", 20) + " 1   ");
}

// A record number other than 0 after the comma must be the caller's own. With 0 the names are
// compared instead, and they must match in full: ROE and ROEBUCK fail in both directions. A caller
// without a record gets no match even under the right name.
TEST(AddressedTo, ByTheRecordTheEditorFoundOrByNameWhenItFoundNone) {
  struct Case {
    const char* to;
    long caller;
    const char* name;
    bool expected;
  } cases[] = {
      {"MARY ROE,2", 2, "MARY ROE", true},
      {"MARY ROE,2", 12, "MARY ROE", false},   // another caller of the same name
      {"MARY ROE,12", 2, "MARY ROE", false},
      {"MARY ROE,0 (?)", 2, "MARY ROE", true},  // the addressee was not found
      {"MARY ROE,0 (?)", 2, "MARY ROEBUCK", false},
      {"MARY ROEBUCK,0 (?)", 2, "MARY ROE", false},
      {"MARY ROE,0 (?)", 0, "MARY ROE", false},  // no record, no mail
      {"*ALL*", 2, "MARY ROE", false},
  };
  for (const Case& c : cases) {
    MessageHeader h;
    h.set(MessageHeader::kToField, c.to);
    EXPECT_EQ(AddressedTo(h, c.caller, c.name), c.expected) << c.to << " / " << c.caller;
  }
}

TEST(ReceivePrivateMail, TheAddresseesFirstReadingLowersTheirCounterOnce) {
  BaseDir b;
  core::UserRecord mary;
  mary.Set(core::UserRecord::kPrivateMailCount, "1");
  core::UserFile(b.files).Write(2, mary);
  NewMessage mail = PrivateMessage("s", {});
  mail.privateMail = true;
  // With an addressee number of 2 the save would raise the counter itself, and the test would
  // begin at 2 instead of 1.
  mail.addresseeNumber = 0;  // the counter is set by hand above
  AppendMessage(b.files, {"", ""}, "MAIL", 0, mail);
  auto base = OpenBase(b.files, "", "MAIL", 0, RepairVariant::kEditor);
  long record = 0;
  MessageHeader h = *base->WholeHeader(1, &record);
  // The result is true only for the addressee's first reading. The sender before it and the
  // addressee's second reading after it both give false.
  EXPECT_FALSE(ReceivePrivateMail(b.files, *base, record, h, "JOHN DOE", "01-31-91", 3));
  EXPECT_TRUE(ReceivePrivateMail(b.files, *base, record, h, "MARY ROE", "01-31-91", 2));
  EXPECT_FALSE(ReceivePrivateMail(b.files, *base, record, h, "MARY ROE", "02-01-91", 2));
  EXPECT_EQ(core::UserFile(b.files).Read(2).privateMailCount(), 0);
  // Read from the disk again, so that the header in the file is tested and not the copy in h.
  MessageHeader stored = base->ReadHeaderAt(record);
  EXPECT_EQ(stored.received(), Pad("01-31-91", 10));
  // All three calls count as readings, the two that returned false as well: 1 + 3 = 4.
  EXPECT_EQ(stored.timesRead(), 4);

  // A counter already at nought stays there.
  BaseDir c;
  mary.Set(core::UserRecord::kPrivateMailCount, "0");
  core::UserFile(c.files).Write(2, mary);
  AppendMessage(c.files, {"", ""}, "MAIL", 0, mail);
  auto other = OpenBase(c.files, "", "MAIL", 0, RepairVariant::kEditor);
  MessageHeader g = *other->WholeHeader(1, &record);
  // It is still a first reading and returns true; only the lowering is left out, since one below
  // nought has no place in a one-digit counter.
  EXPECT_TRUE(ReceivePrivateMail(c.files, *other, record, g, "MARY ROE", "01-31-91", 2));
  EXPECT_EQ(core::UserFile(c.files).Read(2).privateMailCount(), 0);
}

TEST(LastRead, MovesUpOrDownToAFreshBaseCount) {
  struct Case {
    long stored, shown, count, expected;
  } cases[] = {{0, 3, 10, 3}, {2, 3, 10, 3}, {5, 3, 10, 5}, {50, 3, 10, 3}, {10, 10, 10, 10}};
  for (const Case& c : cases) {
    BaseDir b;
    // A stored value of 0 stands for a caller without a mark, so no file is written and
    // UpdateLastRead has to start it.
    if (c.stored) SetLastRead(b.files, "", "GENERAL", 4, c.stored);
    UpdateLastRead(b.files, "", "GENERAL", 4, c.shown, c.count);
    EXPECT_EQ(GetLastRead(b.files, "", "GENERAL", 4), c.expected) << c.stored;
    // The file has one 8-byte record per caller, found by the caller's record number.
    EXPECT_EQ(b.Record("GENERAL.LMR", 8, 4), Pad(core::Signed(c.expected), 8));
  }
  BaseDir b;
  // A file that does not exist reads as 0, both here and for the survey mark, which is kept in
  // INDEX.LMR.
  EXPECT_EQ(GetLastRead(b.files, "", "GENERAL", 9), 0);
  EXPECT_EQ(GetSurveyMark(b.files, "", 2), 0);
  SetSurveyMark(b.files, "", 2, 17);
  EXPECT_EQ(GetSurveyMark(b.files, "", 2), 17);
  EXPECT_EQ(b.Record("INDEX.LMR", 8, 2), Pad(" 17", 8));
}

TEST(Notices, NewFileStartsAtTwoAndACounterReadingNothingKeepsNotices) {
  BaseDir b;
  NoticeFile notices(b.files, "");
  // Record 1 is kept for the counter, so the first notice goes to record 2.
  EXPECT_EQ(notices.NextRecord(), 2);
  EXPECT_EQ(notices.Append(NewMessageNotice(Pad("1", 80))), 2);
  EXPECT_EQ(notices.Append(NewMessageNotice(Pad("2", 80))), 3);
  EXPECT_EQ(notices.LastRecord(), 3);
  EXPECT_EQ(b.Record("INDEX.MSG", 80, 1), Pad("3", 80));
  // A blanked counter: the next notice goes after what is there.
  notices.file().Put(1, Pad("", 80));
  // Taken as 0, the blank counter would send the notice to record 2, over an older one. The file
  // already holds three records, so 4 is the next free place.
  EXPECT_EQ(notices.Append(NewMessageNotice(Pad("3", 80))), 4);
  EXPECT_EQ(b.Record("INDEX.MSG", 80, 3), Pad("2", 80));
}

TEST(Topic, UnderTenBytesIsNoneAndDeleted) {
  BaseDir b;
  EXPECT_FALSE(ReadTopic(b.files, "", "GENERAL"));
  b.dir.Write("GENERAL.TOP", "short\r\n");
  // "short" and its line end make 7 bytes. The refused file is also removed, while the call above
  // simply found no file.
  EXPECT_FALSE(ReadTopic(b.files, "", "GENERAL"));
  EXPECT_FALSE(std::filesystem::exists(b.Path("GENERAL.TOP")));
  b.dir.Write("GENERAL.TOP", "Topic of the week\r\nSecond line\r\n");
  auto topic = ReadTopic(b.files, "", "GENERAL");
  ASSERT_TRUE(topic);
  EXPECT_THAT(*topic, ElementsAre("Topic of the week", "Second line"));
}

}  // namespace
}  // namespace messages
