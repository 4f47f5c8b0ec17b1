/*
 * Splits an SSH user name into a board name, checks that name and a password against the records
 * of USER.DAT, and answers the board's prompts from the text it sends. An empty BoardName ends in
 * kNoRecord before the file is read. LogonAnswers moves one way, from kName to kPassword to kDone,
 * a step each time Watch finds the prompt it waits for.
 */
#include "gateway/user_logon.h"

#include <string.h>

#include <algorithm>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/user_record.h"

namespace gateway {
namespace {

constexpr std::string_view kNamePrompt = "First & Last names:";
constexpr std::string_view kPasswordPrompt = "Password";
// Has to stay above the longest prompt, 19 characters, or the start of a prompt split across reads
// would be cut off.
constexpr size_t kKeep = 64;

}  // namespace

BoardName NameFromSshUser(std::string_view user) {
  // Only the first separator splits: "a.b.c" gives A and B.C, while ".b" and "a." give an empty
  // name.
  const size_t cut = user.find_first_of(" ._");
  if (cut == std::string_view::npos || cut == 0 || cut + 1 >= user.size()) return {};
  return {core::Upper(user.substr(0, cut)), core::Upper(user.substr(cut + 1))};
}

UserCheck CheckUser(const platform::DosFiles& files, const BoardName& name, std::string_view password) {
  if (name.first.empty() || name.last.empty() || !files.Exists("USER.DAT")) return UserCheck::kNoRecord;
  std::string all;
  try {
    all = core::UserFile(files).ReadAllBytes();
  } catch (const core::BoardError&) {
    return UserCheck::kNoRecord;  // the board's logon meets the file and says why
  }
  const std::string typed = core::Upper(password);
  UserCheck found = UserCheck::kNoRecord;
  for (size_t at = 0; at + core::kUserRecordLength <= all.size(); at += core::kUserRecordLength) {
    const std::string_view r = std::string_view(all).substr(at, core::kUserRecordLength);
    if (!core::NameMatches(r, name.first, name.last)) continue;
    // The board's search takes the first record with the last name and password.
    if (!typed.empty() && core::PasswordMatches(r, typed) ) {
      found = UserCheck::kRight;
      break;
    }
    // The search goes on, since a later record of the same name may hold this password.
    found = UserCheck::kWrongPassword;
  }
  explicit_bzero(all.data(), all.size());
  return found;
}

LogonAnswers::LogonAnswers(BoardName name, std::string password)
    : stage_(Stage::kName), name_(name.first + " " + name.last), password_(std::move(password)) {}

LogonAnswers::~LogonAnswers() { Wipe(); }

void LogonAnswers::Wipe() {
  if (!password_.empty()) explicit_bzero(password_.data(), password_.size());
  password_.clear();
}

std::string LogonAnswers::Watch(std::string_view fromBoard) {
  if (stage_ == Stage::kDone || fromBoard.empty()) return {};
  seen_.append(fromBoard);
  const std::string_view wanted = stage_ == Stage::kName ? kNamePrompt : kPasswordPrompt;
  const size_t at = seen_.find(wanted);
  if (at == std::string::npos) {
    if (seen_.size() > kKeep) seen_.erase(0, seen_.size() - kKeep);
    return {};
  }
  // Text behind the prompt stays, to be searched at the next call.
  seen_.erase(0, at + wanted.size());
  if (stage_ == Stage::kName) {
    stage_ = Stage::kPassword;
    return name_ + "\r";
  }
  stage_ = Stage::kDone;
  std::string answer = password_ + "\r";
  Wipe();
  return answer;
}

}  // namespace gateway
