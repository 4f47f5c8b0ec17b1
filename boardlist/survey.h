// BBS: the sysop of another board enters or updates that board in the board list.
// A caller who types BBS at the entry program's name prompt comes here before
// logging on.
#pragma once

#include "core/module.h"

namespace boardlist {

core::ModuleInfo SurveyInfo();
// The module's body: the questions, the update of the list, the dump.
void BoardListSurvey(core::Module& m);

}  // namespace boardlist
