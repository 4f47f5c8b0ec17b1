// WMSGS: the message reader module. Entered from the main menu and from the
// message editor; lists the caller's new messages, walks the catalogue to a base,
// and reads, surveys, searches and erases its messages.
#pragma once

#include "core/module.h"

namespace messages {

core::ModuleInfo ReaderInfo();
// The module's body; leaves by handing over.
void Reader(core::Module& m);

}  // namespace messages
