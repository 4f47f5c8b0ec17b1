#include "entry/registration.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/base/board_error.h"
#include "core/base/key_codes.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "core/user_record.h"
#include "entry/logon.h"
#include "entry/screening.h"
#include "entry/show_text_file.h"
#include "entry/system_def.h"
#include "entry/welcome.h"

namespace entry {
namespace {

using core::kBell;
constexpr long kWarnAt = 5;
constexpr long kRejectAt = 12;

// Record offsets the questionnaire fills.

std::string Bells(std::string_view text) { return std::string(1, kBell) + std::string(text) + std::string(1, kBell); }

// One question "Enter your ...:", with the garbage warning and the rejection.
std::string Ask(core::Module& m, EntryCall& call, Application& app, std::string_view question,
                bool password = false) {
  if (app.invalidCount >= kRejectAt) RefuseApplication(m, call);
  if (app.invalidCount == kWarnAt) {
    app.invalidCount = kWarnAt + 1;
    core::Send(m, "");
    core::Send(m, " WARNING!!! High garbage character count!");
    m.clock.Pause(1);
  }
  core::Prompt(m, "Enter your " + std::string(question) + ":");
  m.options.passwordMode = password;
  return core::LineInput(m);
}

// A question asked again on a refused answer counts the refusal in the garbage
// count, so that a caller cannot hold the line with answers that are never taken.
void AskedAgain(core::Module& m) { core::CountGarbage(m); }

void Invalid(core::Module& m, Application& app) {
  ++app.invalidCount;
  AskedAgain(m);
  core::Send(m, Bells("Invalid characters"));
}

// A name a new caller may not take: one a record of USER.DAT holds, and the
// sysop's own (except for the very first user, who is the sysop).
bool NameTaken(core::Module& m, std::string_view first, std::string_view last) {
  if (!m.files.Exists("USER.DAT")) return false;
  const std::string all = core::UserFile(m.files).ReadAllBytes();
  if (all.size() < core::kUserRecordLength) return false;
  if (core::AsStored(first, core::kNameWidth) == core::AsStored(core::SysopFirstName(m.s), core::kNameWidth) &&
      core::AsStored(last, core::kNameWidth) == core::AsStored(core::SysopLastName(m.s), core::kNameWidth))
    return true;
  for (size_t at = 0; at + core::kUserRecordLength <= all.size(); at += core::kUserRecordLength) {
    std::string_view r = std::string_view(all).substr(at, core::kUserRecordLength);
    if (core::NameMatches(r, first, last)) return true;
  }
  return false;
}

// The name questions, until they give a name no one else has.
void AskName(core::Module& m, EntryCall& call, Application& app) {
  core::SessionState& s = m.s;
  core::UserRecord& t = call.userTemplate;
  for (;;) {
    std::string a;
    while ((a = Ask(m, call, app, "Firstname")).empty() || a.find(' ') != std::string::npos) AskedAgain(m);
    s.firstName() = core::Left(a, core::kNameWidth);
    while ((a = Ask(m, call, app, "Lastname")).empty() || a.find(' ') != std::string::npos) AskedAgain(m);
    s.lastName() = core::Left(a, core::kNameWidth);
    if (!NameTaken(m, s.firstName(), s.lastName())) break;
    core::Send(m, "That name is already registered");
    AskedAgain(m);
  }
  t.Set(core::UserRecord::kFirstName, s.firstName());
  t.Set(core::UserRecord::kLastName, s.lastName());
}

// A single key, upper-cased and shown as a line.
std::string AskKey(core::Module& m, std::string_view question) {
  core::Prompt(m, question);
  std::string k = core::Upper(core::GetKey(m));
  bool printable = k.size() == 1 && k[0] > ' ' && k[0] < 127;
  core::Send(m, printable ? k : "");
  return k;
}

// The numeric answers: an empty answer takes the default, shown.
long AskNumber(core::Module& m, EntryCall& call, Application& app, std::string_view question,
               std::string_view empty, size_t digits) {
  std::string a = Ask(m, call, app, question);
  if (a.empty()) {
    a = empty;
    core::Send(m, a);
  }
  return long(core::ValInt(core::Left(a, digits)));
}

// "MM-DD-YY" as "YYMMDD": the last two characters, the first two, the fourth and fifth.
std::string RearrangedBirthDate(const std::string& typed) {
  return core::Right(typed, 2) + core::Left(typed, 2) + core::Mid(typed, 4, 2);
}

void RunQuestions(core::Module& m, EntryCall& call, Application& app) {
  core::SessionState& s = m.s;
  core::UserRecord& t = call.userTemplate;
  std::string a;
  AskName(m, call, app);
  for (;;) {
    while ((a = Ask(m, call, app, "Password", true)).empty()) AskedAgain(m);
    s.password() = core::Left(a, core::kPasswordWidth);
    a = Ask(m, call, app, "Enter Password again to match", true);
    if (core::Left(a, core::kPasswordWidth) == s.password()) break;
    AskedAgain(m);
  }
  t.Set(core::UserRecord::kPassword, s.password());

  core::Send(m, "");
  core::Send(m, "To gain access to this system, you MUST answer the following questions honestly & "
                "accurately - otherwise, you will be denied further access.");
  m.clock.Pause(2);
  core::Send(m, "");

  while ((a = Ask(m, call, app, "Address")).empty()) {
    ++app.invalidCount;
    AskedAgain(m);
  }
  app.address = core::Left(a, 20);
  t.Set(core::UserRecord::kAddress, app.address);
  while ((a = Ask(m, call, app, "City")).empty()) {
    ++app.invalidCount;
    AskedAgain(m);
  }
  app.city = core::Left(a, 15);
  t.Set(core::UserRecord::kCity, app.city);
  while ((a = Ask(m, call, app, "State (XX)")).empty() || core::Val(a) > 0) {
    ++app.invalidCount;
    AskedAgain(m);
  }
  app.state = core::Left(a, 2);
  t.Set(core::UserRecord::kState, app.state);
  while (core::Val(a = Ask(m, call, app, "Zipcode (00000-0000)")) < 1000) Invalid(m, app);
  app.zipCode = core::Left(a, 10);
  t.Set(core::UserRecord::kZipCode, app.zipCode);
  while (core::Val(a = Ask(m, call, app, "Phone Number (000-000-0000)")) == 0) Invalid(m, app);
  app.phone = core::Left(a, 15);
  t.Set(core::UserRecord::kPhone, app.phone);
  for (;;) {
    a = Ask(m, call, app, "Birthdate (MM-DD-YY)");
    if (!a.empty() && a.find('-') == std::string::npos) {
      AskedAgain(m);
      continue;
    }
    if (a.find('-') != std::string::npos && core::Val(a) != 0) break;
    Invalid(m, app);
  }
  app.birthDateTyped = a;
  t.Set(core::UserRecord::kBirthDate, RearrangedBirthDate(a));

  for (;;) {
    std::string k = AskKey(m, "Are you a (M)ale or (F)emale? ");
    if (k == "F") {
      t.Set(core::UserRecord::kSex, "F");
      t.Set(core::UserRecord::kChurchRole, "L");
      break;
    }
    if (k != "M") {
      AskedAgain(m);
      continue;
    }
    t.Set(core::UserRecord::kSex, "M");
    for (;;) {
      k = AskKey(m, "Are you a (B)ishop, (P)astor, (E)lder, (D)eacon, (C)hurch member, (CR=skip)? ");
      if (k == "\r") {
        k = "N";
        break;
      }
      if (k.size() == 1 && std::string_view("BPEDC").find(k[0]) != std::string_view::npos) break;
      AskedAgain(m);
    }
    t.Set(core::UserRecord::kChurchRole, k);
    break;
  }

  long width;
  while ((width = AskNumber(m, call, app, "Terminal width (32-40-[80]-132) CR=[80] ", "80", 3)) < 32)
    AskedAgain(m);
  s.terminalWidth() = int16_t(width);
  t.SetNumber(core::UserRecord::kTerminalWidth, width);
  long lines;
  while ((lines = AskNumber(m, call, app, "Lines per Screen (6-[24]-43-99) CR=[24] ", "24", 2)) < 6)
    AskedAgain(m);
  s.screenLines() = int16_t(lines);
  t.SetNumber(core::UserRecord::kScreenLines, lines);
  long nulls = std::max(0L, AskNumber(m, call, app, "Nulls in hundredths ([0]-999) CR=[0] ", "0", 3));
  s.nullsDelay() = int16_t(nulls);
  t.SetNumber(core::UserRecord::kNullsDelay, nulls);

  core::Send(m, "What type of computer do you have? ");
  for (std::string_view line : {"(1) = EPSON QX", "(2) = KAYPRO", "(3) = COMMODORE 128/64",
                                "(4) = COMMODORE AMIGA", "(5) = IBM [MS-DOS]", "(6) = APPLE MACINTOSH",
                                "(7) = APPLE  II", "(8) = ATARI ST", "(9) = OTHER"})
    core::Send(m, line);
  std::string k = AskKey(m, "Choose a number ");
  // Only a digit goes into the one-digit field; anything else is "0".
  char digit = k.size() == 1 && k[0] >= '0' && k[0] <= '9' ? k[0] : '0';
  s.computerType() = int16_t(digit - '0');
  t.Set(core::UserRecord::kComputerType, std::string(1, digit));
}

}  // namespace

void RegistrationOffer(core::Module& m, EntryCall& call) {
  core::Send(m, "You can look around, or Sign in.");
  core::Prompt(m, "Do You wish to register now?");
  core::AskYesNo(m);
  if (m.key != "Y") {
    ShowTextFile(m, "LIMITED.INF");
    core::Send(m, "");
    m.clock.Pause(2);
    ContinueUnregistered(m, call);
  }
  ShowTextFile(m, "NEWUSER.INF");
  Questionnaire(m, call);
}

void Questionnaire(core::Module& m, EntryCall& call) {
  core::UserRecord& t = call.userTemplate;
  // The application's fields, user code to phone, start blank.
  for (core::FixedField f : core::UserRecord::kFields) {
    if (f.offset <= core::UserRecord::kPhone.offset) t.Set(f, "");
  }
  t.Set(core::UserRecord::kBaudCode,
        m.s.baudRate() == 0 ? std::string("x") : core::Bare(m.s.baudRate()).substr(0, 1));
  Application app;
  for (;;) {
    RunQuestions(m, call, app);
    core::Prompt(m, "Do you wish to make any changes?");
    core::AskYesNo(m);
    if (m.key != "Y") break;
    app.invalidCount = 0;
  }
  Screening(m, call, app);
  StoreNewUser(m, call);
}

void RefuseApplication(core::Module& m, EntryCall& call) {
  core::Send(m, Bells("Application rejected"));
  call.userTemplate = core::buildUserTemplate(call.userDef, m.s, m.clock.Timer());
  m.s.password().clear();  // the applicant's password goes no further
  ContinueUnregistered(m, call);
}

void StoreNewUser(core::Module& m, EntryCall& call) {
  core::SessionState& s = m.s;
  core::Send(m, "Storing information...please wait");
  core::UserFile users(m.files);
  long record = 0;
  bool taken = false;
  bool firstUser = false;
  std::optional<core::BoardError> failed;
  {
    // A caller on another node may have registered meanwhile, even under this very
    // name: the name is looked for again and the record chosen with the whole file
    // locked, so two new users never share a record or a name.
    platform::RecordLock lock = users.LockAll();
    taken = NameTaken(m, s.firstName(), s.lastName());
    if (!taken) {
      firstUser = users.RecordCount() == 0;
      record = core::findFreeRecord(users, call.userTemplate, s);
      try {
        users.Write(record, call.userTemplate);
      } catch (const core::BoardError& e) {
        failed = e;
      }
    }
  }
  if (failed) {
    // USER.DAT is as it was (the record file takes back a write cut short); the
    // applicant hears why, and the error handler logs it and hangs up.
    core::Send(m, "Sorry, your information could not be stored. Please call again later.");
    throw *failed;
  }
  if (taken) {
    core::Send(m, "That name is already registered");
    RefuseApplication(m, call);
  }
  core::Send(m, "For faster logins, Use --> " + s.firstName() + " " + s.lastName() + "," + core::Bare(record));
  if (firstUser) {
    NameTheSysop(m.files, s, s.firstName(), s.lastName());
    core::Send(m, "You are the first user of this board, and so its sysop.");
  }
  s.clearDisplayStrings();
  s.userRecordNumber() = int16_t(record);
  core::loadUserRecord(call.userDef, users, record, s);
  TakeLineWidth(m);
  call.newUser = true;
  FirstLogon(m, call);
}

}  // namespace entry
