// The reader's routines, one for each of the module's own, by the file that holds it.
#pragma once

#include <string>
#include <string_view>

#include "messages/reader_session.h"

namespace messages::reader {

// reader_entry.cpp: the module entry (new-message notices, the global offer, the
// resumption after the editor).
Next ModuleEntry(Session& r);

// reader_catalogue.cpp: the catalogue listing and the base prompt.
Next CatalogueAndBasePrompt(Session& r, bool descriptions);

// reader_catalogue.cpp: whether the current base is one the caller could have
// chosen at the base prompt: open to the caller, not a reserved name, and in a
// section reached from the top through directories open to the caller (or, coming
// back from a reply in the global read, anywhere the global read goes).
bool BaseChoosable(Session& r);

// reader_catalogue.cpp: the "< WICK Message Menu >" rule.
std::string MenuBanner(Session& r);

// reader_menu.cpp: the message menu, the discussion topic, the width prompt.
Next MessageMenu(Session& r, Next form);
void DiscussionTopic(Session& r);
void TerminalWidth(Session& r);
// Leaves the module for `file`, files closed and the current base cleared.
[[noreturn]] void LeaveForModule(Session& r, std::string_view file);
// The return key: back to the main menu, files closed, the path cleared.
[[noreturn]] void ReturnToMainMenu(Session& r);

// reader_reading.cpp: reading.
Next ReadPrompt(Session& r);
// What ended the showing of one message.
enum class Shown { kShown, kAbort, kSkip, kQuit, kUnreadable };
// Header, counting, text with the key checks; `n` is the current message.
Shown ShowMessage(Session& r, long n);
// The after-message prompt of ordinary reading and of a search (an empty line, then
// the reply question); does not come back when the caller replies.
void ReplyQuestion(Session& r);
// The reply: hands over to the editor with the next-action letter.
void Reply(Session& r);
// How a reading (from the read prompt or the global read) ended.
enum class ReadEnd { kDone, kAbort, kQuitGlobal, kMenu };
// Shows the current message (unless the backward search for new messages runs) and
// steps on as the reading's direction says. `stepFirst` starts with the stepping.
ReadEnd RunReading(Session& r, bool stepFirst);

// reader_survey.cpp: the survey of a base and the global survey of the notices.
Next Survey(Session& r);
void GlobalSurvey(Session& r);

// reader_find.cpp: the find command; true when a message was found and shown.
bool Find(Session& r);
bool ResumeFind(Session& r);

// reader_global.cpp: the global new-message read.
Next GlobalRead(Session& r, bool resume);

// reader_erase.cpp: erasing and restoring.
void Erase(Session& r);

}  // namespace messages::reader
