// Reading: the read prompt, the display of a message and what it changes in the
// files, and stepping in the three directions.
#include "messages/tests/reader_fixture.h"

#include "messages/text_records.h"
#include "core/session_messages.h"

namespace messages::reader_test {
namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

struct DirectionCase {
  const char* typed;
  std::vector<long> shown;
  long replyQuestions;
};

TEST(ReaderReading, DirectionsReadOnWithoutPromptsOrStopAtOne) {
  // A directional read runs to the end of the base, 5 upwards or 1 downwards, and never asks for a
  // reply. A plain number shows one message and asks once.
  const DirectionCase cases[] = {
      {"2+", {2, 3, 4, 5}, 0},
      {"3-", {3, 2, 1}, 0},
      {"2", {2}, 1},
  };
  for (const DirectionCase& c : cases) {
    ReaderBoard b;
    b.PostMany("GENERAL", 5);
    b.InBase("GENERAL");
    // The N is there for the reply question of the plain number; the same script serves the
    // directional cases, where that question does not come.
    b.Answer({"R", std::string(c.typed) + "\r", "N", "\r", "\r"});
    EXPECT_EQ(b.RunReader().file, "WMENU.OVL") << c.typed;
    EXPECT_EQ(b.ShownNumbers(), c.shown) << c.typed << "\n" << b.Said();
    EXPECT_EQ(b.Count("Reply?  (Y/N) "), c.replyQuestions) << c.typed;
    EXPECT_THAT(b.Said(), HasSubstr("Read message ( 5 ) ##+ or *: "));
  }
}

// Keys typed while a message's text goes out: A ends the reading, S skips to the next
// message of a directional reading and means nothing to a single one.
TEST(ReaderReading, AbortAndSkipKeysDuringTheText) {
  struct Case {
    const char* typed;
    std::vector<long> shown;
    const char* said;
    // Shown numbers come from the header line, which goes out before the text. A message broken
    // off at its text therefore counts as shown but not here: with S, messages 1 to 3 are shown
    // and two texts are complete.
    long textsShown;
  };
  const Case cases[] = {
      {"1+\rA", {1}, "** Abort **", 0},
      {"1+\rS", {1, 2, 3}, "** Skip **", 2},
      {"2\rS", {2}, "Reply?  (Y/N) ", 1},
  };
  for (const Case& c : cases) {
    ReaderBoard b;
    b.PostMany("GENERAL", 3);
    b.InBase("GENERAL");
    // The read answer and the key after it are sent together, so the key is waiting when the text
    // of the first message starts.
    b.Answer({"R", c.typed, "N", "\r", "\r"});
    b.RunReader();
    EXPECT_EQ(b.ShownNumbers(), c.shown) << c.typed << "\n" << b.Said();
    EXPECT_THAT(b.Said(), HasSubstr(c.said)) << c.typed;
    EXPECT_EQ(b.Count("Text of "), c.textsShown) << c.typed;
  }
}

TEST(ReaderReading, PromptAnswersOutsideTheBase) {
  ReaderBoard b;
  b.PostMany("GENERAL", 2);
  b.Post("TEENS", "MARY ROE,2", "*ALL*", "x");
  b.InBase("GENERAL");
  // GENERAL holds two messages, so 7 is too high, and the question mark brings the help text. No
  // answer names an existing message, so no header may appear.
  b.Answer({"R", "7\r", "?\r", "R", "\r", "\r"});
  b.RunReader();
  EXPECT_THAT(b.Said(), HasSubstr("None that High,  JOHN."));
  EXPECT_THAT(b.Said(), HasSubstr("Read ## is a number (eg. 33); ##+ or ##- is a directional read"));
  EXPECT_TRUE(b.ShownNumbers().empty());
}

// "*" searches back from the second-newest message for one dated before the last
// call and reads forward from the message after it; with none older, from the first.
struct NewCase {
  const char* name;
  std::vector<std::string> dates;  // of messages 1, 2, ...
  std::vector<long> shown;
};

TEST(ReaderReading, StarReadsWhatCameSinceTheLastCall) {
  // With the last call on 910125, the first case looks at message 3 (910126, not older), then at
  // message 2 (910121, older), and starts at 3. In the second case message 2 is older at once, so
  // message 3 is shown although its own date is older still.
  const NewCase cases[] = {
      {"two new", {"910120", "910121", "910126", "910127"}, {3, 4}},
      {"the newest whatever its date", {"910126", "910120", "910101"}, {3}},
      {"every one new", {"910126", "910127", "910128"}, {1, 2, 3}},
      {"across the century", {"991231", "000105", "000110"}, {3}},
  };
  for (const NewCase& c : cases) {
    ReaderBoard b;
    if (std::string(c.name) == "across the century") b.state.previousCallDate() = "000106";
    // The dates are posted just as listed, even out of order, because the search goes by message
    // number and not by sorted date.
    for (const std::string& d : c.dates) b.Post("GENERAL", "MARY ROE,2", "*ALL*", "On " + d, {"t"}, d);
    b.InBase("GENERAL");
    b.Answer({"R", "*\r", "N", "N", "\r", "\r"});
    b.RunReader();
    EXPECT_EQ(b.ShownNumbers(), c.shown) << c.name << "\n" << b.Said();
    // Unlike a directional read, the star stops after each message with the reply question, so
    // there are as many questions as messages.
    EXPECT_EQ(b.Count("Reply?  (Y/N) "), long(c.shown.size())) << c.name;
  }
  // Nothing was ever posted here, so the base has no message files yet; the star must answer with
  // a text and not fail on them.
  ReaderBoard empty;
  empty.InBase("GENERAL");
  empty.Answer({"R", "*\r", "\r", "\r"});
  empty.RunReader();
  EXPECT_THAT(empty.Said(), HasSubstr("Message base empty."));
}

TEST(ReaderReading, APrivateMessageIsMarkedReceivedAndCounted) {
  ReaderBoard b;
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "Public");
  b.Post("GENERAL", "MARY ROE,2", "JOHN DOE,1", "Private");
  b.InBase("GENERAL");
  // Message 2 is read twice to see the change the first reading makes, and the public message 1
  // once for comparison.
  b.Answer({"R", "2\r", "N", "2\r", "N", "1\r", "N", "\r", "\r"});
  b.RunReader();
  std::vector<std::string> l = b.Lines();
  long first = b.LineOf("GENERAL Msg #: 2 of 2 To: JOHN DOE,1 from MARY ROE,2");
  ASSERT_GE(first, 0) << b.Said();
  // The screen shows the header as it was before this reading. The private message shows 1, then
  // 2, and is stored with 3 after two readings; the public one shows a blank count and is stored
  // with 1.
  EXPECT_EQ(l[first + 1], "Sent: 01-28-91 at 10:20:30 [not rcvd] Times read: 1");
  EXPECT_EQ(l[first + 2], "Subject: Private");
  EXPECT_EQ(l[first + 3], "");
  EXPECT_EQ(l[first + 4], "Some text.");
  // The search starts one line further on, or it would find the first display again.
  long second = b.LineOf("GENERAL Msg #: 2 of 2", first + 1);
  EXPECT_EQ(l[second + 1], "Sent: 01-28-91 at 10:20:30 [rcvd 01-30-91] Times read:  2");
  long pub = b.LineOf("GENERAL Msg #: 1 of 2 To: *ALL* from MARY ROE,2");
  EXPECT_EQ(l[pub + 1], "Sent: 01-28-91 at 10:20:30 Times read:");
  std::string h = b.Header("GENERAL", 2);
  EXPECT_EQ(h.substr(224, 10), "01-30-91  ");
  EXPECT_EQ(h.substr(244, 5), " 3   ");
  // The received field of a message to everyone stays blank, however often it is read.
  EXPECT_EQ(b.Header("GENERAL", 1).substr(224, 10), std::string(10, ' '));
  EXPECT_EQ(b.Header("GENERAL", 1).substr(244, 5), " 1   ");
}

// Only the addressee's reading marks a private message received: by the whole name,
// and never by a caller without a user record.
TEST(ReaderReading, OnlyTheWholeNameOfTheAddresseeReceives) {
  struct Case {
    const char* name;
    const char* first;
    const char* last;
    int32_t record;
    bool receives;
  };
  const Case cases[] = {
      {"a caller without a user record", "", "", 0, false},
      {"a name inside the addressee's", "ANN", "LEE", 4, false},
      {"the addressee", "ANN", "LEEDS", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderBoard b;
    b.AsCaller(c.first, c.last, c.record);
    b.Post("GENERAL", "MARY ROE,2", "ANN LEEDS,5", "Private");
    // (No reply question for a caller without a record.)
    b.AnswerInGeneral(c.record ? std::vector<std::string>{"R", "1\r", "N", "\r", "\r"}
                               : std::vector<std::string>{"R", "1\r", "\r", "\r"});
    b.RunReader();
    ASSERT_EQ(b.ShownNumbers(), (std::vector<long>{1})) << b.Said();
    // A private message is saved with [sent] in the field that later takes the date of receipt, so
    // finding it still there means not received. The message is displayed in all three cases; the
    // mark alone differs.
    EXPECT_EQ(b.Header("GENERAL", 1).substr(224, 6) == "[sent]", !c.receives);
  }
}

TEST(ReaderReading, AMessageFromTheNetworkShowsItsOriginTag) {
  ReaderBoard b;
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "From afar");
  std::string h = b.Header("GENERAL", 1);
  // The tag is exactly twenty bytes, so the replacement does not shift the fields behind it.
  h.replace(129, 20, "+GLW FARAWAY BOARD+ ");
  b.PutHeader("GENERAL", 1, h);
  b.InBase("GENERAL");
  b.Answer({"R", "1\r", "N", "\r", "\r"});
  b.RunReader();
  EXPECT_GE(b.LineOf("+GLW FARAWAY BOARD+   Subject: From afar"), 0) << b.Said();
}

TEST(ReaderReading, TheLastReadMarkMovesBackOnlyPastTheCount) {
  ReaderBoard b;
  b.PostMany("GENERAL", 4);
  b.InBase("GENERAL");
  // Reading 3 and then 1 leaves the mark at 3, because 3 does not lie above the count of 4.
  b.Answer({"R", "3\r", "N", "1\r", "N", "\r", "\r"});
  b.RunReader();
  EXPECT_EQ(b.LastRead("GENERAL"), 3);
  // A mark above the count (the base was made anew) follows the reading down.
  platform::RecordFile lmr(b.files, "GENERAL.LMR", kIndexRecordLength);
  lmr.Put(1, " 99     ");
  // A second board gets copies of the base and of the changed mark, so its session starts anew.
  // The mark of 99 lies above the count of 4, and reading message 2 brings it down to 2.
  ReaderBoard again;
  again.dir.Write("GENERAL.LMR", b.dir.Read("GENERAL.LMR"));
  for (const char* f : {"GENERAL.MSG", "GENERAL.IDX"}) again.dir.Write(f, b.dir.Read(f));
  again.InBase("GENERAL");
  again.Answer({"R", "2\r", "N", "\r", "\r"});
  again.RunReader();
  EXPECT_EQ(again.LastRead("GENERAL"), 2);
}

TEST(ReaderReading, ALineSplitAcrossTextRecordsIsShownAsOne) {
  ReaderBoard b;
  // The widest terminal keeps the long lines from being wrapped, which would hide whether the
  // split line was joined.
  b.state.terminalWidth() = 250;
  std::string a(110, 'a'), c(110, 'c');
  // Post adds a blank and a line end, so the two lines before this one take 224 bytes, and these
  // 121 run over into the second text record.
  std::string split = "first " + std::string(60, 'x') + " middle " + std::string(40, 'y') + " last";
  b.Post("GENERAL", "MARY ROE,2", "*ALL*", "Long", {a, c, split});
  // The header's record count includes the header itself, so two text records give 3.
  ASSERT_GE(b.Header("GENERAL", 1).substr(219, 4), " 3") << "the text takes two records";
  b.InBase("GENERAL");
  b.Answer({"R", "1\r", "N", "\r", "\r"});
  b.RunReader();
  // The blank the line was split at and the one that joins the records.
  long at = b.LineOf("first  xxxx");
  ASSERT_GE(at, 0) << b.Said();
  EXPECT_THAT(b.Lines()[at], HasSubstr(" last")) << b.Said();
  // The line of c's stands between the two, so the first line lies exactly two above and no empty
  // line has crept in.
  EXPECT_EQ(b.LineOf(a), at - 2);
}

TEST(ReaderReading, ErasedMessagesAreSkippedOrBannerdByLevel) {
  for (int level : {2, 9}) {
    ReaderBoard b;
    b.state.accessLevel() = int16_t(level);
    b.PostMany("GENERAL", 3);
    std::string h = b.Header("GENERAL", 2);
    // The eight bytes after the leading line end are replaced, as an erasure would do it, without
    // going through the K command.
    h.replace(1, 8, "INACTIVE");
    b.PutHeader("GENERAL", 2, h);
    b.InBase("GENERAL");
    // At level 2 the erased message is refused without a reply question, so no N is scripted. At
    // level 9 it is shown with its banner and the question follows.
    if (level == 2) b.Answer({"R", "2\r", "1+\r", "\r", "\r"});
    if (level == 9) b.Answer({"R", "2\r", "N", "1+\r", "\r", "\r"});
    b.RunReader();
    if (level == 2) {
      EXPECT_THAT(b.Said(), HasSubstr("Message erased, JOHN"));
      EXPECT_EQ(b.ShownNumbers(), (std::vector<long>{1, 3}));
    } else {
      EXPECT_THAT(b.Said(), HasSubstr("GENERAL Msg #: 2 of 3 To: *ALL* from MARY ROE,2  ** ERASED **"));
      EXPECT_EQ(b.ShownNumbers(), (std::vector<long>{2, 1, 2, 3}));
    }
  }
}

TEST(ReaderReading, ATornMessageIsReportedAndSkipped) {
  ReaderBoard b;
  b.PostMany("GENERAL", 4);
  b.PutHeader("GENERAL", 2, std::string(kMessageRecordLength, '\0'));
  // Message 3's text record torn to zero bytes.
  long text = core::ValInt(b.Record("GENERAL.IDX", kIndexRecordLength, 3)) + 1;
  // The text follows its header directly, hence the index entry plus one. The header of message 3
  // stays whole, yet its number must not be shown, so the damage has to be found before the header
  // line goes out.
  platform::RecordFile(b.files, "GENERAL.MSG", kMessageRecordLength).Put(text, std::string(250, '\0'));
  b.InBase("GENERAL");
  b.Answer({"R", "1+\r", "2\r", "\r", "\r"});
  EXPECT_EQ(b.RunReader().file, "WMENU.OVL");
  EXPECT_EQ(b.ShownNumbers(), (std::vector<long>{1, 4})) << b.Said();
  // Message 2 is met twice, once on the way from 1 upwards and once by its number; the directional
  // read goes on past it to 4.
  EXPECT_EQ(b.Count("Message 2 is damaged and cannot be read."), 2);
  EXPECT_EQ(b.Count("Message 3 is damaged and cannot be read."), 1);
  // Damaged data is told to the caller but is not a file error, so nothing is logged.
  EXPECT_TRUE(b.ErrorLog().empty());
}

TEST(ReaderReading, AReplyGoesToTheEditorAndComesBackToTheReadPrompt) {
  ReaderBoard b;
  b.PostMany("GENERAL", 2);
  b.InBase("GENERAL");
  b.Answer({"R", "2\r", "Y"});
  EXPECT_EQ(b.RunReader().file, "WENTRY.OVL");
  EXPECT_EQ(core::NextAction(b.state), "R");
  EXPECT_EQ(core::MessageReplyFlag(b.state), -1);
  EXPECT_EQ(core::ReplyAddressee(b.state), "MARY ROE,2");
  EXPECT_EQ(core::CurrentMessage(b.state), 2);

  // This board plays the return from the editor: it takes over the session and the base's files,
  // and so knows the base and the message without InBase.
  ReaderBoard back;
  back.state = b.state;
  for (const char* f : {"GENERAL.MSG", "GENERAL.IDX"}) back.dir.Write(f, b.dir.Read(f));
  // No R is scripted, because the next action left in the session leads to the read prompt by
  // itself. It is cleared once used, or the caller would come back there again.
  back.Answer({"\r", "\r", "\r"});
  EXPECT_EQ(back.RunReader().file, "WMENU.OVL");
  EXPECT_EQ(core::NextAction(back.state), "");
  long prompt = back.LineOf("Read message ( 2 ) ##+ or *:");
  EXPECT_GE(prompt, 0) << back.Said();
  // A menu that never appeared would give -1 and fail here too.
  EXPECT_LT(prompt, back.LineOf("< WICK Message Menu >")) << "the read prompt comes before any menu";
}

TEST(ReaderReading, NoReplyQuestionForReadOnlyOrUnknownCallers) {
  for (int variant = 0; variant < 2; ++variant) {
    ReaderBoard b;
    if (variant == 0) b.state.expiryDate() = "*";
    if (variant == 1) b.state.userRecordNumber() = 0;
    b.PostMany("GENERAL", 1);
    b.InBase("GENERAL");
    if (variant == 0) b.Answer({"R", "1\r", "\r", "\r"});
    // A caller without a record is asked for the base first, even with a current base set, so its
    // name must come before the R.
    if (variant == 1) b.Answer({"GENERAL\r", "R", "1\r", "\r", "\r"});
    b.RunReader();
    // Both callers may still read the message; the reply question alone is left out.
    EXPECT_EQ(b.ShownNumbers(), (std::vector<long>{1})) << b.Said();
    EXPECT_EQ(b.Count("Reply?"), 0) << variant;
  }
}

}  // namespace
}  // namespace messages::reader_test
