/*
 * Checks presence and length first, then reads the whole file into lines before the first one goes
 * to the caller.
 */
#include "entry/show_text_file.h"

#include <string>
#include <vector>

#include "core/console.h"
#include "core/platform/dos_files.h"

namespace entry {

void ShowTextFile(core::Module& m, std::string_view name) {
  if (!m.files.IsFile(name)) return;
  if (m.files.FileLength(name) == 0) {
    m.files.Delete(name);
    return;
  }
  for (const std::string& line : platform::ReadTextLines(m.files, name)) core::Send(m, line);
}

}  // namespace entry
