// Until the logon dialogues are in, a caller goes straight to the main menu.
#include "core/supervision.h"
#include "entry/wick.h"

namespace entry {

void RunCallerLogon(Wick& w, LogonStart) { core::HandOver(w.m, core::kMainMenuModule); }

}  // namespace entry
