// WNEWS: the board's bulletins, news and other texts. The caller walks the same tree
// of INFO.DEF as in the file module; a text named there (or typed at the prompt) is
// looked for in the information directory and its numbered sub-directories, unpacked
// into the work directory when it is archived, and shown page by page.
#pragma once

#include <memory>
#include <string>

#include "core/module.h"
#include "core/platform/scratch_folder.h"
#include "files/area.h"

namespace files {

core::ModuleInfo NewsInfo();
// The module's body; it leaves by handing over.
void InformationAndNews(core::Module& m);

// What one visit keeps between menus.
struct NewsVisit {
  AreaState area;
  // The folder below the work directory that holds the unpacked copy shown last;
  // it goes at the next menu, or with the visit (a lost carrier too).
  std::unique_ptr<platform::ScratchFolder> unpacked;
};

// Looks for the text `requested` (a name without extension) and shows it (then the
// menu follows), or says it is missing or names several (then the prompt).
AreaNext LocateText(core::Module& m, NewsVisit& v, const std::string& requested);
// Shows `file` (a DOS name), found in `directory`; archives are unpacked first.
AreaNext ShowText(core::Module& m, NewsVisit& v, const std::string& directory, const std::string& name,
                  const std::string& requested);
// Tells the caller and the sysop's log that `requested` is missing.
AreaNext MissingText(core::Module& m, const std::string& requested);

}  // namespace files
