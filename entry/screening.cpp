/*
 * Decides whether a new user's finished application may be stored. The answers are checked against
 * a word list, the password against a second list, then the caller must accept four policy texts,
 * and last the names must be all letters. Failing one of the first three logs the reason and drops
 * the line; a bad name is logged and refused, which sends the caller on unregistered. Returning at
 * all means the application passed, and Questionnaire then stores the template, so the expiry date
 * is put into it here.
 */
#include "entry/screening.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "entry/show_text_file.h"

namespace entry {
namespace {

constexpr std::string_view kWordList = "TRASHCAN.TXT";
constexpr std::string_view kPasswordList = "TRASHCAN.PWS";
constexpr size_t kDotEvery = 50;

// The items of a screening list, separated by commas or line ends (quotes may hold
// a comma). A missing list has none; an empty one is deleted.
std::optional<std::vector<std::string>> ListItems(core::Module& m, std::string_view name) {
  if (!m.files.IsFile(name)) return std::nullopt;
  if (m.files.FileLength(name) == 0) {
    m.files.Delete(name);
    return std::nullopt;
  }
  std::vector<std::string> items;
  for (const std::string& line : platform::ReadTextLines(m.files, name))
    for (std::string& item : platform::SplitItems(line))
      if (!item.empty()) items.push_back(std::move(item));
  // A file whose items are all empty gives an empty list rather than nullopt, so the wait message
  // still appears.
  return items;
}

// Plain ASCII letters only: digits, hyphens, apostrophes and accented letters do not count.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void Screening(core::Module& m, EntryCall& call, const Application& app) {
  core::SessionState& s = m.s;
  if (auto words = ListItems(m, kWordList)) {
    SendRaw(m, "Please wait a moment...");
    const std::string answers[] = {s.firstName(), s.lastName(), app.address, app.city,
                                   app.state,     app.zipCode,  app.phone,   app.birthDateTyped};
    size_t n = 0;
    for (const std::string& item : *words) {
      if (++n % kDotEvery == 0) SendRaw(m, ".");
      bool listed = false;
      // An item must equal a whole answer, case included; one that is merely part of an address
      // does not match. The answers are compared as cut to their stored lengths.
      for (const std::string& a : answers) listed = listed || a == item;
      if (!listed) continue;
      core::Send(m, "");
      core::Send(m, item + " ??");
      ShowTextFile(m, "JERK.INF");
      m.clock.Pause(3);
      WriteTrashCanLine(m, item);
      DropLineAndRestart(m, call);
    }
    core::Send(m, "");
  }

  s.expiryDate() = ExpiryFromToday(m);
  call.userTemplate.Set(core::UserRecord::kExpiryDate, s.expiryDate());
  call.userTemplate.Set(core::UserRecord::kPassword, s.password());
  if (auto passwords = ListItems(m, kPasswordList)) {
    for (const std::string& item : *passwords) {
      // The session's password was already cut to its stored width by the questionnaire, and that
      // form is compared.
      if (item != s.password()) continue;
      core::Send(m, "");
      core::Send(m, item + " ??");
      core::Send(m, "");
      core::Send(m, "");
      core::Send(m, "We don't allow those kinds of passwords on this system.");
      core::Send(m, "This is a Christian Bulletin Board and we don't tolerate profanity.");
      m.clock.Pause(2);
      // The log names the list, never the password itself.
      WriteTrashCanLine(m, "a password on the refused list " + std::string(kPasswordList));
      DropLineAndRestart(m, call);
    }
  }

  // Asks about POLICY-1.INF to POLICY-4.INF in turn. The first answer other than yes ends the
  // call, and the log line names the text refused.
  for (int n = 1; n <= 4; ++n) {
    const std::string policy = "POLICY-" + core::Bare(n) + ".INF";
    ShowTextFile(m, policy);
    core::Prompt(m, "Do you agree with this?");
    core::AskYesNo(m);
    core::Send(m, "");
    if (m.key == "Y") continue;
    WriteTrashCanLine(m, "not agreeing with " + policy);
    DropLineAndRestart(m, call);
  }

  // The first character that is not a letter decides: "O'BRIEN" logs the apostrophe and is
  // refused. Empty names would pass, but the name questions do not accept them.
  for (const std::string* name : {&s.firstName(), &s.lastName()}) {
    for (char c : *name) {
      if (IsLetter(static_cast<unsigned char>(c))) continue;
      WriteTrashCanLine(m, std::string(1, c));
      RefuseApplication(m, call);
    }
  }
}

}  // namespace entry
