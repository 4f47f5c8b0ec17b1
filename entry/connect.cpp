/*
 * Takes a call from the modem's connect reply to the logon. ConnectHandling starts the call clock,
 * sets the line speed, sends the banner and then listens briefly for a mail program. What it hears
 * decides where control goes: to the net mail module, to the name prompt, or to the welcome.
 */
#include "core/node_table.h"
#include "core/board_lines.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "entry/wick.h"

namespace entry {

using core::Module;

namespace {

// The word is both what is looked for in the caller's bytes and what is kept as the mail command,
// which the caller log compares again.
struct MailerWord {
  std::string_view word;
  std::string_view message;
};
constexpr MailerWord kMailers[] = {
    {"Amail", "ASCII Remote mailer detected!"},
    {"Rmail", "RBBS Remote mailer detected!"},
    {"Wmail", "WICK Off-line Mailer detected!"},
};

// What follows the connect line in the modem's reply.
std::string CallerBytesAfterConnect(const std::string& reply) {
  // The reply "CONNECT 2400\r\nRmail" yields "\r\nRmail"; a reply with no line end after the
  // connect yields nothing.
  const size_t at = reply.find("ONNECT");
  if (at == std::string::npos) return {};
  const size_t end = reply.find_first_of("\r\n", at);
  return end == std::string::npos ? std::string() : reply.substr(end);
}

}  // namespace

void ConnectHandling(Wick& w) {
  Module& m = w.m;
  core::PortContext& port = w.Port();
  StartCallClock(m);
  w.answeredAt = m.clock.Timer();
  core::MarkNode(m, "WICK");
  if (m.s.viewCallerSwitch() > 0) {
    m.console.PrintLine("Connect" + core::Signed(m.s.baudRate()) + " baud at " + core::TimeText(m) + " on " +
                        core::DateText(m));
  }
  const std::string first =
      core::InStr(1, port.modemReply, "ARQ") > 0 ? std::string(core::kErrorCorrectingNotice) : "";
  // The speed has to be settled before the first text goes to the caller; on failure only the
  // local console gets a message.
  if (!core::ApplyConnectSpeed(port)) {
    m.console.PrintLine("ERROR in setting baud rate!!!!");
    m.console.Cls();
    throw StartOver{};
  }
  core::SyncChannels(m);
  core::Send(m, first);
  core::Send(m, "");
  core::Send(m, "[ THE LAMPLIT BULLETIN BOARD ]");
  core::Send(m, "[ Version 7.0   Jan. 30, 1991 ]");
  core::Send(m, "");

  // Mail programs announce themselves right after the connect.
  const std::string signature = core::Left(core::MailSignature(m.s), 10);
  // A mail program starts at once: what it sent in the second the answer waited
  // came in with the modem's connect reply.
  std::string received = CallerBytesAfterConnect(port.modemReply);
  // Three rounds with a one-second pause each, so an ordinary caller waits about three seconds for
  // the welcome. Nothing here leaves the loop after HandOver or EnterLogon: both must not return.
  for (int round = 1; round <= 3; ++round) {
    if (m.callerLine) m.callerLine->Read(received);
    // An empty signature would be found in any text, so it is ruled out first.
    if (!signature.empty() && received.find(signature) != std::string::npos) {
      m.s.mailCommand() = "";
      core::HandOver(m, core::kNetMailModule);
    }
    for (const MailerWord& mailer : kMailers) {
      if (received.find(mailer.word) == std::string::npos) continue;
      m.s.mailCommand() = std::string(mailer.word);
      core::Send(m, mailer.message);
      EnterLogon(w, LogonStart::kNamePrompt);
    }
    m.clock.Pause(1);
  }
  EnterLogon(w, LogonStart::kWelcome);
}

}  // namespace entry
