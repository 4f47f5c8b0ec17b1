// WSEARCH: the caller types a text, and every file of the board's information
// directories is searched for it; the files that hold it are listed by name, or by
// name with the text around the place found.
#pragma once

#include <string>
#include <string_view>

#include "core/module.h"

namespace textsearch {

core::ModuleInfo WsearchInfo();
// The module: banner, prompt and search until an empty line hands over to WMENU.OVL.
void RunWsearch(core::Module& m);
// One search for `upperText` with its progress lines and summary; the counts are
// this search's own.
void SearchBoardFiles(core::Module& m, const std::string& upperText);
// The sysop's status line of this module.
std::string WsearchStatusLine(core::Module& m);

}  // namespace textsearch
