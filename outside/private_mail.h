// Reading one's private mail: the messages of the MAIL base addressed to the caller.
#pragma once

#include "core/module.h"

namespace outside {

// Shows each message of the MAIL base written to the caller, counts the reading (the
// date received goes into a message read for the first time) and clears the
// caller's waiting-mail counter.
void ReadPrivateMail(core::Module& m);

}  // namespace outside
