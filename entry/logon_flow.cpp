// WICK's way into the logon dialogues: the entry program's variables from what the
// start-up read, and the caller port's DTR drop for hanging up.
#include <utility>

#include "core/serial_port.h"
#include "entry/logon.h"
#include "entry/wick.h"

namespace entry {

void RunCallerLogon(Wick& w, LogonStart start) {
  EntryCall call;
  call.system = &w.def;
  call.userDef = w.userDef;
  call.userTemplate = w.userTemplate;
  if (w.command) {
    call.commandLogon = w.command->logon;
    call.eventMinute = w.command->eventMinute;
  }
  call.hangUp = [&w](core::Module&) { core::DropLine(w.Port()); };
  if (start != LogonStart::kLocal) call.answeredAt = w.answeredAt;
  // The entry console's hooks point at this call's variables: whichever way the
  // logon is left (an error the program's handler takes, say), they go with it.
  struct RestoreOptions {
    core::Module& m;
    core::ConsoleOptions before;
    ~RestoreOptions() { m.options = std::move(before); }
  } restore{w.m, w.m.options};
  RunLogon(w.m, call, start);
}

}  // namespace entry
