// WBYE: the last module of every call. It tells the caller the connect time, books
// the call into the caller's record, hangs up and restarts the entry program.
#pragma once

#include "core/module.h"

namespace goodbye {

core::ModuleInfo LogoutInfo();
// The module's body; ends by restarting the entry program.
void Logout(core::Module& m);
// The error log line of this module.
std::string GoodbyeErrorLine(core::Module& m, int code, int line);

}  // namespace goodbye
