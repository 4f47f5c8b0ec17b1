// SEEKER in dialogue with a scripted caller, on a small KJV of the test's own: GEN
// (two chapters), JOHN (chapter 3 has 16 verses, verse 16 runs on into the next
// block) and one-chapter books B3 .. B66.
#include "scripture/seeker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/numbers.h"
#include "core/session_board.h"
#include "scripture/tests/scripture_fixture.h"
#include "tests/support/dialogue.h"

namespace scripture::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

std::string JohnThree() {
  std::string text = C;
  for (int v = 1; v <= 15; ++v) text += M + core::Bare(v) + " John three " + core::Bare(v) + " word";
  return text + M + "16 For God so loved the world,";
}

struct SeekerCall : testing_support::Dialogue {
  SeekerCall() {
    m.info = SeekerInfo();
    core::ScriptureDirectory(state) = "SCRIPT\\";
    state.screenLines() = 1000;
    SmallTranslation t = MakeTranslation({
        {"GEN ", {C + M + "1 In the beginning God created" + M + "2 And God saw the light",
                  C + M + "1 And God called the light Day"}},
        {"JOHN ", {C + M + "1 In the beginning was the Word", C + M + "1 a marriage in Cana",
                   JohnThree(), "that he gave his only begotten Son" + M + "17 For God sent not his Son"}},
    });
    dir.Write("SCRIPT/KJV.IDX", t.index);
    dir.Write("SCRIPT/KJV1.RND", t.text);
  }
  std::vector<std::string> Said() const { return line.Lines(); }
  // Each part of the keys arrives when the board waits for a key: keys typed during a
  // search would be taken by its abort poll.
  core::HandOverTarget Call(std::initializer_list<std::string_view> parts) {
    double at = 0;
    for (std::string_view keys : parts) line.TypeAfter(at++, keys);
    return Run(RunSeeker);
  }
};

// The lines from the first one equal to `from` on.
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& from) {
  auto at = std::find(lines.begin(), lines.end(), from);
  return std::vector<std::string>(at, lines.end());
}

TEST(Seeker, WelcomeReferencesAndQuit) {
  SeekerCall c;
  c.state.terminalWidth() = 60;
  const core::HandOverTarget to =
      c.Call({"R" "JOHN 3:16\r" "john 3:15-17\r" "JOHN 3:40\r" "JON 3:16\r" "?\r" "\r" "Q"});
  EXPECT_EQ(to.file, "WPLAY.OVL");
  const auto said = c.Said();
  EXPECT_EQ(said.at(0), "Welcome to SEEKER online Bible Search & Referance program ");
  EXPECT_THAT(said, Contains("KJV SEEKER - (R)eference, (S)earch, (T)ranslation Reference"));
  // One verse after the reference up to ":"; a range under the reference, as one text;
  // both broken before column 56, the verse that ran on into the next block joined.
  EXPECT_THAT(From(said, "Enter reference (? for Book list) JOHN 3:16"),
              ::testing::IsSupersetOf({"JOHN 3:16 For God so loved the world, that he gave", "his only begotten Son"}));
  EXPECT_THAT(From(said, "Enter reference (? for Book list) john 3:15-17"),
              ::testing::IsSupersetOf({"JOHN 3:15-17", "15 John three 15 word 16 For God so loved the world,",
                                       "that he gave his only begotten Son 17 For God sent", "not his Son"}));
  EXPECT_THAT(said, Contains(" 17 verses in JOHN chapter 3"));
  EXPECT_THAT(said, Contains("Check book spelling -->JON 3:16"));
  EXPECT_THAT(said, Contains("GEN    JOHN    B3    B4    B5    B6    B7    B8    B9"));
  EXPECT_THAT(said, Contains("KJV SEEKER - (R)eference, (S)earch, (T)ranslation Quit"));
}

TEST(Seeker, SearchListsPrintsAndStoresEachVerseOnce) {
  SeekerCall c;
  c.Call({"S" "god\r" "JOHN\r" "GEN\r" "L",  // a backward range, listed
          "S" "GOD\r" "GEN\r" "GEN\r" "P",  // printed
          "S" "in\r" "?\r" "JOHN\r" "\r" "GEN\r" "JOHN\r" "S",  // "?", and Enter at the last book
          "Y" "N" "Q"});
  const auto said = c.Said();
  EXPECT_THAT(From(said, " - Press A to Abort search -"),
              ::testing::IsSupersetOf({"Searching - GEN", " 1:1,  1:2,  2:1, ", "Searching - JOHN",
                                       " 3:16,  3:17, ",
                                       " Done searching in 0 seconds, with 5 references found\a"}));
  EXPECT_THAT(said, Contains("GEN  1:1 In the beginning God created"));
  EXPECT_THAT(said, Contains("GEN  2:1 And God called the light Day"));
  EXPECT_THAT(said, Contains(" Done searching in 0 seconds, with 3 references found\a"));
  // Stored: the search word on a line of its own, then the book's verses on one line.
  EXPECT_THAT(From(said, "You have  3 Verses stored"),
              ElementsAre("You have  3 Verses stored", "", "View any of them now? Yes", "Here is what is stored...",
                          "\"in\", ", "KJV GEN 1:1, ", "KJV JOHN 1:1,  2:1, ", "Clear the verses stored in Memory? No",
                          "", "KJV SEEKER - (R)eference, (S)earch, (T)ranslation Quit"));
}

TEST(Seeker, AnAbortKeyStopsTheSearchAtTheNextBlock) {
  SeekerCall c;
  c.line.Type("S" "the\r" "GEN\r" "B66\r" "L");
  c.line.TypeAfter(0.5, "A");  // arrives while the first "Searching - " line waits
  c.state.nullsDelay() = 100;  // each line written takes a second of the call's clock
  c.line.TypeAfter(60, "Q");
  EXPECT_EQ(c.Run(RunSeeker).file, "WPLAY.OVL") << "the abort key is not left to the main prompt";
  const auto said = c.Said();
  EXPECT_THAT(said, Contains("** Abort **"));
  EXPECT_THAT(said, Not(Contains("Searching - JOHN")));
  EXPECT_THAT(said, Contains(::testing::StartsWith(" Done searching in")));
}

TEST(Seeker, TranslationsOpenWhenTheirFilesAreThereAndAnUnknownCodeIsKjv) {
  SeekerCall c;
  c.dir.Write("SCRIPT/NAS.IDX", c.dir.Read("SCRIPT/KJV.IDX"));
  c.dir.Write("SCRIPT/NAS1.RND", c.dir.Read("SCRIPT/KJV1.RND"));
  c.Call({"T" "NIV\r", "T" "nas\r", "T" "XYZ\r", "Q"});
  const auto said = c.Said();
  EXPECT_THAT(From(said, "Current translation is KJV"),
              IsSupersetOf({"Enter your preference (KJV-NAS-NIV-RSV-NKJ) NIV", "Translation not available",
                            "KJV SEEKER - (R)eference, (S)earch, (T)ranslation Translation"}));
  EXPECT_THAT(From(said, "Enter your preference (KJV-NAS-NIV-RSV-NKJ) nas"),
              IsSupersetOf({"NAS SEEKER - (R)eference, (S)earch, (T)ranslation Translation", "Current translation is NAS",
                            "Enter your preference (KJV-NAS-NIV-RSV-NKJ) XYZ",
                            "KJV SEEKER - (R)eference, (S)earch, (T)ranslation Quit"}));
  EXPECT_EQ(std::count(said.begin(), said.end(), "Translation not available"), 1);
  EXPECT_TRUE(c.ErrorLog().empty());
}

TEST(Seeker, AMissingIndexGoesToTheErrorHandler) {
  SeekerCall c;
  std::filesystem::remove(c.dir.path() / "SCRIPT" / "KJV.IDX");
  const core::HandOverTarget to = c.Call({});
  EXPECT_EQ(to.file, "WMENU.OVL");
  ASSERT_EQ(c.ErrorLog().size(), 1u);
  EXPECT_THAT(c.ErrorLog()[0], HasSubstr("SEEKER - Bible Search Error"));
}

TEST(Seeker, TheStoredListStopsAtItsLimitWithANotice) {
  SeekerCall c;
  c.line.Type("beginning\r" "GEN\r" "JOHN\r" "S");
  c.Run([](core::Module& m) {
    Seeker k(m);
    LoadBookTable(k.sf, "KJV");
    k.stored.resize(kStoredVerseLimit - 2, StoredVerse{"KJV GEN 1:1", 7});
    WordSearch(k);
    EXPECT_EQ(k.stored.size(), kStoredVerseLimit);
    EXPECT_EQ(k.stored.back().text, "KJV GEN 1:1");
  });
  EXPECT_THAT(c.Said(), Contains("Memory is full - no more verses can be stored"));
  EXPECT_THAT(c.Said(), Contains(" Done searching in 0 seconds, with 2 references found\a"));
}

}  // namespace
}  // namespace scripture::testing
