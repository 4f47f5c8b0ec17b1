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

  // systemText
  std::string& boardName() { return systemText[1]; }

  // userValue
  int16_t& userCode() { return userValue[1]; }
  int16_t& terminalWidth() { return userValue[2]; }
  int16_t& screenLines() { return userValue[3]; }
  int16_t& accessLevel() { return userValue[4]; }
  int16_t& nullsDelay() { return userValue[5]; }
  int16_t& expertMode() { return userValue[6]; }
  int16_t& uploadCount() { return userValue[7]; }
  int16_t& downloadCount() { return userValue[8]; }
  int16_t& defaultProtocol() { return userValue[9]; }
  int16_t& fileXferGrant() { return userValue[10]; }
  int16_t& computerType() { return userValue[11]; }
  int16_t& baudRate() { return userValue[13]; }
  int16_t& macroMode() { return userValue[15]; }
  int16_t& userRecordNumber() { return userValue[16]; }

  // userText
  std::string& firstName() { return userText[1]; }
  std::string& lastName() { return userText[2]; }
  std::string& password() { return userText[3]; }
  std::string& homeBaseName() { return userText[4]; }
  std::string& termCode5() { return userText[5]; }
  std::string& attrHighlight() { return userText[6]; }
  std::string& attr(int n) { return userText[n]; }  // attr7 .. attr12
  std::string& attrNormal() { return userText[13]; }
  std::string& macroText() { return userText[14]; }
  std::string& previousCallDate() { return userText[15]; }
  std::string& genderClass() { return userText[16]; }

  // userInfo
  std::string& lastCallDate() { return userInfo[1]; }
  std::string& birthDate() { return userInfo[2]; }
  std::string& expiryDate() { return userInfo[3]; }
  std::string& messageBaseName() { return userInfo[4]; }
  std::string& privateMailMode() { return userInfo[12]; }
  std::string& mailCommand() { return userInfo[16]; }

  // userCount
  int32_t& dropFlag() { return userCount[1]; }
  int32_t& totalCalls() { return userCount[2]; }
  int32_t& privateMailCount() { return userCount[3]; }
  int32_t& newMessageCount() { return userCount[4]; }
  int32_t& privateFileCount() { return userCount[5]; }
  int32_t& promotionLimit() { return userCount[6]; }
  int32_t& sysopAlert() { return userCount[7]; }
  int32_t& personalNotice() { return userCount[8]; }
  int32_t& baudCode() { return userCount[9]; }
  int32_t& forcedMacroMode() { return userCount[10]; }
  int32_t& lineSpeed() { return userCount[13]; }
  int32_t& savedPortNumber() { return userCount[15]; }
  int32_t& carrierLost() { return userCount[16]; }

  // timeValue
  int32_t& dailyMinutes() { return timeValue[3]; }
  int32_t& callMinutes() { return timeValue[4]; }
  int32_t& chatMinutes() { return timeValue[5]; }
  int32_t& chatMinutesToday() { return timeValue[6]; }
  int32_t& minutesToday() { return timeValue[7]; }
  int32_t& sessionEndMinute() { return timeValue[8]; }
  int32_t& logonMinute() { return timeValue[9]; }
  int32_t& totalMinutes() { return timeValue[10]; }
  int32_t& mailEvent1() { return timeValue[11]; }
  int32_t& mailEvent2() { return timeValue[12]; }
  int32_t& sleepEndMinute() { return timeValue[13]; }
  int32_t& sleepStartMinute() { return timeValue[14]; }
  int32_t& jobEventMinute() { return timeValue[15]; }
  int32_t& portNumber() { return timeValue[16]; }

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
