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

  // systemText: SYSTEM.DEF lines 2 to 17, the board's name, the sysop's name and the
  // board's folders (each a DOS path prefix ending in a backslash).
  std::string& boardName() { return systemText[1]; }
  const std::string& boardName() const { return systemText[1]; }
  std::string& mailSignature() { return systemText[2]; }
  const std::string& mailSignature() const { return systemText[2]; }
  std::string& sysopFirstName() { return systemText[3]; }
  const std::string& sysopFirstName() const { return systemText[3]; }
  std::string& sysopLastName() { return systemText[4]; }
  const std::string& sysopLastName() const { return systemText[4]; }
  // "FIRST LAST", as callers address the sysop.
  std::string sysopName() const { return systemText[3] + " " + systemText[4]; }
  // File area `k` (5 to 16): the download areas and, among them, the folders below.
  static constexpr int kFirstFileArea = 5, kLastFileArea = 16;
  std::string& fileArea(int k) { return systemText[size_t(k)]; }
  const std::string& fileArea(int k) const { return systemText[size_t(k)]; }
  std::string& infoDirectory() { return systemText[6]; }
  const std::string& infoDirectory() const { return systemText[6]; }
  std::string& scriptureDirectory() { return systemText[10]; }
  const std::string& scriptureDirectory() const { return systemText[10]; }
  std::string& uploadDirectory() { return systemText[11]; }
  const std::string& uploadDirectory() const { return systemText[11]; }
  std::string& privateFileArea() { return systemText[13]; }
  const std::string& privateFileArea() const { return systemText[13]; }
  std::string& workDirectory() { return systemText[14]; }
  const std::string& workDirectory() const { return systemText[14]; }
  std::string& messageDirectory() { return systemText[15]; }
  const std::string& messageDirectory() const { return systemText[15]; }
  std::string& netMailDirectory() { return systemText[16]; }
  const std::string& netMailDirectory() const { return systemText[16]; }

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
  std::string& attrNormal() { return userText[13]; }
  const std::string& attrNormal() const { return userText[13]; }
  std::string& macroText() { return userText[14]; }
  const std::string& macroText() const { return userText[14]; }
  std::string& previousCallDate() { return userText[15]; }
  const std::string& previousCallDate() const { return userText[15]; }
  std::string& genderClass() { return userText[16]; }
  const std::string& genderClass() const { return userText[16]; }

  // userInfo
  std::string& lastCallDate() { return userInfo[1]; }
  const std::string& lastCallDate() const { return userInfo[1]; }
  std::string& birthDate() { return userInfo[2]; }
  const std::string& birthDate() const { return userInfo[2]; }
  std::string& expiryDate() { return userInfo[3]; }
  const std::string& expiryDate() const { return userInfo[3]; }
  std::string& messageBaseName() { return userInfo[4]; }
  const std::string& messageBaseName() const { return userInfo[4]; }
  std::string& privateMailMode() { return userInfo[12]; }
  const std::string& privateMailMode() const { return userInfo[12]; }
  std::string& mailCommand() { return userInfo[16]; }
  const std::string& mailCommand() const { return userInfo[16]; }

  // userCount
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
  // From USER.DAT; while a message module (the reader, the editor, private mail) has
  // the call, the same slot holds the open base's level: messageBaseLevel().
  int32_t& forcedMacroMode() { return userCount[10]; }
  const int32_t& forcedMacroMode() const { return userCount[10]; }
  int32_t& lineSpeed() { return userCount[13]; }
  const int32_t& lineSpeed() const { return userCount[13]; }
  int32_t& savedPortNumber() { return userCount[15]; }
  const int32_t& savedPortNumber() const { return userCount[15]; }

  // The message modules' contract: while the reader, the editor or private mail has
  // the call, userCount 1 to 6 and 10 hold the open base's state and cross the
  // hand-overs between them. Outside those modules the slots hold the USER.DAT
  // counters named above.
  int32_t& messageBaseCount() { return userCount[1]; }      // messages in the base
  const int32_t& messageBaseCount() const { return userCount[1]; }
  int32_t& messageGlobalFlag() { return userCount[2]; }     // a scan of every base
  const int32_t& messageGlobalFlag() const { return userCount[2]; }
  int32_t& messageReplyFlag() { return userCount[3]; }      // non-zero: the editor writes a reply
  const int32_t& messageReplyFlag() const { return userCount[3]; }
  int32_t& currentMessage() { return userCount[4]; }        // the message read or replied to
  const int32_t& currentMessage() const { return userCount[4]; }
  int32_t& messageSearchFlag() { return userCount[5]; }
  const int32_t& messageSearchFlag() const { return userCount[5]; }
  int32_t& messageSearchFirst() { return userCount[6]; }
  const int32_t& messageSearchFirst() const { return userCount[6]; }
  int32_t& messageBaseLevel() { return userCount[10]; }     // the open base's access level
  const int32_t& messageBaseLevel() const { return userCount[10]; }
  int32_t& carrierLost() { return userCount[16]; }
  const int32_t& carrierLost() const { return userCount[16]; }

  // timeValue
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

// The block as it crosses a hand-over: every slot in order, numbers little-endian
// in their widths (int16 two bytes, int32 four), each string as a 16-bit length and
// its bytes; then the per-line register tables; then `extension`, the bytes the line
// layer adds (its backends' state), as a 32-bit length and its bytes.
std::string SerializeSessionBlock(const SessionState& state, std::string_view extension = {});
// Reads a block written by SerializeSessionBlock. Throws std::runtime_error for a
// block that is cut short or malformed.
SessionState ParseSessionBlock(std::string_view block, std::string* extension = nullptr);

}  // namespace core
