// The screening of an application: the sysop's lists of unwanted words and
// passwords, the policies the applicant must accept, and the name-character check.
#pragma once

#include "core/module.h"
#include "entry/entry_call.h"
#include "entry/registration.h"

namespace entry {

// Returns when the applicant passes. A listed word or password, or a policy not
// accepted, logs the caller in TRASHCAN.USR and hangs up; a name with anything but
// letters is logged and the application rejected.
void Screening(core::Module& m, EntryCall& call, const Application& app);

}  // namespace entry
