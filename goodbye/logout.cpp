#include "goodbye/logout.h"

#include "core/base/board_error.h"
#include "core/board_lines.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/serial_port.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "core/user_record.h"
#include "goodbye/call_booking.h"

namespace goodbye {

using core::Module;

namespace {

// The caller left while being said goodbye to: the farewell is cut short, the call
// is still booked.
struct CallerGone : core::ControlSignal {};

std::string Today(Module& m) { return core::RecordDate(m); }

void HangUpSecondLine(Module& m) {
  if (m.s.secondLineState == 0) return;
  if (m.secondLine) {
    // A second caller may still be on: only DTR hangs a modem up, and a reset sent
    // while it is online would reach that caller as text.
    m.secondLine->SetDtr(false);
    core::SendModemCommand(*m.secondLine, "ATZ");
    m.clock.Pause(2);
    core::SendModemCommand(*m.secondLine, "ATH1M0");
  }
  if (core::HasBoardPorts()) {
    core::BoardPorts().Close(11);
    core::SyncChannels(m);
  }
  m.secondLine = nullptr;
}

void Farewell(Module& m, int connect) {
  core::Send(m, "Logged out at " + TimeText(m));
  core::Send(m, "Connect time =" + core::Signed(connect) + " minutes");
  if (m.s.userRecordNumber() == 0) {
    m.centerFlag = 0;
    for (const std::string& line : {std::string(), std::string("Thank you for calling"), std::string(),
                                    core::BoardName(m.s), std::string(), std::string("Please call again")})
      core::Send(m, line);
    return;
  }
  core::Send(m, "");
  core::Send(m, "");
  core::Send(m, "Good Bye and God Bless!  -<CLICK>- ");
  core::Send(m, "");
  core::Send(m, "");
}

void BookIntoRecord(Module& m, int connect) {
  core::UserFile users(m.files);
  users.Update(m.s.userRecordNumber(),
               [&](core::UserRecord& r) { BookCall(r, m.s, connect, Today(m)); });
}

}  // namespace

core::ModuleInfo LogoutInfo() {
  core::ModuleInfo info;
  info.name = "LOGOUT";
  info.errorTitle = "Goodbye module error";
  info.errorTarget = std::string(core::kEntryProgram);
  return info;
}

std::string GoodbyeErrorLine(Module& m, int code, int line) {
  return "Goodbye module error" + core::Printed(code) + " in line" + core::Printed(line) + " by " +
         m.s.firstName() + " " + m.s.lastName() + " at " + core::TimeText(m) + " on " + core::DateText(m);
}

void Logout(Module& m) {
  m.s.sessionEndMinute() = 0;
  // No time limit and no goodbye module to go to: this is the goodbye module.
  m.options.timeCheck = false;
  m.options.onCarrierLost = [](Module& mod) {
    mod.s.carrierLost() = 1;
    throw CallerGone{};
  };
  m.options.onIdleTimeout = [](Module&) { throw CallerGone{}; };
  try {
    if (m.s.portNumber() != 0 && m.s.viewCallerSwitch() != 0) {
      m.console.Cls();
      m.console.SetStatusLine(core::StatusLine(m, "LOGOUT"));
    }
    const int connect = ConnectMinutes(m.s.logonMinute(), m.clock.Timer());
    HangUpSecondLine(m);
    if (m.s.carrierLost() != 1) {
      try {
        core::Send(m, "");
        Farewell(m, connect);
      } catch (const CallerGone&) {
      }
    }
    if (m.s.userRecordNumber() != 0) BookIntoRecord(m, connect);
    core::PulseDtr(m);
    m.clock.Pause(2);
  } catch (const core::BoardError& e) {
    // The call's figures are lost for this call; the board must still come back.
    try {
      platform::AppendLine(m.files, core::kErrorLog, GoodbyeErrorLine(m, e.code(), e.line()));
    } catch (const core::BoardError&) {
      m.console.PrintLine(GoodbyeErrorLine(m, e.code(), e.line()));
    }
  }
  if (core::HasBoardPorts()) {
    core::BoardPorts().CloseAll();
    core::SyncChannels(m);
  }
  core::RestartEntry(m);
}

}  // namespace goodbye
