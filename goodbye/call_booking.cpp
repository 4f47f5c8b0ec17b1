#include "goodbye/call_booking.h"

#include "core/numbers.h"

namespace goodbye {

using core::UserRecord;

int ConnectMinutes(int logonMinute, double timerSeconds) {
  const int now = int(core::RoundHalfEven(timerSeconds / 60.0));
  return logonMinute > now ? 1440 - logonMinute + now : now - logonMinute;
}

void BookCall(UserRecord& r, const core::SessionState& state, int connect, const std::string& today) {
  if (state.userCount[16] == 1) r.SetField(UserRecord::kDropFlagOffset, 1, "1");
  const bool newDay = r.lastCallDate() != today;
  r.SetField(UserRecord::kLastCallDateOffset, 6, today);
  r.SetNumberField(UserRecord::kTotalMinutesOffset, 10, r.totalMinutes() + connect);
  const long chat = state.timeValue[6];
  r.SetNumberField(UserRecord::kChatMinutesTodayOffset, 3, newDay ? chat : r.chatMinutesToday() + chat);
  r.SetNumberField(UserRecord::kMinutesTodayOffset, 3, newDay ? connect : r.minutesToday() + connect);
  if (state.userValue[15] == 2) {
    r.SetField(UserRecord::kMacroModeOffset, 1, "1");
    r.SetField(UserRecord::kMacroTextOffset, 32, state.userText[14]);
  }
}

}  // namespace goodbye
