// The session block a program is handed at its start: the slots, the extension with
// the type-ahead, the local screen and each line's state, as a program of the
// sysop's own (or a damaged block file) may leave it.
#include <stdexcept>

#include "core/handover.h"
#include "core/platform/hayes_modem.h"
#include "core/platform/line_state.h"
#include "core/platform/telnet_codec.h"
#include "core/session_state.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/dialogue.h"

namespace {

class NoPhone : public platform::Telephone {
 public:
  bool Answer() override { return false; }
  void SetOffHook(bool) override {}
  bool InCall() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::Dialogue d;
  const std::string_view block = fuzzing::Text(data, size);
  try {
    std::string extension;
    const core::SessionState s = core::ParseSessionBlock(block, &extension);
    // What parses must serialise back to the same block.
    if (core::SerializeSessionBlock(s, extension) != block) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  d.m.lines.restoreLines = nullptr;  // the lines' own state is taken below
  try {
    core::RestoreHandOverBlock(d.m, block);
  } catch (const std::runtime_error&) {
  }
  try {
    const platform::StateReader state(block);
    platform::TelnetCodec codec;
    codec.Restore(state, "line1.");
    NoPhone phone;
    platform::HayesModem modem(phone);
    modem.Restore(state);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
