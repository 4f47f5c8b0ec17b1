#include "goodbye/call_booking.h"

#include <algorithm>

#include "core/base/numbers.h"

namespace goodbye {

using core::UserRecord;

int ConnectMinutes(int logonMinute, double timerSeconds) {
  // A minute that rounds to midnight counts as 0: the sum below comes out the same.
  const int now = core::RoundedMinute(timerSeconds);
  return core::MinutesBetween(logonMinute, now);
}

void BookCall(UserRecord& r, const core::SessionState& state, int connect, const std::string& today) {
  if (state.carrierLost() == 1) r.Set(UserRecord::kDropFlag, "1");
  const bool newDay = r.lastCallDate() != today;
  r.Set(UserRecord::kLastCallDate, today);
  r.SetNumber(UserRecord::kTotalMinutes, r.totalMinutes() + connect);
  // The session's count is the day's: the logon started it from the stored minutes
  // (or from 0 on a new day). Only what this call added on top goes in, so a call
  // without chat leaves the stored minutes as they are; minutes stored meanwhile
  // are never taken away.
  const long chat = state.chatMinutesToday();
  const long stored = r.chatMinutesToday();
  r.SetNumber(UserRecord::kChatMinutesToday, newDay ? chat : stored + std::max(0L, chat - stored));
  r.SetNumber(UserRecord::kMinutesToday, newDay ? connect : r.minutesToday() + connect);
  if (state.macroMode() == 2) {
    r.Set(UserRecord::kMacroMode, "1");
    r.Set(UserRecord::kMacroText, state.macroText());
  }
}

}  // namespace goodbye
