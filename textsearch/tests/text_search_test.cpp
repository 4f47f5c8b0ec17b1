// The file scan and the directory search on files made in the test.
#include "textsearch/text_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/platform/binary_file.h"
#include "core/platform/dos_names.h"
#include "tests/support/temp_dir.h"

namespace textsearch {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

struct Scan {
  testing_support::TempDir dir;
  platform::DosFiles files{dir.path()};
  std::optional<std::string> operator()(const std::string& bytes, std::string_view text) {
    dir.Write("F.TXT", bytes);
    return ScanFile(platform::BinaryFile(files, "F.TXT"), text);
  }
};

// Filler text of `n` characters: words of x's.
std::string Words(size_t n) {
  std::string s;
  while (s.size() < n) s += "xxxx ";
  s.resize(n);
  return s;
}

TEST(ScanFile, FirstPlaceInAnyCaseAcrossBlocksAndRuns) {
  Scan scan;
  // Twice: the first place is the one reported.
  EXPECT_THAT(scan("the first Lamp here, and another LAMP there", "LAMP"),
              Optional(std::string("first Lamp here, and another LAMP there")));
  // Across the first 4096-byte boundary, and across a boundary of the long reads.
  EXPECT_THAT(scan(Words(4090) + "still waters" + Words(100), "STILL WATERS"),
              Optional(::testing::HasSubstr("xxxx still waters")));
  EXPECT_THAT(scan(Words(262140) + "still waters" + Words(100), "STILL WATERS"),
              Optional(::testing::HasSubstr("xxxx still waters")));
  EXPECT_EQ(scan("lamp", "LAMPS"), std::nullopt) << "shorter than the text";
  EXPECT_EQ(scan(Words(9000), "LAMP"), std::nullopt);
  EXPECT_EQ(scan("", "LAMP"), std::nullopt);
}

TEST(ScanFile, TheContextEndsWithTheBlockThatFoundTheText) {
  Scan scan;
  // Blocks of a 5-byte text start every 4091 bytes; block 1 (4091 .. 8186) is the
  // first to hold a text at 8180, which leaves 2 bytes after it.
  EXPECT_THAT(scan(Words(8180) + "LAMPS" + std::string(200, 'y'), "LAMPS"),
              Optional(std::string("xxxx xxxx xxxx LAMPSyy")));
}

TEST(MatchContext, LineBreaksBlanksAndTheCutWord) {
  struct Case {
    const char* block;
    size_t p;
    const char* context;
  } cases[] = {
      {"one two three four five six seven eight nine ten LAMP at last", 49,
       "eight nine ten LAMP at last"},  // from 20 before, the cut word dropped
      {"LAMP\r\nof the\r\nbody", 0, "of the body"},  // CR and LF one blank; the match is the cut word
      {"a LAMP\r\n\r\nlit\v\fup", 2, "LAMP  lit up"},
      {"  LAMP", 2, "LAMP"},
      {"LAMPLIGHT", 0, "LAMPLIGHT"},  // no blank at all: as it is
  };
  for (const Case& c : cases) EXPECT_EQ(MatchContext(c.block, c.p, 4), c.context) << c.block;
}

TEST(SearchDirectories, EveryFileOfEveryDirectoryOnceAndOnlyItsCounts) {
  testing_support::TempDir dir;
  platform::DosFiles files(dir.path());
  // Directory 1 holds more than 1000 names: all are searched, announced once.
  for (int i = 0; i < 1001; ++i) dir.Write("INFO/1/F" + std::to_string(1000 + i) + ".TXT", "nothing here");
  dir.Write("INFO/1/LAMP.TXT", "the LAMP");
  dir.Write("INFO/2/A.TXT", "a lamp, a lamp");
  dir.Write("INFO/2/SUB/B.TXT", "a lamp below");  // subdirectories are not searched
  dir.Write("INFO/3/C.TXT", "a lamp in a directory past the caller's reach");
  std::vector<std::string> listings, found;
  SearchSteps steps;
  steps.listing = [&](const std::string& d, size_t n) { listings.push_back(d + " " + std::to_string(n)); };
  steps.found = [&](const std::string& name, const std::string&) { found.push_back(name); };
  SearchCounts counts = SearchDirectories(files, "INFO\\", 2, "LAMP", steps);
  EXPECT_THAT(listings, ElementsAre("INFO\\1 1002", "INFO\\2 1"));
  EXPECT_THAT(found, ElementsAre("LAMP.TXT", "A.TXT"));
  EXPECT_EQ(counts.searched, 1003);
  EXPECT_EQ(counts.matched, 2);
  EXPECT_FALSE(counts.stopped);

  counts = SearchDirectories(files, "INFO\\", 0, "LAMP", steps);
  EXPECT_EQ(counts.searched, 0);
  EXPECT_EQ(counts.matched, 0);
}

}  // namespace
}  // namespace textsearch
