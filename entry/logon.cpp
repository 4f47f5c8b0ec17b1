/*
 * Takes a caller from the name prompt to the hand-over to the next program. NamePrompt puts an
 * answer into the call, SplitLogonAnswer takes it apart, SearchUsers looks for the record, and
 * LogonProper loads it and does the day's bookkeeping; a newly registered user comes in through
 * FirstLogon instead. Both end in FinishLogon. Figures live twice, in the session for this call
 * and in call.recordText for USER.DAT, so a change meant to last must go into both before
 * FinishLogon writes the record back.
 */
#include "entry/logon.h"

#include <string>
#include <string_view>

#include "core/base/key_codes.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/line.h"
#include "core/platform/telnet_codec.h"
#include "core/platform/local_console.h"
#include "core/supervision.h"
#include "core/user_record.h"
#include "entry/registration.h"
#include "entry/show_text_file.h"
#include "entry/welcome.h"

namespace entry {
namespace {

constexpr int kMaxNameTries = 3;
constexpr size_t kDotEvery = 50;
constexpr int kMinutesPerDay = 1440;
using core::kBell;

// Record fields the logon writes.

bool EventLimitApplies(int logonMinute, int callMinutes, int eventMinute) {
  // Minute 0 means no event, so an event at midnight sharp cannot be expressed.
  if (eventMinute < 1 || eventMinute >= kMinutesPerDay) return false;
  // Adding a day before the modulo carries the difference over midnight: logon at 1430 and event
  // at 10 give (10 - 1430 + 1440) % 1440 = 20 minutes.
  int untilEvent = (eventMinute - logonMinute + kMinutesPerDay) % kMinutesPerDay;
  return untilEvent > 0 && untilEvent <= callMinutes;
}

// "0" and two blanks: the day's counters after a new day.
void NewDayReset(core::Module& m, EntryCall& call) {
  m.s.chatMinutesToday() = 0;
  m.s.minutesToday() = 0;
  call.recordText.Set(core::UserRecord::kChatMinutesToday, "0");
  call.recordText.Set(core::UserRecord::kMinutesToday, "0");
}

// Callers up to the promotion limit get the table's allowance; above it the
// sysop's figures in the record stand.
void AllowanceChoice(core::Module& m, EntryCall& call) {
  if (m.s.accessLevel() > m.s.promotionLimit()) return;
  Allowance a = AllowanceFor(m.s.accessLevel());
  m.s.dailyMinutes() = a.dailyMinutes;
  m.s.callMinutes() = a.callMinutes;
  m.s.chatMinutes() = a.chatMinutes;
  // Only the daily and call minutes go into the record text; the chat allowance is set for the
  // session alone.
  call.recordText.SetNumber(core::UserRecord::kDailyMinutes, a.dailyMinutes);
  call.recordText.SetNumber(core::UserRecord::kCallMinutes, a.callMinutes);
}

// Sets session and record text together. Later steps, such as AllowanceChoice, read the session's
// level, while only the record text reaches the file.
void SetAccessLevel(core::Module& m, EntryCall& call, int level) {
  m.s.accessLevel() = int16_t(level);
  call.recordText.SetNumber(core::UserRecord::kAccessLevel, level);
}

// Steps from the logon minute on, shared by the found caller and the new user.
[[noreturn]] void FinishLogon(core::Module& m, EntryCall& call) {
  core::SessionState& s = m.s;
  EndPreLogonLimit(m, call);
  s.logonMinute() = core::RoundedMinute(m.clock.Timer());
  // Runs after any new-day reset, so yesterday's minutes do not count here. A caller turned away
  // leaves before the call is counted and before WriteChanges below.
  if (s.minutesToday() >= s.dailyMinutes() && s.accessLevel() < 7) {
    core::Send(m, s.attr(8) + "Sorry, you used all of your available time today. Call back tomorrow." +
                      s.attr(9));
    m.clock.Pause(1);
    core::HandOver(m, core::kGoodbyeModule);
  }
  if (!EventLimitApplies(s.logonMinute(), s.callMinutes(), call.eventMinute))
    s.chatMinutes() -= s.chatMinutesToday();
  s.sessionEndMinute() = SessionEndMinute(s.logonMinute(), s.callMinutes(),
                                          s.dailyMinutes() - s.minutesToday(), call.eventMinute);

  s.totalCalls() += 1;
  call.recordText.SetNumber(core::UserRecord::kTotalCalls, s.totalCalls());
  // The one-character code is the first digit of the speed, so 2400 gives "2"; speed 0 gives "x".
  call.recordText.Set(core::UserRecord::kBaudCode,
                      s.baudRate() == 0 ? std::string("x") : core::Bare(s.baudRate()).substr(0, 1));

  const std::string who = s.firstName() + " " + s.lastName() + "," + core::Bare(s.userRecordNumber());
  if (s.personalNotice() != 0) {
    for (int row = 10; row < 15; ++row) {
      m.console.Locate(row, 10);
      m.console.Print(std::string(1, kBell) + who + " is logging in." + std::string(1, kBell));
    }
  }
  core::UserFile users(m.files);
  users.WriteChanges(s.userRecordNumber(), call.recordAsRead, call.recordText);
  if (s.personalNotice() != 0) {
    // The notice file is named after the record: record 12 shows 12.INF, then waits for a key so
    // the text can be read.
    ShowTextFile(m, core::Bare(s.userRecordNumber()) + ".INF");
    core::GetKey(m);
  }
  AfterLogon(m, call);
}

}  // namespace

void RunLogon(core::Module& m, EntryCall& call, LogonStart start) {
  // The entry console must be in place before Welcome or NamePrompt puts out anything.
  UseEntryConsole(m, call);
  if (start != LogonStart::kNamePrompt) Welcome(m, call);
  NamePrompt(m, call);
}

void NamePrompt(core::Module& m, EntryCall& call) {
  for (;;) {
    if (m.s.viewCallerSwitch() > 0) m.console.SetStatusLine("Press ESC to terminate this caller immediately");
    // A logon from the command line needs at least five characters and serves once: it is cleared
    // after the move, so a failed search brings the typed prompt on the next pass. It does not
    // count as a try.
    if (call.commandLogon.size() > 4) {
      call.logonAnswer = std::move(call.commandLogon);
      call.commandLogon.clear();
    } else {
      call.commandLogon.clear();
      ++call.nameTries;
      core::Prompt(m, "First & Last names:");
      call.logonAnswer = core::LineInput(m);
      if (call.logonAnswer == "BBS") core::HandOver(m, core::kBoardListModule);
      if (call.logonAnswer.empty()) {
        NewUserQuestion(m, call);
        continue;
      }
    }
    // False means the answer held no semicolon, so the password is still to be asked for. An
    // answer such as "JOHN DOE;" returns true with an empty password and goes to the new-user
    // question without a search.
    if (!SplitLogonAnswer(call)) {
      core::Prompt(m, "Password");
      m.options.passwordMode = true;
      call.typedPassword = core::RightTrim(core::LineInput(m));
    }
    if (call.typedPassword.empty()) {
      NewUserQuestion(m, call);
      continue;
    }
    // LogonProper does not return, so the question below is reached only when no record was found.
    if (long found = SearchUsers(m, call); found > 0) LogonProper(m, call, found);
    NewUserQuestion(m, call);
  }
}

bool SplitLogonAnswer(EntryCall& call) {
  const std::string& a = call.logonAnswer;
  call.wantedRecord = 0;
  call.typedFirstName.clear();
  call.typedLastName.clear();
  call.typedPassword.clear();
  // The name is looked for before the password only, so a password may hold a
  // blank or a comma.
  const size_t semi = a.find(';');
  // Without a semicolon, semi is npos and the whole answer is taken as the name.
  const std::string name = core::RightTrim(std::string_view(a).substr(0, semi));
  // The order of the cases matters. A positive number at the start is a record number: "45;SECRET"
  // wants record 45. The comma is tested before the blank because "JOHN DOE,45" holds both and
  // must give record 45, not the last name "DOE,45".
  if (long n = long(core::ValInt(a)); n > 0) {
    call.wantedRecord = n;
  } else if (size_t comma = name.find(','); comma != std::string::npos) {
    call.wantedRecord = std::max(0L, long(core::ValInt(std::string_view(name).substr(comma + 1))));
  } else if (size_t blank = name.find(' '); blank != std::string::npos) {
    // Splits at the first blank, so "MARY ANN SMITH" has the last name "ANN SMITH". A single word
    // counts as a last name, since the search goes by last name.
    call.typedFirstName = name.substr(0, blank);
    call.typedLastName = name.substr(blank + 1);
  } else {
    call.typedLastName = name;
  }
  if (semi == std::string::npos) return false;
  // Taken from the first semicolon on, so the password itself may hold more of them.
  call.typedPassword = core::RightTrim(std::string_view(a).substr(semi + 1));
  return true;
}

long SearchUsers(core::Module& m, EntryCall& call) {
  // USER.DAT is read once and scanned in place; a failed search over a large file
  // must not keep the caller waiting.
  if (!m.files.Exists("USER.DAT")) return 0;
  // The record views in the loop point into this string, so it must outlive them.
  const std::string all = core::UserFile(m.files).ReadAllBytes();
  // Whole records only: the division leaves out an incomplete one at the end of the file.
  const long count = long(all.size() / core::kUserRecordLength);
  const std::string_view lastName = call.typedLastName;
  const std::string_view password = call.typedPassword;
  // Record numbers start at 1. A wanted record past the end skips the loop and gives 0.
  for (long i = call.wantedRecord > 0 ? call.wantedRecord : 1; i <= count; ++i) {
    // With a search from record 1, the text appears at record 50 and a dot at 100, 150 and so on.
    if (i == long(kDotEvery)) SendRaw(m, "Searching...");
    if (i > long(kDotEvery) && i % long(kDotEvery) == 0) SendRaw(m, ".");
    std::string_view r = std::string_view(all).substr(size_t(i - 1) * core::kUserRecordLength,
                                                      core::kUserRecordLength);
    // The typed text is compared as registration stored it: a 12-character password
    // logs on by its first 10.
    if (core::PasswordMatches(r, password) && (i == call.wantedRecord || core::LastNameMatches(r, lastName)))
      return i;
    // A record number tests that record and the next one only.
    if (call.wantedRecord > 0 && call.wantedRecord < i) return 0;
  }
  return 0;
}

void NewUserQuestion(core::Module& m, EntryCall& call) {
  core::Send(m, "");
  // NamePrompt counts a try before it reads the answer, so the third failed one arrives here with
  // nameTries at 3.
  if (call.nameTries >= kMaxNameTries) {
    core::Send(m, "Too many incorrect entries.");
    m.clock.Pause(1);
    DropLineAndRestart(m, call);
  }
  call.wantedRecord = 0;
  core::Prompt(m, "Are you a new user?");
  core::AskYesNo(m);
  if (m.key != "Y") return;
  call.lookAround = 1;
  RegistrationOffer(m, call);
}

void TakeLineWidth(core::Module& m) {
  if (!m.callerLine) return;
  const platform::TelnetCodec* telnet = m.callerLine->Telnet();
  if (!telnet) return;
  // The record's three digits bound what a caller can be given; a window the client
  // did not tell (0) or one past that leaves the record's width.
  constexpr int kWidest = 999;
  // Ties kWidest to the record field: if its length changes, the build stops until the limit is
  // looked at again.
  static_assert(core::UserRecord::kTerminalWidth.length == 3);
  const int columns = telnet->columns();
  if (columns > 0 && columns <= kWidest) m.s.terminalWidth() = int16_t(columns);
}

void LogonProper(core::Module& m, EntryCall& call, long record) {
  core::SessionState& s = m.s;
  s.userRecordNumber() = int16_t(record);
  call.todayDate = TodayYYMMDD(m);
  call.logonTime = TimeText(m);
  core::UserFile users(m.files);
  core::loadUserRecord(call.userDef, users, record, s);
  // Must follow loadUserRecord, which would otherwise put the record's width back over the
  // client's.
  TakeLineWidth(m);
  call.recordText = users.Read(record);
  // The copy must be taken before the first change below, because WriteChanges is given both the
  // text as read and the text as changed.
  call.recordAsRead = call.recordText;

  bool keepAllowances = false;
  // Tested first, so a caller penalised for a dropped call is not promoted in the same logon:
  // level 3 goes to 2.
  if (s.accessLevel() <= 4 && s.dropFlag() != 0 && s.expiryDate() != "000000") {
    ShowTextFile(m, "BADLOG.INF");
    call.recordText.Set(core::UserRecord::kDropFlag, "0");
    // Level 0 stays 0: the one-digit field cannot hold -1.
    SetAccessLevel(m, call, std::max(0, s.accessLevel() - 1));
  } else if (s.lastCallDate() != call.todayDate) {
    if (s.expiryDate() == "000000") {
      keepAllowances = true;
    } else if (DateBefore(s.expiryDate(), call.todayDate)) {
      ShowTextFile(m, "EXPIRED.INF");
    } else {
      // One level at most per logon, and only below the limit. The tests that follow see the
      // raised level, so a caller going from 4 to 5 gets expert mode in this same call.
      if (s.accessLevel() < s.promotionLimit() && call.lookAround == 0)
        SetAccessLevel(m, call, s.accessLevel() + 1);
      if (s.accessLevel() > 4) {
        s.expertMode() = 1;
        call.recordText.Set(core::UserRecord::kExpertMode, "1");
      }
      if (s.accessLevel() > 2) {
        s.userFlag12() = 1;
        call.recordText.Set(core::UserRecord::kUserFlag12, "1");
      }
    }
  }
  if (!keepAllowances) {
    s.expiryDate() = ExpiryFromToday(m);
    call.recordText.Set(core::UserRecord::kExpiryDate, s.expiryDate());
    // Comes after the level changes so that the allowance fits the new level: a caller lowered
    // from 3 to 2 on a new day gets 40 daily, 30 call and 20 chat minutes.
    if (s.lastCallDate() != call.todayDate) {
      NewDayReset(m, call);
      AllowanceChoice(m, call);
    }
  }
  FinishLogon(m, call);
}

void FirstLogon(core::Module& m, EntryCall& call) {
  call.todayDate = TodayYYMMDD(m);
  call.logonTime = TimeText(m);
  // StoreNewUser has already written the record and set its number; the text is read back so that
  // later changes build on what the file holds.
  call.recordText = core::UserFile(m.files).Read(m.s.userRecordNumber());
  AllowanceChoice(m, call);
  FinishLogon(m, call);
}

Allowance AllowanceFor(int level) {
  static constexpr Allowance kTable[] = {
      {20, 10, 5}, {30, 20, 10}, {40, 30, 20}, {50, 40, 30}, {90, 60, 40},
      {120, 90, 60}, {180, 120, 90}, {240, 240, 240}, {480, 240, 240},
  };
  // Clamped to the table's nine rows: a negative level gets row 0, level 9 gets row 8.
  if (level < 0) level = 0;
  if (level > 8) level = 8;
  return kTable[level];
}

int SessionEndMinute(int logonMinute, int callMinutes, int remainingMinutes, int eventMinute) {
  if (EventLimitApplies(logonMinute, callMinutes, eventMinute)) {
    int untilEvent = (eventMinute - logonMinute + kMinutesPerDay) % kMinutesPerDay;
    // An event two minutes off or nearer ends the call at once.
    if (untilEvent <= 2) return logonMinute;
    // The call ends two minutes ahead of the event: 630 gives 628. The added day keeps the result
    // in range, so an event at minute 1 gives 1439.
    return (eventMinute - 2 + kMinutesPerDay) % kMinutesPerDay;
  }
  int length = remainingMinutes > callMinutes ? callMinutes : remainingMinutes;
  // Only a caller of level 7 and up gets here with the day used up: the call's
  // own minutes, not an end in the past.
  if (length <= 0) length = callMinutes;
  int end = logonMinute + length;
  // Wraps past midnight: logon at 1420 with 60 minutes gives 1480, which becomes 40. One
  // subtraction is enough for a length of up to a day.
  if (end >= kMinutesPerDay) end -= kMinutesPerDay;
  return end;
}

}  // namespace entry
