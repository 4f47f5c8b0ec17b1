// The board as SYSTEM.DEF describes it to every module: its name, the sysop's name,
// the mail signature and the board's folders, and the access level each menu command
// needs. WICK reads the sixteen text lines of SYSTEM.DEF into systemText 1 to 16 and
// its sixteen levels into commandLevel 1 to 16 at start-up; they cross every
// hand-over as they are. Each folder is a DOS path prefix ending in a backslash.
#pragma once

#include <string>

#include "core/session_state.h"

namespace core {

// SYSTEM.DEF's text lines by their line in the file: lines 2 to 17 (line 1 is the
// port number) are systemText 1 to 16. The loader and nothing else goes by number.
inline constexpr int kFirstSystemTextLine = 2, kLastSystemTextLine = 17;
inline std::string& SystemDefText(SessionState& s, int line) { return s.systemText[size_t(line - 1)]; }
inline const std::string& SystemDefText(const SessionState& s, int line) {
  return s.systemText[size_t(line - 1)];
}

// systemText 1: the board's name as callers see it.
inline std::string& BoardName(SessionState& s) { return s.systemText[1]; }
inline const std::string& BoardName(const SessionState& s) { return s.systemText[1]; }
// systemText 2: the board's mail signature: the first ten characters name it to a
// mail program at the answer, from the eleventh on the network a message is for.
inline std::string& MailSignature(SessionState& s) { return s.systemText[2]; }
inline const std::string& MailSignature(const SessionState& s) { return s.systemText[2]; }
// systemText 3 and 4: the sysop's first and last name.
inline std::string& SysopFirstName(SessionState& s) { return s.systemText[3]; }
inline const std::string& SysopFirstName(const SessionState& s) { return s.systemText[3]; }
inline std::string& SysopLastName(SessionState& s) { return s.systemText[4]; }
inline const std::string& SysopLastName(const SessionState& s) { return s.systemText[4]; }
// "FIRST LAST", as callers address the sysop.
inline std::string SysopName(const SessionState& s) { return s.systemText[3] + " " + s.systemText[4]; }

// File area `k` (5 to 16): the download areas the file module picks by number; the
// folders below are some of them.
inline constexpr int kFirstFileArea = 5, kLastFileArea = 16;
inline std::string& FileArea(SessionState& s, int k) { return s.systemText[size_t(k)]; }
inline const std::string& FileArea(const SessionState& s, int k) { return s.systemText[size_t(k)]; }

// systemText 6: the information texts (the news viewer, the text search).
inline std::string& InfoDirectory(SessionState& s) { return s.systemText[6]; }
inline const std::string& InfoDirectory(const SessionState& s) { return s.systemText[6]; }
// systemText 10: the scripture index and text files.
inline std::string& ScriptureDirectory(SessionState& s) { return s.systemText[10]; }
inline const std::string& ScriptureDirectory(const SessionState& s) { return s.systemText[10]; }
// systemText 11: where uploads land.
inline std::string& UploadDirectory(SessionState& s) { return s.systemText[11]; }
inline const std::string& UploadDirectory(const SessionState& s) { return s.systemText[11]; }
// systemText 13: the private files, and the folder the editor reads a file into a
// message from.
inline std::string& PrivateFileArea(SessionState& s) { return s.systemText[13]; }
inline const std::string& PrivateFileArea(const SessionState& s) { return s.systemText[13]; }
// systemText 14: the work folder of the file, news and board-list modules.
inline std::string& WorkDirectory(SessionState& s) { return s.systemText[14]; }
inline const std::string& WorkDirectory(const SessionState& s) { return s.systemText[14]; }
// systemText 15: the message bases.
inline std::string& MessageDirectory(SessionState& s) { return s.systemText[15]; }
inline const std::string& MessageDirectory(const SessionState& s) { return s.systemText[15]; }
// systemText 16: network mail's folder.
inline std::string& NetMailDirectory(SessionState& s) { return s.systemText[16]; }
inline const std::string& NetMailDirectory(const SessionState& s) { return s.systemText[16]; }

// commandLevel `command` (1 to 16): the lowest accessLevel that may use a menu
// command, by the command's number in SYSTEM.DEF. The sixteenth is also the sysop's
// first view (SessionState::viewCallerSwitch()); 6 and 9 to 15 no menu asks.
inline constexpr int kFirstCommandLevel = 1, kLastCommandLevel = 16;
inline constexpr int kPrivateMailCommand = 1;  // "P": private mail
inline constexpr int kMessagesCommand = 2;     // "M": the message bases
inline constexpr int kInformationCommand = 3;  // "I": information and news
inline constexpr int kFilesCommand = 4;        // "F": file transfers
inline constexpr int kGamesCommand = 5;        // "E": games and programs
inline constexpr int kOptionsCommand = 7;      // "Y": further functions
inline constexpr int kUserCommand = 8;         // "U": user functions
inline int16_t& CommandLevel(SessionState& s, int command) { return s.commandLevel[size_t(command)]; }
inline int16_t CommandLevel(const SessionState& s, int command) { return s.commandLevel[size_t(command)]; }
// True when the caller's access level reaches what `command` needs.
inline bool MayUse(const SessionState& s, int command) { return s.accessLevel() >= CommandLevel(s, command); }

}  // namespace core
