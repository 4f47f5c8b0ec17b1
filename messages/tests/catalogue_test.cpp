/*
 * Checks how catalogue entries are looked up and listed, using a MESSAGES.DEF written to a
 * temporary folder. Most tests build the same small catalogue and ask FindEntry for a name within
 * a section, with a caller's level and gender class. Others pass the found entry to TakeOverEntry
 * and look at the session, or list entries without such a caller. The last test starts with no
 * catalogue file at all.
 */
#include "messages/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/platform/dos_files.h"
#include "core/session_messages.h"
#include "core/session_state.h"
#include "tests/support/temp_dir.h"

namespace messages {
namespace {

using testing::ElementsAre;
using testing_support::TempDir;

// A "*" line opens a section and the next line names it. Entries give name, M for a base or D for
// a directory, level, restriction, co-sysop and description. DUP stands twice on purpose, the
// level 9 copy first, and YOUTH and SUB are both directory entries and section names.
const char* kCatalogue =
    "*\r\n"
    "MESSAGES\r\n"
    "GENERAL,M,0,A,,General discussion\r\n"
    "DUP,M,9,A,,Sysop's copy\r\n"
    "PASTORS,M,0,P,,Pastors only\r\n"
    "MEN,M,0,Y,,Men only\r\n"
    "WOMEN,M,0,X,,Women only\r\n"
    "YOUTH,D,0,A,,Youth boards\r\n"
    "DUP,M,0,A,,Everyone's copy\r\n"
    "*\r\n"
    "YOUTH\r\n"
    "TEENS,M,10,A,\"SAM LEE, JR\",For teenagers\r\n"
    "SUB,D,0,A,,Deeper\r\n"
    "*\r\n"
    "SUB\r\n"
    "DEEP,M,0,A,,Deep base\r\n";

// `dir` must stay declared before `files`, which is built from its path.
struct Catalogue {
  TempDir dir;
  platform::DosFiles files{dir.path()};
  Catalogue() { dir.Write("MESSAGES.DEF", kCatalogue); }
};

bool Found(Catalogue& c, std::string_view section, std::string_view name, long level,
           std::string_view genderClass) {
  return FindEntry(c.files, section, name, level, genderClass).entry.has_value();
}

TEST(FindEntry, RestrictionsAgainstEachGenderClass) {
  Catalogue c;
  struct Case {
    const char* base;
    // The expected result for a caller of class "Y", "X" and "P", in that order.
    bool y, x, p;
  } cases[] = {
      {"GENERAL", true, true, true},
      {"PASTORS", false, false, true},
      {"MEN", true, false, true},
      {"WOMEN", false, true, true},
  };
  for (const Case& k : cases) {
    // Level 0 is enough for these four bases, so only the restriction can decide.
    EXPECT_EQ(Found(c, "MESSAGES", k.base, 0, "Y"), k.y) << k.base;
    EXPECT_EQ(Found(c, "MESSAGES", k.base, 0, "X"), k.x) << k.base;
    EXPECT_EQ(Found(c, "MESSAGES", k.base, 0, "P"), k.p) << k.base;
  }
}

TEST(FindEntry, EntryTheCallerMayNotEnterDoesNotStopTheScan) {
  Catalogue c;
  // At level 1 the first DUP, level 9, is refused and the scan goes on to the level 0 copy. At
  // level 9 the first copy is open and wins by its place in the file.
  auto low = FindEntry(c.files, "MESSAGES", "DUP", 1, "Y").entry;
  ASSERT_TRUE(low);
  EXPECT_EQ(low->description, "Everyone's copy");
  auto high = FindEntry(c.files, "MESSAGES", "DUP", 9, "Y").entry;
  ASSERT_TRUE(high);
  EXPECT_EQ(high->description, "Sysop's copy");
  // The level itself is enough: TEENS needs 10, so 9 fails and 10 passes.
  EXPECT_FALSE(Found(c, "YOUTH", "TEENS", 9, "Y"));
  EXPECT_TRUE(Found(c, "YOUTH", "TEENS", 10, "Y"));
}

TEST(FindEntry, NestedDirectoriesWalkedSectionBySection) {
  Catalogue c;
  core::SessionState state;
  core::SectionName(state) = "MESSAGES";
  for (const char* name : {"YOUTH", "SUB"}) {
    auto found = FindEntry(c.files, core::SectionName(state), name, 0, "X");
    ASSERT_TRUE(found.entry) << name;
    EXPECT_TRUE(found.entry->isDirectory());
    // This moves the session into the directory just found, so the next round looks for SUB inside
    // YOUTH. Without it SUB would be sought in MESSAGES, where it is not listed.
    TakeOverEntry(state, *found.entry);
  }
  EXPECT_EQ(core::SectionName(state), "SUB");
  EXPECT_EQ(core::DirectoryPath(state), "YOUTH\\SUB\\");
  // Entering a directory leaves the base name blank; only the base taken over below fills it.
  EXPECT_EQ(state.messageBaseName(), "   ");

  auto deep = FindEntry(c.files, "SUB", "DEEP", 0, "X");
  ASSERT_TRUE(deep.entry);
  TakeOverEntry(state, *deep.entry);
  EXPECT_EQ(state.messageBaseName(), "DEEP");
  EXPECT_EQ(core::BaseRestriction(state), "A");

  // Each section ends at the next "*": names of other sections are not found.
  EXPECT_FALSE(Found(c, "YOUTH", "DEEP", 0, "X"));
  EXPECT_FALSE(Found(c, "YOUTH", "GENERAL", 0, "X"));
  EXPECT_FALSE(Found(c, "NOSUCH", "GENERAL", 0, "X"));
  // YOUTH is found here as an entry of MESSAGES, although a section bears the same name.
  EXPECT_TRUE(Found(c, "MESSAGES", "YOUTH", 0, "X"));
}

TEST(FindEntry, QuotedItemKeepsItsComma) {
  Catalogue c;
  core::SessionState state;
  auto teens = FindEntry(c.files, "YOUTH", "TEENS", 10, "Y").entry;
  ASSERT_TRUE(teens);
  TakeOverEntry(state, *teens);
  // The quotes are dropped and the comma inside them does not split the item. The description
  // checked below would be wrong if the later items had shifted.
  EXPECT_EQ(core::CoSysop(state), "SAM LEE, JR");
  EXPECT_EQ(core::MessageBaseLevel(state), 10);
  EXPECT_EQ(teens->description, "For teenagers");
}

TEST(ListSection, EntriesOfOneSectionInFileOrder) {
  Catalogue c;
  std::vector<std::string> names;
  for (const auto& e : ListSection(c.files, "YOUTH")) names.push_back(e.name);
  // DEEP is absent, because listing a section does not go down into its directories.
  EXPECT_THAT(names, ElementsAre("TEENS", "SUB"));
  names.clear();
  for (const auto& e : AllEntries(c.files)) names.push_back(e.name);
  // Both copies of DUP appear: no level or restriction is applied, and the sections follow one
  // another as in the file.
  EXPECT_THAT(names, ElementsAre("GENERAL", "DUP", "PASTORS", "MEN", "WOMEN", "YOUTH", "DUP",
                                 "TEENS", "SUB", "DEEP"));
}

TEST(FindEntry, MissingOrEmptyCatalogueEndsTheSession) {
  TempDir dir;
  platform::DosFiles files(dir.path());
  EXPECT_TRUE(FindEntry(files, "MESSAGES", "GENERAL", 0, "Y").catalogueMissing);
  dir.Write("MESSAGES.DEF", "");
  EXPECT_TRUE(FindEntry(files, "MESSAGES", "GENERAL", 0, "Y").catalogueMissing);
  // The empty file was written just above, so its absence shows that the lookup removed it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "MESSAGES.DEF"));
}

}  // namespace
}  // namespace messages
