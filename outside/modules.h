// The board's modules that stand outside the system proper: small programs of our
// own, built to the same contract as every module, that a sysop may replace.
#pragma once

#include "core/module.h"

namespace outside {

// WMENU.OVL: sets the display strings (once per call) and hands the caller to the
// modules by letter.
void MainMenu(core::Module& m);
// The colour question and the display strings it sets.
void SetDisplayStrings(core::Module& m, bool colour);

// WPLAY.OVL: the games and programs menu.
void GamesMenu(core::Module& m);

// WPRIV.OVL: reading one's private mail, and writing a private message (handed to
// the message editor in its private-mail mode); back to the main menu.
void PrivateMail(core::Module& m);
// Its R: the caller's own mail of the base MAIL (every message for the sysop's S),
// each marked received on its addressee's first reading, with N, R(eply) and Q.
void ReadPrivateMail(core::Module& m, bool everyone);
// WUSER.OVL, WOPTS.OVL: say what they are and go back to the main menu.
void UserFunctions(core::Module& m);
void FurtherFunctions(core::Module& m);

// NETMAIL.OVL: no mail program on this board; a logged-on caller goes back to the
// main menu, a mailer on the line is hung up, and the waiting loop starts again.
void NetMail(core::Module& m);

// SYSTALK.OVL: the sysop and the caller type to each other; escape on the local
// keyboard ends it.
void SysopChat(core::Module& m);

// The module facts of each program.
core::ModuleInfo MainMenuInfo();
core::ModuleInfo GamesMenuInfo();
core::ModuleInfo NoticeInfo(const char* name);
core::ModuleInfo NetMailInfo();
core::ModuleInfo SysopChatInfo();

}  // namespace outside
