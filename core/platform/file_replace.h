// Files that are rewritten whole: the new copy takes the old one's place in one
// step, and private files are made so before anything is written to them. Two
// programs rewriting the same file at once hold a RecordLock (record_lock.h).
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

}  // namespace platform
