// Saves made on two nodes at the same moment into one base: each takes a number of its
// own and every record of both messages is written whole.
#include <gtest/gtest.h>

#include <set>

#include "messages/tests/base_fixture.h"
#include "core/base/fixed_field.h"
#include "core/user_record.h"
#include "messages/notices.h"
#include "tests/support/forked_nodes.h"

namespace messages {
namespace {

using testing_base::BaseDir;
using testing_base::kEnd;
using testing_base::PrivateMessage;
using testing_base::PublicMessage;

TEST(SharedSaves, TwoNodesSavingAThousandTimesLoseNothingAndShareNoNumber) {
  BaseDir b;
  b.dir.Write("USER.DAT", std::string(3 * 230, ' '));
  constexpr int kRounds = 500;
  const int failed = testing_support::RunForkedNodes(2, kRounds, [&](int node, int round) {
    platform::DosFiles files(b.dir.path());
    const std::string subject = "node " + std::to_string(node) + " round " + std::to_string(round);
    // Every 25th save is addressed to user 2, whose waiting counter both nodes raise.
    NewMessage m = round % 25 == 0 ? PrivateMessage(subject, {"text of " + subject + kEnd})
                                  : PublicMessage(subject, {"text of " + subject + kEnd});
    AppendMessage(files, b.dirs, "GENERAL", 5, m);
  });
  ASSERT_EQ(failed, 0);

  CheckReport report;
  auto base = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader, {}, &report);
  EXPECT_FALSE(report.repaired);
  ASSERT_EQ(base->count(), 2 * kRounds);
  std::set<std::string> subjects;
  for (long n = 1; n <= base->count(); ++n) {
    auto h = base->WholeHeader(n);
    ASSERT_TRUE(h) << "message " << n;
    EXPECT_EQ(h->number(), n);
    const std::string subject = core::RightTrim(core::FieldText(h->bytes(), MessageHeader::kSubjectField.first(25)));
    auto text = base->ReadText(n);
    ASSERT_EQ(text.size(), 1u) << subject;
    EXPECT_EQ(core::RightTrim(text[0]), "text of " + subject);
    subjects.insert(subject);
  }
  EXPECT_EQ(subjects.size(), size_t(2 * kRounds));

  // One notice for each save, each naming a message of its own, and every raise of
  // the addressee's counter counted.
  NoticeFile notices(b.files, "");
  EXPECT_EQ(notices.LastRecord(), 1 + 2 * kRounds);
  std::set<long> noticed;
  for (long r = 2; r <= notices.LastRecord(); ++r) noticed.insert(notices.Read(r).number());
  EXPECT_EQ(noticed.size(), size_t(2 * kRounds));
  EXPECT_EQ(core::UserFile(b.files).Read(2).newMessageCount(), 2 * (kRounds / 25));
}

}  // namespace
}  // namespace messages

namespace messages {
namespace {

TEST(SharedHeaders, AReadingCountedOnOneNodeKeepsAnEraseMadeOnAnother) {
  testing_base::BaseDir b;
  AppendMessage(b.files, b.dirs, "GENERAL", 5, testing_base::PublicMessage("Hello", {"hi" + testing_base::kEnd}));
  auto reader = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader);
  auto sysop = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader);
  const long record = reader->HeaderRecord(1);
  // The reader has the header on the screen; meanwhile the sysop erases the message.
  const MessageHeader shown = reader->ReadHeaderAt(record);
  sysop->UpdateHeader(record, [](MessageHeader& h) { h.setStatus(false); });
  MessageHeader written;
  reader->UpdateHeader(record, [](MessageHeader& h) { CountReading(h, "", "010191"); }, &written);
  const MessageHeader now = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader)->ReadHeaderAt(record);
  EXPECT_TRUE(now.isErased());
  EXPECT_EQ(now.timesRead(), shown.timesRead() + 1);
  EXPECT_EQ(written.bytes(), now.bytes());
}

}  // namespace
}  // namespace messages
