// What the reader's routines share during one visit of the module: the open base,
// the reading mode, the session slots the reader works in, and small helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/module.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "core/session_state.h"
#include "messages/message_base.h"
#include "messages/notices.h"

namespace messages::reader {

// Where the module goes on after a routine has ended.
enum class Next {
  kEntry,         // the module entry again
  kCatalogue,     // the catalogue listing and the base prompt
  kDescriptions,  // the listing with descriptions (after "?")
  kMenu,          // the message menu in the caller's form
  kFullMenu,      // the full menu whatever the form
  kMenuPrompt,    // "Selection? or Return: " again without the menu
  kReadPrompt,
  kGlobalRead,
  kGlobalResume,  // back from a reply made during the global read
  kFindResume,    // back from a reply made during a find
};

inline constexpr std::string_view kEditorModule = "WENTRY.OVL";
inline constexpr std::string_view kPrivateMailModule = "WPRIV.OVL";
inline constexpr std::string_view kNewsModule = "WNEWS.OVL";
inline constexpr std::string_view kUserModule = "WUSER.OVL";
inline constexpr char kCtrlS = 19;

// How the messages of a reading follow one another.
struct Reading {
  char direction = 0;        // '+' forward, '-' backward, 0 one message
  bool newMessages = false;  // "*": the backward search for the first new one
};

struct Session {
  explicit Session(core::Module& m) : m(m), s(m.s) {}
  core::Module& m;
  core::SessionState& s;
  std::unique_ptr<MessageBase> base;  // the current base while its files are open
  Reading reading;
  std::string keptTo;                 // To field of the message shown last
};

// The base's stem as stored (trailing blanks dropped).
std::string CurrentStem(Session& r);
// Opens the current base and checks its index (the wait notice before a repair),
// stores its count, and shows the base on the sysop's status line.
MessageBase& OpenCurrentBase(Session& r);
void CloseBase(Session& r);

// The caller's classes at the menu.
bool InHomeBase(Session& r);
bool ReadOnly(Session& r);             // "*" in the expiry date, or the ONLOOKER
bool ExpiryMark(Session& r, char mark);  // "#" or "@" in the expiry date
std::string CallerName(Session& r);    // first name, a blank, last name

// Sends `text` as a prompt and reads a line (inputLine).
std::string AskLine(Session& r, std::string_view text);
// Sends `text` as a prompt and takes one key, upper-cased (no echo).
std::string AskKey(Session& r, std::string_view text);
// Sends `text` as a prompt and asks yes or no; true for yes.
bool AskYes(Session& r, std::string_view text);
// The key check between lines: "" when none waits; Ctrl-S is answered here by
// waiting for the next key.
std::string CheckKeys(Session& r);

// Today as a record date and as "mm-dd-yy", the clock "hh:mm:ss".
std::string TodayYYMMDD(Session& r);
std::string TodayShort(Session& r);
std::string TimeText(Session& r);
// A name field as the surveys show it: the last name alone (no ",N", nothing up to
// the first blank), except a name beginning with "SYSOP".
std::string ShortName(std::string_view nameField);
// `text` written into `line` from 1-based column `column`.
void PutColumn(std::string& line, size_t column, std::string_view text);

// Message n's header, when the index points at a record that holds one; its record
// number into `record`.
std::optional<MessageHeader> HeaderOf(Session& r, long n, long* record = nullptr);
// Erased, or the end marker: the status begins with "I".
inline bool Erased(const MessageHeader& h) { return h.isErased(); }
// Readers of this level and below do not see erased messages.
inline constexpr long kSeesErasedAbove = 7;

// A header that is no message header at all: messages::Unreadable.
// The notice for a message that could not be read, and nothing else happens.
void ReportUnreadable(Session& r, long n);

// Whether a notice points at a message that is there: a base whose files exist and
// that holds the number. Each base's count is read once.
class NoticeTargets {
 public:
  NoticeTargets(platform::DosFiles& files, std::string messageDir)
      : files_(files), dir_(std::move(messageDir)) {}
  bool Exists(const NewMessageNotice& notice);

 private:
  platform::DosFiles& files_;
  std::string dir_;
  std::map<std::string, long> counts_;  // -1: no such base
};

// Calls `each` for the notices from record `from` down to record 2, newest first,
// until it returns false.
void NoticesNewestFirst(NoticeFile& notices, long from,
                        const std::function<bool(long record, const NewMessageNotice&)>& each);

}  // namespace messages::reader
