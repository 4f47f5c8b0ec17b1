// WCB: the CB chat. The second-line handler hands the call here once a second
// caller's modem has connected on COM2; the second caller logs on, and the caller,
// the second caller and the sysop at the local keyboard type to each other, every
// key shown at once to all three. ESC from anyone ends the chat.
#pragma once

#include <string>
#include <string_view>

#include "core/module.h"

namespace chat {

core::ModuleInfo ChatInfo();
// The module's body; ends by handing the main caller on.
void CbChat(core::Module& m);

// What the second caller typed at the name prompt: a record number (bare, or after
// a comma), or a first and last name, or a last name alone.
struct LogonAnswer {
  long wantedRecord = 0;
  std::string firstName;
  std::string lastName;
};
LogonAnswer ReadLogonAnswer(std::string_view upperCased);

}  // namespace chat
