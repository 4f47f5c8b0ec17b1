// Text files as BASIC reads and writes them (OPEN ... FOR INPUT, OUTPUT, APPEND),
// opened by their DOS names.
#pragma once

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dos_names.h"
#include "core/platform/unique_fd.h"

namespace platform {

// Lines end in CR LF (a lone CR or LF ends a line too), Ctrl-Z ends the file, and a
// last line without a line end is still read. Opening a missing file is error 53.
class TextReader {
 public:
  using Where = std::source_location;
  TextReader(const DosFiles& files, std::string_view dosName, Where where = Where::current());
  // A reader over text already in memory.
  static TextReader FromText(std::string contents);

  bool Eof() const;
  // LINE INPUT#: the rest of the current line. Error 62 past the end.
  std::string LineInput(Where where = Where::current());
  // INPUT# of a text item: leading blanks and line ends skipped; a quoted item runs
  // to the closing quote and may hold commas; otherwise the item runs to a comma or
  // the line end, trailing blanks dropped. Error 62 past the end.
  std::string InputItem(Where where = Where::current());
  // INPUT# of a number: as BASIC reads it; an item that is not a number reads as 0.
  double InputNumber(Where where = Where::current());

 private:
  TextReader() = default;
  void SkipItemEnd();
  std::string data_;
  size_t pos_ = 0;
};

// The items of one line as INPUT# reads them (see TextReader::InputItem); an empty
// line has no items, and a trailing comma gives a last, empty item.
std::vector<std::string> SplitItems(std::string_view line);

// Reads a whole text file's lines (LINE INPUT# to the end). Error 53 when missing.
std::vector<std::string> ReadTextLines(const DosFiles& files, std::string_view dosName,
                                       std::source_location where = std::source_location::current());

// A text file written as BASIC writes it (FOR OUTPUT or FOR APPEND): PrintLine ends
// each line with CR LF. Print writes bytes as they are, so a file of any bytes can
// be written this way too.
class TextWriter {
 public:
  using Where = std::source_location;
  enum Mode { kOutput, kAppend };
  TextWriter(const DosFiles& files, std::string_view dosName, Mode mode, Where where = Where::current());
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Print(std::string_view text, Where where = Where::current());      // no line end
  void PrintLine(std::string_view text, Where where = Where::current());  // text + CR LF
  // BASIC's WRITE#: items quoted, separated by commas, CR LF at the end.
  void WriteItems(const std::vector<std::string>& items, Where where = Where::current());
  // Closes; errors (a full disk) are thrown here, not lost.
  void Close(Where where = Where::current());

 private:
  std::filesystem::path path_;
  UniqueFd fd_;
};

// Appends one line (text + CR LF) to a text file in one write, creating it if missing.
void AppendLine(const DosFiles& files, std::string_view dosName, std::string_view line,
                std::source_location where = std::source_location::current());

}  // namespace platform
