// The search over the information directories: every file listed in directory 1 ..
// n of the information base path is scanned for a text, without regard to case, and
// the first place it occurs in a file is reported with the text around it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class BinaryFile;
class DosFiles;
}  // namespace platform

namespace textsearch {

// A file is read as 4096-byte blocks, each next one starting the text's length
// before the end of the last, so that a text across a boundary is found.
inline constexpr size_t kBlockSize = 4096;

// The text around a match at offset `p` of `block` for a text of `length`: from 20
// before the match, length + 160 characters, cut at the block's end; a CR and the
// character after it become one blank, then a vertical tab and the character after
// it; the piece of a word at the front and leading blanks are dropped.
std::string MatchContext(std::string_view block, size_t p, size_t length);

// The context of the first place `upperText` (upper case) occurs in the file, read
// as the blocks above; none when it does not occur or the file is shorter than it.
std::optional<std::string> ScanFile(const platform::BinaryFile& file, std::string_view upperText);

// What the search asks of its module; empty hooks are skipped.
struct SearchSteps {
  // A directory has been listed (before the stop is asked).
  std::function<void()> listed;
  // Then its listing is announced: `names` files of directory `directory` (base + k).
  std::function<void(const std::string& directory, size_t names)> listing;
  // Before each file is opened.
  std::function<void()> beforeFile;
  // A file in which the text occurs, with its context.
  std::function<void(const std::string& name, const std::string& context)> found;
  // Asked before each listing is announced, before each file, and after each match:
  // true stops the search.
  std::function<bool()> stop;
};

struct SearchCounts {
  long searched = 0;  // files listed
  long matched = 0;   // files in which the text occurs
  bool stopped = false;
};

// Directories base + 1 .. base + `directories` ("C:\INFO\" gives C:\INFO\1 ...), each
// listed by find-first with hidden and system files and no subdirectories, in
// listings of at most 1000 names; every name is searched, however many there are.
SearchCounts SearchDirectories(const platform::DosFiles& files, std::string_view base, int directories,
                               std::string_view upperText, const SearchSteps& steps);

}  // namespace textsearch
