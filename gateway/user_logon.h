// The sysop's SSH USER LOGON: an SSH user name and password that are those of a
// USER.DAT record log that user on. SSH checks them against USER.DAT as the board's
// logon compares them (upper case, each field as registration stored it), so a wrong
// password is refused before the board is reached; the gateway then answers the
// board's name and password prompts for the caller, the password going where the
// board shows it as stars.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class DosFiles;
}

namespace gateway {

// The board's user as an SSH user name gives it: FIRST and LAST parted by a blank,
// a dot or an underscore ("sam.shell"), upper case. Empty when it holds no second name.
struct BoardName {
  std::string first;
  std::string last;
};
BoardName NameFromSshUser(std::string_view user);

enum class UserCheck {
  kNoRecord,       // no record holds this name: the board's own logon follows
  kWrongPassword,  // a record holds the name, not with this password
  kRight,          // name and password of a record
};
// Looks for a record with `name` (first and last) in the board's USER.DAT.
UserCheck CheckUser(const platform::DosFiles& files, const BoardName& name, std::string_view password);

// Answers the board's name prompt with the user's name and the password prompt that
// follows with the password, once each; then does nothing. The password is wiped
// from memory once given.
class LogonAnswers {
 public:
  LogonAnswers() = default;
  LogonAnswers(BoardName name, std::string password);
  ~LogonAnswers();
  LogonAnswers(const LogonAnswers&) = delete;
  LogonAnswers& operator=(const LogonAnswers&) = delete;
  LogonAnswers(LogonAnswers&&) = delete;

  // The board's text to the caller (after the telnet layer); returns what to type
  // to the board now, if anything.
  std::string Watch(std::string_view fromBoard);
  bool done() const { return stage_ == Stage::kDone; }

 private:
  enum class Stage { kName, kPassword, kDone };
  void Wipe();
  Stage stage_ = Stage::kDone;
  std::string name_;
  std::string password_;
  std::string seen_;  // the last bytes from the board, to find a prompt split across reads
};

}  // namespace gateway
