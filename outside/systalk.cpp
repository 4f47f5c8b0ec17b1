#include <algorithm>
#include <utility>

#include "core/console.h"
#include "core/platform/clock.h"
#include "core/platform/line.h"
#include "core/platform/local_console.h"
#include "core/supervision.h"
#include "outside/modules.h"

namespace outside {
namespace {

// One side's typing: shown to the caller and on the sysop's screen as it comes,
// a line at a time, with back-space and a break at the right margin.
struct ChatSide {
  size_t column = 0;
};

void Show(core::Module& m, std::string_view text) {
  core::WriteCaller(m, text);
  m.console.Print(text);
}

void EndLine(core::Module& m, ChatSide& side) {
  core::WriteCaller(m, core::kLineEnd);
  m.console.Print("\r\n");
  side.column = 0;
}

void Typed(core::Module& m, ChatSide& side, unsigned char c) {
  int width = m.s.terminalWidth() > 0 ? m.s.terminalWidth() : 80;
  if (c == '\r') {
    EndLine(m, side);
  } else if (c == 8 || c == 127) {
    if (side.column > 0) {
      core::WriteCaller(m, "\b \b");
      m.console.Print("\b \b");
      --side.column;
    }
  } else if (c >= 32) {
    Show(m, std::string(1, char(c)));
    if (++side.column >= size_t(std::min(width, 80) - 1)) EndLine(m, side);
  }
}

}  // namespace

void SysopChat(core::Module& m) {
  // Entered from the sysop's menu with the call still taken over: give it back.
  if (m.s.portNumber() == 0 && m.s.savedPortNumber() != 0)
    std::swap(m.s.portNumber(), m.s.savedPortNumber());
  m.console.Cls();
  m.console.SetStatusLine("Sysop chat with " + m.s.firstName() + " " + m.s.lastName() +
                          " - ESC ends the chat");
  core::Send(m, "");
  core::Send(m, "The sysop would like a word with you. Go ahead and type!");
  core::Send(m, "");
  ChatSide caller, sysop;
  for (;;) {
    std::string local = m.console.KeyIn();
    if (local == "\x1b") break;
    if (local.size() == 1) Typed(m, sysop, static_cast<unsigned char>(local[0]));
    if (core::CallerKeyWaiting(m)) {
      std::string k = core::TakeCallerKey(m);
      Typed(m, caller, static_cast<unsigned char>(k[0]));
      continue;
    }
    core::CheckCarrier(m);
    if (!local.empty()) continue;
    core::WaitForCallerOrSysop(m, 20.0);
  }
  core::Send(m, "");
  core::Send(m, "The sysop has ended the chat. Back to the main menu.");
  core::HandOver(m, core::kMainMenuModule);
}

core::ModuleInfo SysopChatInfo() { return core::ModuleInfo{"SYSOP CHAT", "SYSTALK Error"}; }

}  // namespace outside
