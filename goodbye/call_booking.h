// What the goodbye module books into the caller's record at the end of a call.
#pragma once

#include <string>

#include "core/session_state.h"
#include "core/user_record.h"

namespace goodbye {

// Whole minutes from `logonMinute` to the time of day `timerSeconds`, across
// midnight when the call passed it.
int ConnectMinutes(int logonMinute, double timerSeconds);

// Books the call into `record`: the drop flag after a lost carrier, today's date
// ("YYMMDD"), the total minutes, today's minutes and chat minutes (replaced on the
// first call of a new day, added otherwise), and a macro recorded during the call.
void BookCall(core::UserRecord& record, const core::SessionState& state, int connectMinutes,
              const std::string& todayYYMMDD);

}  // namespace goodbye
