// Building a translation's index and text files from a plain verse list, one verse a
// line: book abbreviation, chapter, ":", verse, a blank, the text ("Ge1:1 In the...").
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DosFiles;
}  // namespace platform

namespace scripture {

struct SourceBook {
  std::string abbreviation;
  std::vector<std::vector<std::string>> chapters;  // chapters[c - 1][v - 1]: the text
};

// The books of the list in their order. Malformed lines, chapters or verses out of
// order, and text the files cannot hold throw std::runtime_error naming the line.
std::vector<SourceBook> ParseVerseList(std::string_view list);

// The names callers type for the 66 books of the KJV, without their final blank.
const std::array<std::string_view, 66>& KjvBookNames();

// Why these names (without final blanks) cannot be a translation's names, or empty:
// each must fit the header, hold no ":" or "-", and no name may begin a later one.
std::string CheckBookNames(const std::vector<std::string>& names);

struct BuiltTranslation {
  std::string index;                   // <code>.IDX
  std::vector<std::string> textFiles;  // <code>1.RND, <code>2.RND, ...
};

// Lays the books out. `newFileBefore` lists the book numbers (2..66) that begin a new
// text file. Throws std::runtime_error when the books do not fit the formats.
BuiltTranslation BuildTranslation(const std::vector<SourceBook>& books,
                                  const std::vector<std::string>& names,
                                  const std::vector<int>& newFileBefore);

// Writes the files into `directory` (a DOS path prefix: "" or ending in a backslash),
// each under a temporary name first so that a failed build leaves no half-written
// file in place.
void WriteTranslation(const BuiltTranslation& built, platform::DosFiles& files,
                      std::string_view directory, std::string_view code);

}  // namespace scripture
