// SessionState: the call's variables that every module declares alike and that
// cross every hand-over from one module program to the next, unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Seven arrays of 17 elements (element 0 unused) and ten scalars, in this order.
struct SessionState {
  std::array<int16_t, 17> commandLevel{};
  std::array<std::string, 17> systemText{};
  std::array<int16_t, 17> userValue{};
  std::array<std::string, 17> userText{};
  std::array<std::string, 17> userInfo{};
  std::array<int32_t, 17> userCount{};
  std::array<int32_t, 17> timeValue{};
  int32_t chatLineMinute = 0;
  int32_t systemLong15 = 0;
  int32_t spare = 0;
  int32_t secondLineState = 0;  // 0 off, 2 armed, -1 arm requested, 1 hang-up requested
  int16_t uartData = 0;         // caller port's UART: base+0
  int16_t uartIer = 0;          // base+1
  int16_t uartLcr = 0;          // base+3
  int16_t uartMcr = 0;          // base+4
  int16_t uartLsr = 0;          // base+5
  int16_t uartMsr = 0;          // modem status register

  // The chat module's and the awareness quiz's view of the tail: six tables (data,
  // interrupt enable, line control, modem control, line status, modem status) of
  // the register addresses of lines 0..4. Kept filled for lines 1 and 2 by the
  // module that opens the ports.
  std::array<std::array<int16_t, 5>, 6> uartTable{};

  // commandLevel
  int16_t& viewCallerSwitch() { return commandLevel[16]; }
  const int16_t& viewCallerSwitch() const { return commandLevel[16]; }

  // systemText: SYSTEM.DEF's text lines, named in core/session_board.h.

  // userValue
  int16_t& userCode() { return userValue[1]; }
  const int16_t& userCode() const { return userValue[1]; }
  int16_t& terminalWidth() { return userValue[2]; }
  const int16_t& terminalWidth() const { return userValue[2]; }
  int16_t& screenLines() { return userValue[3]; }
  const int16_t& screenLines() const { return userValue[3]; }
  int16_t& accessLevel() { return userValue[4]; }
  const int16_t& accessLevel() const { return userValue[4]; }
  int16_t& nullsDelay() { return userValue[5]; }
  const int16_t& nullsDelay() const { return userValue[5]; }
  int16_t& expertMode() { return userValue[6]; }
  const int16_t& expertMode() const { return userValue[6]; }
  int16_t& uploadCount() { return userValue[7]; }
  const int16_t& uploadCount() const { return userValue[7]; }
  int16_t& downloadCount() { return userValue[8]; }
  const int16_t& downloadCount() const { return userValue[8]; }
  int16_t& defaultProtocol() { return userValue[9]; }
  const int16_t& defaultProtocol() const { return userValue[9]; }
  int16_t& fileXferGrant() { return userValue[10]; }
  const int16_t& fileXferGrant() const { return userValue[10]; }
  int16_t& computerType() { return userValue[11]; }
  const int16_t& computerType() const { return userValue[11]; }
  int16_t& userFlag12() { return userValue[12]; }
  const int16_t& userFlag12() const { return userValue[12]; }
  int16_t& baudRate() { return userValue[13]; }
  const int16_t& baudRate() const { return userValue[13]; }
  // The main menu's answer to the colour question.
  int16_t& colourAnswer() { return userValue[14]; }
  const int16_t& colourAnswer() const { return userValue[14]; }
  int16_t& macroMode() { return userValue[15]; }
  const int16_t& macroMode() const { return userValue[15]; }
  int16_t& userRecordNumber() { return userValue[16]; }
  const int16_t& userRecordNumber() const { return userValue[16]; }

  // userText
  std::string& firstName() { return userText[1]; }
  const std::string& firstName() const { return userText[1]; }
  std::string& lastName() { return userText[2]; }
  const std::string& lastName() const { return userText[2]; }
  std::string& password() { return userText[3]; }
  const std::string& password() const { return userText[3]; }
  std::string& homeBaseName() { return userText[4]; }
  const std::string& homeBaseName() const { return userText[4]; }
  std::string& termCode5() { return userText[5]; }
  const std::string& termCode5() const { return userText[5]; }
  std::string& attrHighlight() { return userText[6]; }
  const std::string& attrHighlight() const { return userText[6]; }
  std::string& attr(int n) { return userText[n]; }  // attr7 .. attr12
  const std::string& attr(int n) const { return userText[n]; }
  std::string& attrNormal() { return userText[13]; }
  const std::string& attrNormal() const { return userText[13]; }
  // 5 to 13 are the display strings the main menu fills, termCode5 to attrNormal;
  // registration uses them for its answers and empties them again.
  void clearDisplayStrings() {
    for (size_t i = 5; i <= 13; ++i) userText[i].clear();
  }
  std::string& macroText() { return userText[14]; }
  const std::string& macroText() const { return userText[14]; }
  std::string& previousCallDate() { return userText[15]; }
  const std::string& previousCallDate() const { return userText[15]; }
  std::string& genderClass() { return userText[16]; }
  const std::string& genderClass() const { return userText[16]; }

  // userInfo. 5 to 11, 13 and 14 are the message modules' (core/session_messages.h),
  // and so are 1 and 2 once the caller is in them; 15 is theirs too, and unused.
  // The previous call's date; the editor's mode letter in the message modules.
  std::string& lastCallDate() { return userInfo[1]; }
  const std::string& lastCallDate() const { return userInfo[1]; }
  // The next-action letter in the message modules.
  std::string& birthDate() { return userInfo[2]; }
  const std::string& birthDate() const { return userInfo[2]; }
  std::string& expiryDate() { return userInfo[3]; }
  const std::string& expiryDate() const { return userInfo[3]; }
  std::string& messageBaseName() { return userInfo[4]; }
  const std::string& messageBaseName() const { return userInfo[4]; }
  std::string& privateMailMode() { return userInfo[12]; }
  const std::string& privateMailMode() const { return userInfo[12]; }
  // No module of the board uses 15: the hand-over's test program carries a mark there.
  std::string& unusedInfo15() { return userInfo[15]; }
  std::string& mailCommand() { return userInfo[16]; }
  const std::string& mailCommand() const { return userInfo[16]; }

  // userCount. From USER.DAT; while a message module has the call, 1 to 6 and 10 are
  // its own (core/session_messages.h).
  int32_t& dropFlag() { return userCount[1]; }
  const int32_t& dropFlag() const { return userCount[1]; }
  int32_t& totalCalls() { return userCount[2]; }
  const int32_t& totalCalls() const { return userCount[2]; }
  int32_t& privateMailCount() { return userCount[3]; }
  const int32_t& privateMailCount() const { return userCount[3]; }
  int32_t& newMessageCount() { return userCount[4]; }
  const int32_t& newMessageCount() const { return userCount[4]; }
  int32_t& privateFileCount() { return userCount[5]; }
  const int32_t& privateFileCount() const { return userCount[5]; }
  int32_t& promotionLimit() { return userCount[6]; }
  const int32_t& promotionLimit() const { return userCount[6]; }
  int32_t& sysopAlert() { return userCount[7]; }
  const int32_t& sysopAlert() const { return userCount[7]; }
  int32_t& personalNotice() { return userCount[8]; }
  const int32_t& personalNotice() const { return userCount[8]; }
  int32_t& baudCode() { return userCount[9]; }
  const int32_t& baudCode() const { return userCount[9]; }
  // The same slot holds the open base's level in the message modules.
  int32_t& forcedMacroMode() { return userCount[10]; }
  const int32_t& forcedMacroMode() const { return userCount[10]; }
  int32_t& lineSpeed() { return userCount[13]; }
  const int32_t& lineSpeed() const { return userCount[13]; }
  int32_t& savedPortNumber() { return userCount[15]; }
  const int32_t& savedPortNumber() const { return userCount[15]; }

  int32_t& carrierLost() { return userCount[16]; }
  const int32_t& carrierLost() const { return userCount[16]; }
  // 11, 12 and 14, which no module of the board uses: the hand-over's test program
  // carries its marks there.
  int32_t& unusedCount(int k) { return userCount[size_t(k)]; }

  // timeValue
  // 1 and 2: two numbers of SYSTEM.DEF that are kept and read by no module.
  int32_t& keptTime(int k) { return timeValue[size_t(k)]; }
  int32_t& dailyMinutes() { return timeValue[3]; }
  const int32_t& dailyMinutes() const { return timeValue[3]; }
  int32_t& callMinutes() { return timeValue[4]; }
  const int32_t& callMinutes() const { return timeValue[4]; }
  int32_t& chatMinutes() { return timeValue[5]; }
  const int32_t& chatMinutes() const { return timeValue[5]; }
  int32_t& chatMinutesToday() { return timeValue[6]; }
  const int32_t& chatMinutesToday() const { return timeValue[6]; }
  int32_t& minutesToday() { return timeValue[7]; }
  const int32_t& minutesToday() const { return timeValue[7]; }
  int32_t& sessionEndMinute() { return timeValue[8]; }
  const int32_t& sessionEndMinute() const { return timeValue[8]; }
  int32_t& logonMinute() { return timeValue[9]; }
  const int32_t& logonMinute() const { return timeValue[9]; }
  int32_t& totalMinutes() { return timeValue[10]; }
  const int32_t& totalMinutes() const { return timeValue[10]; }
  int32_t& mailEvent1() { return timeValue[11]; }
  const int32_t& mailEvent1() const { return timeValue[11]; }
  int32_t& mailEvent2() { return timeValue[12]; }
  const int32_t& mailEvent2() const { return timeValue[12]; }
  int32_t& sleepEndMinute() { return timeValue[13]; }
  const int32_t& sleepEndMinute() const { return timeValue[13]; }
  int32_t& sleepStartMinute() { return timeValue[14]; }
  const int32_t& sleepStartMinute() const { return timeValue[14]; }
  int32_t& jobEventMinute() { return timeValue[15]; }
  const int32_t& jobEventMinute() const { return timeValue[15]; }
  int32_t& portNumber() { return timeValue[16]; }
  const int32_t& portNumber() const { return timeValue[16]; }

  bool operator==(const SessionState&) const = default;
};

// The USER.DEF field lines that logon copies straight into a slot, by line number:
// 2 to 4 into userText 1 to 3 (the names and the password), 11 to 21 into userValue
// 2 to 12, 22 to 26 into timeValue 3 to 7, 28 to 30 into userInfo 1 to 3 (the
// dates), 31 to 40 into userCount 1 to 10. A text slot takes `text`, a number slot
// `number` in its width. False, and nothing stored, for every other line.
bool CopyUserDefField(SessionState& state, int line, const std::string& text, long number);

// The block as it crosses a hand-over: every slot in order, numbers little-endian
// in their widths (int16 two bytes, int32 four), each string as a 16-bit length and
// its bytes; then the per-line register tables; then `extension`, the bytes the line
// layer adds (its backends' state), as a 32-bit length and its bytes.
std::string SerializeSessionBlock(const SessionState& state, std::string_view extension = {});
// Reads a block written by SerializeSessionBlock. Throws std::runtime_error for a
// block that is cut short or malformed.
SessionState ParseSessionBlock(std::string_view block, std::string* extension = nullptr);

}  // namespace core
