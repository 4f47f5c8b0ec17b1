// DosFiles: the board's DOS file names and file services on the host file system.
//
// A DOS name ("C:\BBS\MSGS\GENERAL.MSG", "msgs\general.msg", "USER.DAT") becomes a
// host path through the drive map; every component is looked up without regard to
// case, and a file that does not exist yet is created with an upper-case name.
// Host failures become BoardError with the board's error numbers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS file attributes, as find-first reports and filters them.
enum DosAttribute : int {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};
// Read-only, hidden, system and archive files; no directories, no volume label.
inline constexpr int kFileSearchMask = 0x27;

class DosFiles {
 public:
  // Every drive stands for `boardDir` until mapped otherwise; names without a drive
  // are taken relative to `boardDir` (the board's current directory).
  explicit DosFiles(std::filesystem::path boardDir);

  void MapDrive(char letter, std::filesystem::path hostDir);
  const std::filesystem::path& boardDir() const { return boardDir_; }

  // The host path of a DOS name. Existing components are found without regard to
  // case; missing ones are given in upper case, so a new file gets an upper-case name.
  std::filesystem::path HostPath(std::string_view dosName) const;
  bool Exists(std::string_view dosName) const;        // a file or a directory
  bool IsDirectory(std::string_view dosName) const;
  uint64_t FileLength(std::string_view dosName) const;  // error 53 when missing

  void Delete(std::string_view dosName);                         // KILL; 53 when missing
  void Rename(std::string_view from, std::string_view to);       // NAME; 53, 58
  void MakeDirectory(std::string_view dosName);                  // MKDIR
  // Free bytes on the drive that holds `dosName` (a drive "C:" or any path on it).
  uint64_t FreeSpace(std::string_view dosName) const;

  // DOS find-first/find-next over `pattern` (a path whose last component may hold
  // * and ?): the names (without directory) of at most `limit` entries whose
  // attributes pass `attributeMask` as DOS passes them. Host names that are not valid
  // 8.3 names are not seen. A pattern without a dot matches only names without an
  // extension. A missing directory gives no names.
  std::vector<std::string> MatchFiles(std::string_view pattern,
                                      int attributeMask = kFileSearchMask,
                                      size_t limit = 1000) const;

  // DOS attributes of a host file: directory, read-only from the owner's write bit,
  // and the rest from the user.DOSATTRIB extended attribute where the host keeps one.
  static int Attributes(const std::filesystem::path& hostPath);

 private:
  std::filesystem::path boardDir_;
  std::map<char, std::filesystem::path> drives_;
};

// True when `name` is a valid DOS 8.3 name (no path).
bool IsDosName(std::string_view name);
// DOS wildcard match of an 8.3 name against an 8.3 pattern, field by field.
bool MatchDosPattern(std::string_view pattern, std::string_view name);

// A random-access file of fixed-length records (BASIC's OPEN ... FOR RANDOM),
// records numbered from 1. The file is created when missing.
class RecordFile {
 public:
  // kReadOnly opens an existing file for reading only: a missing file (or a
  // directory of that name) is error 53, and nothing is created.
  enum Access { kReadWrite, kReadOnly };
  RecordFile(const DosFiles& files, std::string_view dosName, size_t recordLength,
             Access access = kReadWrite);
  RecordFile(const std::filesystem::path& hostPath, size_t recordLength, Access access = kReadWrite);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  size_t recordLength() const { return recordLength_; }
  // Whole records in the file (a torn last record does not count).
  long RecordCount() const;
  uint64_t Length() const;
  // Record `n` (from 1). A record past the end reads as zero bytes; a torn last
  // record reads as far as it goes, padded with zero bytes.
  std::string Get(long n) const;
  // Records `first` .. `first` + `count` - 1 in one read, as far as the file goes.
  std::string GetRecords(long first, long count) const;
  // Writes record `n`, padded with zero bytes or cut to the record length; writing
  // past the end extends the file.
  void Put(long n, std::string_view bytes);
  // Cuts the file to `records` whole records.
  void Truncate(long records);
  void Flush();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  size_t recordLength_;
  int fd_ = -1;
};

// A text file read as BASIC reads it (OPEN ... FOR INPUT): lines end in CR LF (a lone
// CR or LF ends a line too), Ctrl-Z ends the file, and a last line without a line
// end is still read. Opening a missing file is error 53.
class TextReader {
 public:
  TextReader(const DosFiles& files, std::string_view dosName);
  explicit TextReader(const std::filesystem::path& hostPath);
  // A reader over text already in memory.
  static TextReader FromText(std::string contents);

  bool Eof() const;
  // LINE INPUT#: the rest of the current line. Error 62 past the end.
  std::string LineInput();
  // INPUT# of a text item: leading blanks and line ends skipped; a quoted item runs
  // to the closing quote and may hold commas; otherwise the item runs to a comma or
  // the line end, trailing blanks dropped. Error 62 past the end.
  std::string InputItem();
  // INPUT# of a number: as BASIC reads it; an item that is not a number reads as 0.
  double InputNumber();
  // Everything not yet read.
  std::string_view Rest() const;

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
std::vector<std::string> ReadTextLines(const DosFiles& files, std::string_view dosName);

// A text file written as BASIC writes it (FOR OUTPUT or FOR APPEND): PrintLine ends
// each line with CR LF.
class TextWriter {
 public:
  enum Mode { kOutput, kAppend };
  TextWriter(const DosFiles& files, std::string_view dosName, Mode mode);
  TextWriter(const std::filesystem::path& hostPath, Mode mode);
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Print(std::string_view text);      // no line end
  void PrintLine(std::string_view text);  // text + CR LF
  // BASIC's WRITE#: items quoted, separated by commas, CR LF at the end.
  void WriteItems(const std::vector<std::string>& items);
  void Close();  // flushes; errors (a full disk) are thrown here, not lost

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Appends one line (text + CR LF) to a text file in one write, creating it if missing.
void AppendLine(const DosFiles& files, std::string_view dosName, std::string_view line);

}  // namespace platform
