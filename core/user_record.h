// UserRecord: one 230-byte record of USER.DAT, and USER.DEF, the catalogue of its
// fields that builds a new user's record and loads a record into SessionState.
#pragma once

#include <array>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/session_state.h"

namespace platform {
class DosFiles;
}  // namespace platform

namespace core {

inline constexpr size_t kUserRecordLength = 230;

// A view over the record's bytes; every field blank-padded text, numbers as
// left-aligned digits, dates "YYMMDD".
class UserRecord {
 public:
  UserRecord();  // 230 blanks with "$" at the end
  explicit UserRecord(std::string_view bytes);  // padded with blanks or cut to 230

  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }

  // The raw field at `offset`, `length` bytes.
  std::string Field(size_t offset, size_t length) const;
  void SetField(size_t offset, size_t length, std::string_view text);  // blank-padded
  // The leading decimal number of a field (blank or not a number gives 0).
  long NumberField(size_t offset, size_t length) const;
  // Digits without sign or blank, left-aligned, blank-padded; a number wider than the
  // field keeps its leftmost digits.
  void SetNumberField(size_t offset, size_t length, long value);

  // Fields by name.
  std::string userCode() const { return Field(0, 5); }
  std::string firstName() const { return Field(5, 15); }
  std::string lastName() const { return Field(20, 15); }
  std::string password() const { return Field(35, 10); }
  std::string address() const { return Field(45, 20); }
  std::string homeBaseName() const { return Field(65, 8); }
  std::string city() const { return Field(73, 15); }
  std::string state() const { return Field(88, 2); }
  std::string zipCode() const { return Field(90, 10); }
  std::string phone() const { return Field(100, 15); }
  long terminalWidth() const { return NumberField(115, 3); }
  long screenLines() const { return NumberField(118, 2); }
  long accessLevel() const { return NumberField(120, 1); }
  long nullsDelay() const { return NumberField(121, 3); }
  long expertMode() const { return NumberField(124, 1); }
  long uploadCount() const { return NumberField(125, 3); }
  long downloadCount() const { return NumberField(128, 3); }
  long defaultProtocol() const { return NumberField(131, 1); }
  long userFlag10() const { return NumberField(132, 1); }
  long computerType() const { return NumberField(133, 1); }
  long userFlag12() const { return NumberField(134, 1); }
  long dailyMinutes() const { return NumberField(135, 3); }
  long callMinutes() const { return NumberField(138, 3); }
  long chatMinutes() const { return NumberField(141, 3); }
  long chatMinutesToday() const { return NumberField(144, 3); }
  long minutesToday() const { return NumberField(147, 3); }
  long totalMinutes() const { return NumberField(150, 10); }
  std::string lastCallDate() const { return Field(161, 6); }
  std::string birthDate() const { return Field(167, 6); }
  std::string expiryDate() const { return Field(173, 6); }
  std::string dropFlag() const { return Field(179, 1); }
  long totalCalls() const { return NumberField(180, 4); }
  std::string sex() const { return Field(193, 1); }
  std::string churchRole() const { return Field(194, 1); }
  std::string macroMode() const { return Field(195, 1); }
  std::string macroText() const { return Field(196, 32); }
  char endMarker() const { return bytes_[229]; }

  // A record whose last name (offsets 20..29) is all blanks is free.
  bool IsFree() const;
  // The sysop's wipe-out: last name and password (offsets 20..44) blanked.
  void Free();

  // The fields' offsets, for the modules that read or write single fields.
  static constexpr size_t kUserCodeOffset = 0;
  static constexpr size_t kFirstNameOffset = 5;
  static constexpr size_t kPasswordOffset = 35;
  static constexpr size_t kAddressOffset = 45;
  static constexpr size_t kHomeBaseNameOffset = 65;
  static constexpr size_t kCityOffset = 73;
  static constexpr size_t kStateOffset = 88;
  static constexpr size_t kZipCodeOffset = 90;
  static constexpr size_t kPhoneOffset = 100;
  static constexpr size_t kScreenLinesOffset = 118;
  static constexpr size_t kNullsDelayOffset = 121;
  static constexpr size_t kComputerTypeOffset = 133;
  static constexpr size_t kDailyMinutesOffset = 135;
  static constexpr size_t kCallMinutesOffset = 138;
  static constexpr size_t kChatMinutesOffset = 141;
  static constexpr size_t kBirthDateOffset = 167;
  static constexpr size_t kPrivateMailCountOffset = 184;  // 1 digit, message module
  static constexpr size_t kSexOffset = 193;
  static constexpr size_t kChurchRoleOffset = 194;
  static constexpr size_t kLastNameOffset = 20;
  static constexpr size_t kTerminalWidthOffset = 115;
  static constexpr size_t kAccessLevelOffset = 120;
  static constexpr size_t kExpertModeOffset = 124;
  static constexpr size_t kUploadCountOffset = 125;
  static constexpr size_t kDownloadCountOffset = 128;
  static constexpr size_t kUserFlag10Offset = 132;
  static constexpr size_t kUserFlag12Offset = 134;
  static constexpr size_t kChatMinutesTodayOffset = 144;
  static constexpr size_t kMinutesTodayOffset = 147;
  static constexpr size_t kTotalMinutesOffset = 150;
  static constexpr size_t kLastCallDateOffset = 161;
  static constexpr size_t kExpiryDateOffset = 173;
  static constexpr size_t kDropFlagOffset = 179;
  static constexpr size_t kTotalCallsOffset = 180;
  static constexpr size_t kNewMessageCountOffset = 185;   // 2 digits, message module
  static constexpr size_t kPrivateFileCountOffset = 187;  // 1 digit, file module
  static constexpr size_t kBaudCodeOffset = 191;
  static constexpr size_t kMacroModeOffset = 195;
  static constexpr size_t kMacroTextOffset = 196;

 private:
  std::string bytes_;
};

// One line of USER.DEF: name, 1-based position, length, default text.
struct UserDefLine {
  std::string name;
  int position = 0;
  int length = 0;
  std::string defaultText;
  size_t offset() const { return position > 0 ? size_t(position - 1) : 0; }
};

// USER.DEF read item by item (45 lines of four items).
struct UserDef {
  std::vector<UserDefLine> lines;  // lines[0] is USER.DEF line 1
  const UserDefLine& line(int n) const { return lines.at(size_t(n - 1)); }
};

// The local-screen message of a user file failure, shown at its row and column
// before the entry program's error path takes over.
struct UserFileError : std::runtime_error {
  UserFileError(const std::string& message, int row = 0, int column = 0)
      : std::runtime_error(message), row(row), column(column) {}
  int row;     // 0: shown where the cursor stands
  int column;
};

// Reads USER.DEF. A file with fewer than 45 lines gives the corrupt-file message.
// Error 53 when it is missing.
UserDef ReadUserDef(const platform::DosFiles& files);

// The USER.DAT file: records numbered from 1, the count from the whole records.
class UserFile {
 public:
  // A failure names the caller's line.
  using Where = std::source_location;
  explicit UserFile(const platform::DosFiles& files);
  long RecordCount(Where where = Where::current()) const;
  UserRecord Read(long recordNumber, Where where = Where::current()) const;
  // Every whole record, in order (one read of the file).
  std::vector<UserRecord> ReadAll(Where where = Where::current()) const;
  // The bytes of every whole record.
  std::string ReadAllBytes(Where where = Where::current()) const;
  void Write(long recordNumber, const UserRecord& record, Where where = Where::current());
  // Reads the record, lets `change` replace the fields it owns, writes it back.
  template <class F>
  void Update(long recordNumber, F change, Where where = Where::current()) {
    UserRecord r = Read(recordNumber, where);
    change(r);
    Write(recordNumber, r, where);
  }

 private:
  const platform::DosFiles& files_;
};

// Builds `template` from USER.DEF's defaults and sets the caller defaults in
// `state`; fails with a UserFileError (thrown) for an empty default or a wrong
// terminator line.
UserRecord buildUserTemplate(const UserDef& def, SessionState& state, double timerSeconds);
// Copies record `recordNumber` into `state` through USER.DEF; throws UserFileError
// for a record without its end marker or a wrong terminator line.
void loadUserRecord(const UserDef& def, const UserFile& users, long recordNumber,
                    SessionState& state);
// The record number a new user gets: the first free record, else one past the end.
// When USER.DAT is empty the new user is the first, the sysop: `newRecord` and
// `state` get access level 9.
long findFreeRecord(const UserFile& users, UserRecord& newRecord, SessionState& state);

}  // namespace core
