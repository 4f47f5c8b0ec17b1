// Small scripture files made by hand for the tests: an index laid out record by
// record and text blocks written byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/platform/dos_files.h"
#include "scripture/scripture_files.h"
#include "scripture/scripture_reader.h"
#include "tests/support/temp_dir.h"

namespace scripture::testing {

inline const std::string M(1, kVerseMarker);  // the verse marker
inline const std::string C = M + "@";         // a chapter mark

// One block: the bytes given, blank-padded to 1024.
inline std::string Block(std::string bytes) {
  bytes.resize(kBlockLength, ' ');
  return bytes;
}

struct FixtureBook {
  std::string name;  // with its final blank
  int firstBlock = 0;
  int endBlock = 1;
  int fileNumber = 1;
  std::vector<ChapterSlot> slots;  // chapter 1, 2, ...
};

// The index bytes: header, then chapter records placed by the reading rule; where
// two chapters share a slot the earlier one keeps it.
inline std::string IndexBytes(const std::vector<FixtureBook>& books) {
  std::vector<std::string> records;
  for (const FixtureBook& b : books) {
    long h = static_cast<long>(records.size()) + 1;
    long count = 0;
    int chapters = static_cast<int>(b.slots.size());
    for (int c = 1; c <= chapters; ++c) count = std::max(count, ChapterRecordNumber(h, c) - h);
    BookHeader header;
    header.SetName(b.name);
    header.SetNextHeader(static_cast<int>(h + count + 1));
    header.SetFirstBlock(b.firstBlock);
    header.SetEndBlock(b.endBlock);
    header.SetChapterCount(chapters);
    header.SetTextFileNumber(b.fileNumber);
    records.push_back(header.bytes());
    std::vector<ChapterRecord> chapterRecords(static_cast<size_t>(count));
    std::set<std::pair<long, int>> taken;
    for (int c = 1; c <= chapters; ++c) {
      long r = ChapterRecordNumber(h, c);
      if (taken.insert({r, ChapterSlotIndex(c)}).second) {
        chapterRecords[static_cast<size_t>(r - h - 1)].SetSlot(ChapterSlotIndex(c),
                                                               b.slots[static_cast<size_t>(c - 1)]);
      }
    }
    for (auto& r : chapterRecords) records.push_back(r.bytes());
  }
  std::string out;
  for (auto& r : records) out += r;
  return out;
}

// A named book given as its blocks (each blank-padded to 1024).
struct BlockBook {
  std::string name;  // with its final blank
  std::vector<std::string> blocks;
};

// The index and text file 1 of a translation of 66 books: those given, then books
// named "B<n> " of one block and one chapter ("1 Book <n> one", "2 Book <n> two").
// Each chapter's slot and verse count are read from the marks of the blocks.
struct SmallTranslation {
  std::string index;
  std::string text;
};
inline SmallTranslation MakeTranslation(std::vector<BlockBook> books) {
  for (int b = static_cast<int>(books.size()) + 1; b <= kBookCount; ++b) {
    std::string n = std::to_string(b);
    books.push_back({"B" + n + " ", {C + M + "1 Book " + n + " one" + M + "2 Book " + n + " two"}});
  }
  SmallTranslation t;
  std::vector<FixtureBook> index;
  for (const BlockBook& book : books) {
    FixtureBook f{book.name, static_cast<int>(t.text.size() / kBlockLength), 0, 1, {}};
    for (const std::string& block : book.blocks) {
      const int k = static_cast<int>(t.text.size() / kBlockLength);
      for (size_t at = 0; (at = block.find(kVerseMarker, at)) != std::string::npos; ++at) {
        if (at + 1 < block.size() && block[at + 1] == kChapterSign) {
          f.slots.push_back({k, 0});
        } else if (!f.slots.empty()) {
          ++f.slots.back().verseCount;
        }
      }
      t.text += Block(block);
    }
    f.endBlock = static_cast<int>(t.text.size() / kBlockLength);
    index.push_back(f);
  }
  t.index = IndexBytes(index);
  return t;
}

// A board directory in a temporary folder with a scripture directory SCRIPT.
class ScriptureDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(root_ / "SCRIPT");
    files_ = std::make_unique<platform::DosFiles>(root_);
    sf_ = std::make_unique<ScriptureFiles>(*files_, "SCRIPT\\",
                                           [this](const std::string& l) { lines_.push_back(l); });
  }
  void TearDown() override { sf_.reset(); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / "SCRIPT" / name, std::ios::binary) << bytes;
  }

  // The verse text of a reference as the sink receives it, pieces joined.
  std::vector<std::string> Pieces(std::string_view reference, bool* found = nullptr) {
    std::vector<std::string> pieces;
    auto ref = LookupReference(*sf_, reference);
    if (!ref) return pieces;
    bool ended = false;
    VerseSink sink{[&](const std::string& p) { pieces.push_back(p); }, [&] { ended = true; }};
    bool ok = ReadVerses(*sf_, *ref, sink);
    EXPECT_TRUE(ended);
    if (found) *found = ok;
    return pieces;
  }

  static std::string Joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (auto& p : pieces) all += p;
    return all;
  }

  testing_support::TempDir dir_;
  const std::filesystem::path root_ = dir_.path();
  std::unique_ptr<platform::DosFiles> files_;
  std::unique_ptr<ScriptureFiles> sf_;
  std::vector<std::string> lines_;
};

}  // namespace scripture::testing
