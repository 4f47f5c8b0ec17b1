// The message modules' slots: what the reader (WMSGS), the editor (WENTRY) and
// private mail hand one another in the session block. While one of them has the
// call, userCount 1 to 6 and 10 and most of userInfo are theirs; outside them the
// same slots hold what logon put there (the USER.DAT counters and dates named in
// SessionState). Where a slot has both meanings, both names say so.
#pragma once

#include <cstdint>
#include <string>

#include "core/session_state.h"

namespace core {

// userCount 1: the open base's message count. Before a message module opened a
// base it is SessionState::dropFlag().
inline int32_t& MessageBaseCount(SessionState& s) { return s.userCount[1]; }
inline int32_t MessageBaseCount(const SessionState& s) { return s.userCount[1]; }
// userCount 2: 1 while the global read runs (SessionState::totalCalls() at logon).
inline int32_t& MessageGlobalFlag(SessionState& s) { return s.userCount[2]; }
inline int32_t MessageGlobalFlag(const SessionState& s) { return s.userCount[2]; }
// userCount 3: non-zero when the editor writes a reply, its addressee preset
// (SessionState::privateMailCount() at logon).
inline int32_t& MessageReplyFlag(SessionState& s) { return s.userCount[3]; }
inline int32_t MessageReplyFlag(const SessionState& s) { return s.userCount[3]; }
// userCount 4: the message read last or replied to, 0 for none
// (SessionState::newMessageCount() at logon).
inline int32_t& CurrentMessage(SessionState& s) { return s.userCount[4]; }
inline int32_t CurrentMessage(const SessionState& s) { return s.userCount[4]; }
// userCount 5 and 6: a find is running, and the message it began at
// (SessionState::privateFileCount() and promotionLimit() at logon).
inline int32_t& MessageSearchFlag(SessionState& s) { return s.userCount[5]; }
inline int32_t MessageSearchFlag(const SessionState& s) { return s.userCount[5]; }
inline int32_t& MessageSearchFirst(SessionState& s) { return s.userCount[6]; }
inline int32_t MessageSearchFirst(const SessionState& s) { return s.userCount[6]; }
// userCount 10: the open base's access level. The same slot is
// SessionState::forcedMacroMode() from USER.DAT, read once at logon.
inline int32_t& MessageBaseLevel(SessionState& s) { return s.userCount[10]; }
inline int32_t MessageBaseLevel(const SessionState& s) { return s.userCount[10]; }

// userInfo 1: the editor's mode letter: "P" private mail (base MAIL, back to private
// mail), "V" witness (base WITNESS, back to the main menu), anything else public.
// Until a module sets a letter the slot holds SessionState::lastCallDate(), which
// the editor takes for public mode.
inline std::string& EditorMode(SessionState& s) { return s.userInfo[1]; }
inline const std::string& EditorMode(const SessionState& s) { return s.userInfo[1]; }
// userInfo 2: the next-action letter the reader sets before it hands over to the
// editor and reads on return: "E" a new message, "R" a reply while reading, "M" a
// reply during a find, "G" a reply during the global read. At logon the slot holds
// SessionState::birthDate().
inline std::string& NextAction(SessionState& s) { return s.userInfo[2]; }
inline const std::string& NextAction(const SessionState& s) { return s.userInfo[2]; }
// userInfo 5: the addressee a reply goes to, "FIRST LAST,N": the reader keeps the
// From field of the message shown, private mail sets it, the editor presets it
// from there.
inline std::string& ReplyAddressee(SessionState& s) { return s.userInfo[5]; }
inline const std::string& ReplyAddressee(const SessionState& s) { return s.userInfo[5]; }
// userInfo 6: the editor's reply reference, "#N " (empty for a new message).
inline std::string& ReplyReference(SessionState& s) { return s.userInfo[6]; }
inline const std::string& ReplyReference(const SessionState& s) { return s.userInfo[6]; }
// userInfo 7 and 13: a find's field letter and text, kept so that a find resumes
// after a reply.
inline std::string& SearchField(SessionState& s) { return s.userInfo[7]; }
inline const std::string& SearchField(const SessionState& s) { return s.userInfo[7]; }
inline std::string& SearchText(SessionState& s) { return s.userInfo[13]; }
inline const std::string& SearchText(const SessionState& s) { return s.userInfo[13]; }
// userInfo 8: the base at which a global read was left for a reply.
inline std::string& GlobalBase(SessionState& s) { return s.userInfo[8]; }
inline const std::string& GlobalBase(const SessionState& s) { return s.userInfo[8]; }
// userInfo 9: the catalogue's directory path: the sections walked into, each
// followed by a backslash; empty at the top.
inline std::string& DirectoryPath(SessionState& s) { return s.userInfo[9]; }
inline const std::string& DirectoryPath(const SessionState& s) { return s.userInfo[9]; }
// userInfo 10: the open base's co-sysop.
inline std::string& CoSysop(SessionState& s) { return s.userInfo[10]; }
inline const std::string& CoSysop(const SessionState& s) { return s.userInfo[10]; }
// userInfo 11: the catalogue's section name, "MESSAGES" at the top.
inline std::string& SectionName(SessionState& s) { return s.userInfo[11]; }
inline const std::string& SectionName(const SessionState& s) { return s.userInfo[11]; }
// userInfo 14: the open base's restriction code.
inline std::string& BaseRestriction(SessionState& s) { return s.userInfo[14]; }
inline const std::string& BaseRestriction(const SessionState& s) { return s.userInfo[14]; }

}  // namespace core
