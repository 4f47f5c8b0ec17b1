// The index check and repair, saves cut off part way, and the limits of a base.
#include <algorithm>
#include <functional>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "messages/append_message.h"
#include "messages/message_base.h"
#include "messages/notices.h"
#include "messages/tests/base_fixture.h"

namespace messages {
namespace {

using namespace testing_base;
namespace fs = std::filesystem;

struct Stored {
  std::string header;
  std::vector<std::string> text;
  bool operator==(const Stored&) const = default;
};

std::vector<Stored> ReadAll(const MessageBase& base) {
  std::vector<Stored> all;
  for (long n = 1; n <= base.count(); ++n) {
    all.push_back({base.ReadHeader(n).bytes(), base.ReadText(n)});
  }
  return all;
}

std::string LongLine() {
  std::string line;
  for (int i = 0; i < 70; ++i) line += "piece" + core::Bare(i) + " ";
  return line + kEnd;
}

// Three messages saved the ordinary way: a split line, a private reply, no text.
void SaveThree(BaseDir& b) {
  AppendMessage(b.files, b.dirs, "GENERAL", 5,
                PublicMessage("One", {"start " + kEnd, LongLine(), "end "}));
  AppendMessage(b.files, b.dirs, "GENERAL", 5, PrivateMessage("Two", {"hi " + kEnd}, 1));
  AppendMessage(b.files, b.dirs, "GENERAL", 5, PublicMessage("Three", {}));
}

TEST(Repair, ReaderRewritesTheBaseHeaderEditorLeavesIt) {
  for (RepairVariant variant : {RepairVariant::kReader, RepairVariant::kEditor}) {
    BaseDir b;
    SaveThree(b);
    {
      // An erased message keeps its place: the walk must not take it for the end.
      auto base = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader);
      MessageHeader h = base->ReadHeader(2);
      std::string kept = h.bytes().substr(9);
      h.setStatus(false);
      base->WriteHeader(base->HeaderRecord(2), h);
      EXPECT_EQ(b.Msg("GENERAL", base->HeaderRecord(2)), kEnd + "INACTIVE" + kept);
    }
    auto before = ReadAll(*OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader));
    EXPECT_TRUE(before[1].header.substr(0, 9) == kEnd + "INACTIVE");
    std::string idx = b.dir.Read("GENERAL.IDX");
    b.dir.Write("GENERAL.IDX", Pad("2", 8) + Pad("99", 8));

    int notices = 0;
    CheckReport report;
    auto base = OpenBase(b.files, "", "GENERAL", 5, variant, [&] { ++notices; }, &report);
    EXPECT_TRUE(report.repaired);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(report.count, 3);
    EXPECT_EQ(report.droppedMessages, 0);
    EXPECT_EQ(b.dir.Read("GENERAL.IDX"), idx);
    EXPECT_EQ(b.Msg("GENERAL", 1),
              Pad(variant == RepairVariant::kReader ? " 3 <m & a>  5" : " 3 <- Msg/lev -> 5",
                  250));
    auto after = ReadAll(*base);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].header, before[i].header);
      EXPECT_EQ(after[i].text, before[i].text);
    }
  }
}

TEST(Repair, MissingIndexIsRebuiltAndEmptyBaseRestarts) {
  BaseDir b;
  SaveThree(b);
  std::string idx = b.dir.Read("GENERAL.IDX");
  fs::remove(b.Path("GENERAL.IDX"));
  CheckReport report;
  OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader, {}, &report);
  EXPECT_EQ(report.count, 3);
  EXPECT_EQ(b.dir.Read("GENERAL.IDX"), idx);

  // A count of 0 in record 1 makes it a new base again.
  b.dir.Write("GENERAL.IDX", "");
  std::string msg = b.dir.Read("GENERAL.MSG");
  b.dir.Write("GENERAL.MSG", Pad("0 < m&a >  5", 250) + msg.substr(250));
  OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader, {}, &report);
  EXPECT_EQ(report.count, 0);
  EXPECT_EQ(b.dir.Read("GENERAL.IDX"), Pad("2", 8));
}

// A save stopped between any two of its writes: after the next open every earlier
// message reads as before, and the new one is whole or absent.
TEST(Repair, SaveCutOffAfterAnyWriteLeavesWholeMessagesOnly) {
  BaseDir pristine;
  SaveThree(pristine);
  const auto before = ReadAll(*OpenBase(pristine.files, "", "GENERAL", 5, RepairVariant::kReader));
  const NewMessage fourth = PublicMessage("Four", {LongLine(), LongLine(), "tail " + kEnd});

  size_t writes = 0;
  {
    BaseDir probe;
    fs::copy(pristine.dir.path(), probe.dir.path(), fs::copy_options::recursive |
                                                       fs::copy_options::overwrite_existing);
    auto base = OpenBase(probe.files, "", "GENERAL", 5, RepairVariant::kEditor);
    writes = PlanAppend(probe.files, probe.dirs, *base, fourth).writes.size();
  }
  ASSERT_GT(writes, 10u);

  for (RepairVariant variant : {RepairVariant::kReader, RepairVariant::kEditor}) {
    for (size_t k = 0; k <= writes; ++k) {
      SCOPED_TRACE("writes made: " + std::to_string(k) +
                   (variant == RepairVariant::kReader ? " (reader)" : " (editor)"));
      BaseDir b;
      fs::copy(pristine.dir.path(), b.dir.path(),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      AppendPlan plan;
      {
        auto base = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kEditor);
        plan = PlanAppend(b.files, b.dirs, *base, fourth);
        ApplyWrites(b.files, *base, plan, k, false);
      }
      size_t headerWrite = 0;
      while (plan.writes[headerWrite].record != plan.headerRecord ||
             !plan.writes[headerWrite].file.ends_with(".MSG")) {
        ++headerWrite;
      }

      auto base = OpenBase(b.files, "", "GENERAL", 5, variant);
      auto after = ReadAll(*base);
      ASSERT_EQ(after.size(), k > headerWrite ? 4u : 3u);
      for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].header, before[i].header) << "message " << i + 1;
        EXPECT_EQ(after[i].text, before[i].text) << "message " << i + 1;
      }
      if (after.size() == 4) {
        EXPECT_EQ(after[3].header, plan.writes[headerWrite].bytes);
        EXPECT_EQ(after[3].text.size(), 3u);
      }
      EXPECT_EQ(BaseHeaderCount(b.Msg("GENERAL", 1)), base->count());
      // No notice points past the messages there are.
      NoticeFile notices(b.files, "");
      for (long i = 2; i <= notices.LastRecord(); ++i) {
        EXPECT_LE(notices.Read(i).number(), base->count());
      }
      base.reset();

      // The base takes the next save as usual.
      long n = AppendMessage(b.files, b.dirs, "GENERAL", 5, PublicMessage("Next", {"z " + kEnd}));
      auto reopened = OpenBase(b.files, "", "GENERAL", 5, variant);
      EXPECT_EQ(reopened->count(), n);
      EXPECT_EQ(reopened->ReadText(n), std::vector<std::string>{"z "});
      EXPECT_EQ(ReadAll(*reopened).size(), size_t(n));
    }
  }
}

// The .NET copy file as the network-mail module walks it: header by header, each
// message's records as its header counts them, ending at the file's end. Returns
// the subjects, or nothing when the walk does not come out at the end.
std::optional<std::vector<std::string>> CopySubjects(const BaseDir& b) {
  const std::string all = b.dir.Read("NET/GENERAL.NET");
  std::vector<std::string> subjects;
  size_t at = 0;
  for (int guard = 0; at < all.size() && guard < 1000; ++guard) {
    if (all.size() - at < kMessageRecordLength || all[at] != kSoftLineEnd) return std::nullopt;
    MessageHeader h(all.substr(at, kMessageRecordLength));
    if (h.recordCount() < 1) return std::nullopt;
    subjects.push_back(core::RightTrim(h.subject()));
    at += size_t(h.recordCount()) * kMessageRecordLength;
  }
  if (at != all.size()) return std::nullopt;
  return subjects;
}

// A save killed after any of its writes leaves no text without its header in the
// network copy, and the next save leaves it whole.
TEST(Repair, ASaveCutOffLeavesTheNetworkCopyWholeAfterTheNextSave) {
  BaseDir pristine;
  SaveThree(pristine);
  const NewMessage fourth = PublicMessage("Four", {LongLine(), LongLine(), "tail " + kEnd});
  size_t writes = 0;
  {
    BaseDir probe;
    fs::copy(pristine.dir.path(), probe.dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto base = OpenBase(probe.files, "", "GENERAL", 5, RepairVariant::kEditor);
    writes = PlanAppend(probe.files, probe.dirs, *base, fourth).writes.size();
  }
  for (size_t k = 0; k <= writes; ++k) {
    SCOPED_TRACE("writes made: " + std::to_string(k));
    BaseDir b;
    fs::copy(pristine.dir.path(), b.dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    {
      auto base = OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kEditor);
      ApplyWrites(b.files, *base, PlanAppend(b.files, b.dirs, *base, fourth), k, false);
    }
    std::optional<std::vector<std::string>> cut = CopySubjects(b);
    ASSERT_TRUE(cut) << "text without its header in the copy";
    AppendMessage(b.files, b.dirs, "GENERAL", 5, PublicMessage("Next", {"z " + kEnd}));
    std::optional<std::vector<std::string>> after = CopySubjects(b);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->back(), "Next");
    EXPECT_GE(after->size(), 4u);
  }
}

// A copy file torn by an earlier save (text records with no header, a header whose
// text stops short, half a record) is cut back to its last whole message.
TEST(Repair, ATornNetworkCopyIsCutBackAtTheNextSave) {
  const std::string text = Pad("orphan text " + kEnd, 250);
  struct Case {
    const char* what;
    std::function<std::string(const std::string&, const std::string&)> tear;  // (copy, next header)
  };
  const std::vector<Case> cases = {
      {"text with no header, after a hole", [&](const std::string& c, const std::string&) {
         return c + std::string(250, '\0') + text + text; }},
      {"a header whose text stops short", [&](const std::string& c, const std::string& h) {
         std::string header = h;
         core::SetFieldText(header, MessageHeader::kRecordCountField, " 3");
         return c + header + text; }},
      {"half a record", [&](const std::string& c, const std::string&) { return c + text.substr(0, 100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaseDir b;
    SaveThree(b);
    const std::string whole = b.dir.Read("NET/GENERAL.NET");
    b.dir.Write("NET/GENERAL.NET", c.tear(whole, whole.substr(0, 250)));
    EXPECT_FALSE(CopySubjects(b));
    AppendMessage(b.files, b.dirs, "GENERAL", 5, PublicMessage("Next", {"z " + kEnd}));
    EXPECT_EQ(CopySubjects(b), (std::vector<std::string>{"One", "# 1 Two", "Three", "Next"}));
  }
}

// Damaged headers in the middle of a base of five whose index is lost too: the walk
// keeps every other message where it was, the damaged ones keep their numbers, and
// the next save takes number 6.
TEST(Repair, DamagedHeadersInTheMiddleLoseNoOtherMessage) {
  struct Case {
    const char* what;
    std::vector<long> damaged;
    std::function<std::string(const std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"first byte gone, record count intact", {3},
       [](const std::string& h) { return "X" + h.substr(1); }},
      {"whole record overwritten", {3}, [](const std::string&) { return std::string(250, 'X'); }},
      {"record of zero bytes", {3}, [](const std::string&) { return std::string(250, '\0'); }},
      {"a garbled header beginning with the soft line end", {3},
       [](const std::string&) { return kEnd + std::string(249, '?'); }},
      {"two headers in a row overwritten", {2, 3}, [](const std::string&) { return std::string(250, 'X'); }},
  };
  for (const Case& c : cases) {
    for (RepairVariant variant : {RepairVariant::kReader, RepairVariant::kEditor}) {
      SCOPED_TRACE(std::string(c.what) + (variant == RepairVariant::kReader ? " (reader)" : " (editor)"));
      BaseDir b;
      for (int i = 1; i <= 5; ++i) {
        std::vector<std::string> text = {"message " + core::Bare(i) + " " + kEnd};
        if (i % 2 == 0) text.push_back(LongLine());
        AppendMessage(b.files, b.dirs, "GENERAL", 5, PublicMessage("M" + core::Bare(i), text));
      }
      // The text as the readers take it: no more records than the header counts.
      auto text = [](const MessageBase& base, long n) {
        return base.WholeTextAt(base.HeaderRecord(n), base.ReadHeader(n)).value_or(std::vector<std::string>{});
      };
      std::vector<Stored> before;
      {
        auto base = OpenBase(b.files, "", "GENERAL", 5, variant);
        for (long n = 1; n <= 5; ++n) before.push_back({base->ReadHeader(n).bytes(), text(*base, n)});
      }
      std::vector<long> records;
      for (long n = 1; n <= 5; ++n) records.push_back(core::ValInt(b.Idx("GENERAL", n)));
      {
        platform::RecordFile msg(b.files, "GENERAL.MSG", kMessageRecordLength);
        for (long n : c.damaged) msg.Put(records[size_t(n - 1)], c.damage(b.Msg("GENERAL", records[size_t(n - 1)])));
      }
      b.dir.Write("GENERAL.IDX", Pad("2", 8));

      CheckReport report;
      auto base = OpenBase(b.files, "", "GENERAL", 5, variant, {}, &report);
      EXPECT_TRUE(report.repaired);
      EXPECT_EQ(report.count, 5);
      EXPECT_EQ(report.damagedMessages, long(c.damaged.size()));
      EXPECT_EQ(BaseHeaderCount(b.Msg("GENERAL", 1)), 5);
      for (long n = 1; n <= 5; ++n) {
        bool damaged = std::find(c.damaged.begin(), c.damaged.end(), n) != c.damaged.end();
        if (damaged) {
          EXPECT_FALSE(base->WholeHeader(n)) << "message " << n;
          continue;
        }
        EXPECT_EQ(base->HeaderRecord(n), records[size_t(n - 1)]) << "message " << n;
        EXPECT_EQ(base->ReadHeader(n).bytes(), before[size_t(n - 1)].header) << "message " << n;
        EXPECT_EQ(text(*base, n), before[size_t(n - 1)].text) << "message " << n;
      }
      base.reset();
      long next = AppendMessage(b.files, b.dirs, "GENERAL", 5, PublicMessage("Six", {"six " + kEnd}));
      EXPECT_EQ(next, 6);
      auto reopened = OpenBase(b.files, "", "GENERAL", 5, variant);
      EXPECT_EQ(reopened->ReadText(6), std::vector<std::string>{"six "});
      EXPECT_EQ(text(*reopened, 5), before[4].text);
    }
  }
}

// A record 1 that counts too few (garbage reading as 0, or a smaller number) with the
// index still whole: the messages behind its count stay the base's, and the next save
// takes the number after the last of them instead of overwriting them.
TEST(Repair, ARecordOneThatCountsTooFewLosesNoMessage) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"garbage", std::string(250, 'X')},
      {"zero bytes", std::string(250, '\0')},
      {"a count of one", Pad(" 1 <- Msg/lev -> 5", 250)},
  };
  for (const auto& [what, first] : cases) {
    for (RepairVariant variant : {RepairVariant::kReader, RepairVariant::kEditor}) {
      SCOPED_TRACE(std::string(what) + (variant == RepairVariant::kReader ? " (reader)" : " (editor)"));
      BaseDir b;
      SaveThree(b);
      auto before = ReadAll(*OpenBase(b.files, "", "GENERAL", 5, RepairVariant::kReader));
      {
        platform::RecordFile msg(b.files, "GENERAL.MSG", kMessageRecordLength);
        msg.Put(1, first);
      }
      CheckReport report;
      auto base = OpenBase(b.files, "", "GENERAL", 5, variant, {}, &report);
      EXPECT_TRUE(report.repaired);
      EXPECT_EQ(report.count, 3);
      EXPECT_EQ(BaseHeaderCount(b.Msg("GENERAL", 1)), 3);
      EXPECT_EQ(ReadAll(*base), before);
      base.reset();
      EXPECT_EQ(AppendMessage(b.files, b.dirs, "GENERAL", 5, PublicMessage("Four", {"four " + kEnd})), 4);
      auto reopened = OpenBase(b.files, "", "GENERAL", 5, variant);
      EXPECT_EQ(reopened->count(), 4);
      before.push_back({reopened->ReadHeader(4).bytes(), {"four "}});
      EXPECT_EQ(ReadAll(*reopened), before);
    }
  }
}

// A base whose end marker stands at `endRecord`, filled with messages of at most
// 999 records (headers only; the text records are never read here).
void MakeFullBase(BaseDir& b, long endRecord) {
  platform::RecordFile msg(b.files, "GENERAL.MSG", 250);
  platform::RecordFile idx(b.files, "GENERAL.IDX", 8);
  long p = 2, n = 0;
  while (p < endRecord) {
    long size = std::min(999L, endRecord - p);
    MessageHeader h = BuildHeader(PublicMessage("big", {}), ++n, 0, "GENERAL", size - 1);
    msg.Put(p, h.bytes());
    idx.Put(n, Pad(core::Bare(p), 8));
    p += size;
  }
  idx.Put(n + 1, Pad(core::Bare(p), 8));
  msg.Put(p, EndMarkerRecord());
  msg.Put(1, Pad(EditorBaseHeader(n, 0), 250));
}

TEST(Limits, FullBaseRefusesTheSaveAndWritesNothing) {
  BaseDir b;
  MakeFullBase(b, 32766);
  CheckReport report;
  OpenBase(b.files, "", "GENERAL", 0, RepairVariant::kReader, {}, &report);
  ASSERT_FALSE(report.repaired);
  long count = report.count;
  std::string idx = b.dir.Read("GENERAL.IDX");
  uint64_t msgSize = fs::file_size(b.Path("GENERAL.MSG"));

  try {
    AppendMessage(b.files, b.dirs, "GENERAL", 0, PublicMessage("Too much", {"a " + kEnd}));
    ADD_FAILURE() << "saved past record 32767";
  } catch (const SaveRefused& e) {
    EXPECT_STREQ(e.what(), kBaseFullText);
  }
  EXPECT_EQ(b.dir.Read("GENERAL.IDX"), idx);
  EXPECT_EQ(fs::file_size(b.Path("GENERAL.MSG")), msgSize);
  EXPECT_EQ(BaseHeaderCount(b.Msg("GENERAL", 1)), count);
  EXPECT_FALSE(fs::exists(b.Path("INDEX.MSG")));
  EXPECT_FALSE(fs::exists(b.Path("NET/GENERAL.NET")));

  // A header alone still fits: its end marker takes the last record.
  EXPECT_EQ(AppendMessage(b.files, b.dirs, "GENERAL", 0, PublicMessage("Last", {})), count + 1);
  EXPECT_EQ(b.Idx("GENERAL", count + 2), Pad("32767", 8));
  EXPECT_THROW(AppendMessage(b.files, b.dirs, "GENERAL", 0, PublicMessage("No", {})),
               SaveRefused);
}

TEST(Limits, MessageLongerThanItsRecordCountCanSayIsRefused) {
  BaseDir b;
  std::vector<std::string> lines(999, std::string(240, 'x') + " " + kEnd);
  EXPECT_THROW(AppendMessage(b.files, b.dirs, "GENERAL", 0, PublicMessage("Huge", lines)),
               SaveRefused);
  lines.resize(998);
  long n = AppendMessage(b.files, b.dirs, "GENERAL", 0, PublicMessage("Big", lines));
  auto base = OpenBase(b.files, "", "GENERAL", 0, RepairVariant::kReader);
  EXPECT_EQ(base->ReadHeader(n).recordCount(), 999);
  EXPECT_EQ(base->ReadText(n).size(), 998u);
}

}  // namespace
}  // namespace messages
