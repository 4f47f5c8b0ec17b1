// DosFiles: the board's DOS file names and file services on the host file system.
//
// A DOS name ("C:\BBS\MSGS\GENERAL.MSG", "msgs\general.msg", "USER.DAT") becomes a
// host path through the drive map; every component is looked up without regard to
// case, and a file that does not exist yet is created with an upper-case name.
// Host failures become BoardError with the board's error numbers, naming the line
// of the caller that asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <source_location>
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
  using Where = std::source_location;

  // Every drive stands for `boardDir` until mapped otherwise; names without a drive
  // are taken relative to `boardDir` (the board's current directory).
  explicit DosFiles(std::filesystem::path boardDir);

  void MapDrive(char letter, std::filesystem::path hostDir);
  const std::filesystem::path& boardDir() const { return boardDir_; }

  // The host path of a DOS name, for the platform layer only. Existing components
  // are found without regard to case; missing ones are given in upper case, so a
  // new file gets an upper-case name.
  std::filesystem::path HostPath(std::string_view dosName) const;

  bool Exists(std::string_view dosName) const;  // a file or a directory
  bool IsDirectory(std::string_view dosName) const;
  bool IsFile(std::string_view dosName) const;  // there, and not a directory
  // A file the board could start as a program (a module file, the batch job).
  bool IsRunnable(std::string_view dosName) const;
  uint64_t FileLength(std::string_view dosName, Where where = Where::current()) const;  // 53 when missing
  // MKDIR; a name already there is error 75.
  void MakeDirectory(std::string_view dosName, Where where = Where::current());
  // True when the DOS directory `dosName` is `dosDir` or lies below it, as the host
  // resolves both (links and "..", another drive letter for the same place).
  bool IsWithin(std::string_view dosName, std::string_view dosDir) const;

  void Delete(std::string_view dosName, Where where = Where::current());                    // KILL; 53 when missing
  void Rename(std::string_view from, std::string_view to, Where where = Where::current());  // NAME; 53, 58
  // Free bytes on the drive that holds `dosName` (a drive "C:" or any path on it).
  uint64_t FreeSpace(std::string_view dosName, Where where = Where::current()) const;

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

}  // namespace platform
