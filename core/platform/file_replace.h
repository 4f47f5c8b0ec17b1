// Files that are rewritten whole: the new copy takes the old one's place in one
// step, private files are made so before anything is written to them, and a lock
// keeps two programs from rewriting the same file at once.
#pragma once

#include <source_location>
#include <string_view>

namespace platform {

class DosFiles;

// Makes `from` durable and puts it in the place of `to` in one step: whatever
// happens meanwhile, `to` is either its old self or the whole of `from`.
void ReplaceFile(const DosFiles& files, std::string_view from, std::string_view to,
                 std::source_location where = std::source_location::current());

// Creates `dosName` empty (or empties it), readable and writable by the board's
// own user only, for a file that will hold what others must not read.
void CreatePrivateFile(const DosFiles& files, std::string_view dosName,
                       std::source_location where = std::source_location::current());

// An exclusive lock on `dosName` (created when missing) held while the object
// lives. Another holder is waited for at most `seconds`; then error 70.
class FileLock {
 public:
  FileLock(const DosFiles& files, std::string_view dosName, double seconds = 30,
           std::source_location where = std::source_location::current());
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace platform
