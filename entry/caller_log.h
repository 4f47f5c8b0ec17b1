// CALLER.LOG: 80-byte records; record 1 the header (the last entry record used and
// the total of calls), records 2..501 one entry per call in rotation.
#pragma once

#include <string>

#include "core/module.h"

namespace entry {

inline constexpr size_t kCallerLogRecordLength = 80;

struct CallerLogEntry {
  long record = 0;     // the record the entry went to
  long callTotal = 0;  // the new total of calls
};

// The entry text of this call for the new total `callTotal`: a registered caller
// with name and record number (and " (New User)" or the mail program's name), or
// an unregistered one.
std::string CallerLogText(core::Module& m, long callTotal, bool newUser);

// Counts the call in the header and writes its entry; creates the file when missing.
CallerLogEntry WriteCallerLog(core::Module& m, bool newUser);

}  // namespace entry
