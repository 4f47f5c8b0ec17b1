// The Hayes command interpreter over any bytes the board (or a sysop's SYSTEM.DEF
// strings) may send it, with telephone events between the command lines.
#include "core/platform/hayes_modem.h"
#include "core/platform/line_state.h"
#include "fuzz/fuzz_input.h"

namespace {

// A line whose state the loop below sets by hand; answering succeeds only while it rings, and
// hanging up ends the call.
class FakePhone : public platform::Telephone {
 public:
  bool Answer() override { return inCall_ = ringing_; }
  void SetOffHook(bool offHook) override {
    if (!offHook) inCall_ = false;
  }
  bool InCall() override { return inCall_; }
  bool ringing_ = false;
  bool inCall_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto pieces = fuzzing::Pieces(fuzzing::Text(data, size), "\x01", 64);
  FakePhone phone;
  platform::HayesModem modem(phone);
  std::string toComputer;
  for (size_t i = 0; i < pieces.size(); ++i) {
    modem.Command(pieces[i], toComputer);
    switch (i % 5) {
      // The ring is set before the modem hears of it, so that an answer made during the call finds
      // the phone ringing.
      case 1: phone.ringing_ = true; modem.Ringing(toComputer); break;
      case 2: modem.RingStopped(); phone.ringing_ = false; break;
      case 3: modem.CarrierLost(toComputer); phone.inCall_ = false; break;
      case 4: modem.DtrDropped(); break;
      default: break;
    }
    for (int r = 0; r < 28; ++r) (void)modem.sreg(r);
    // Happens once for each input, halfway through: with 5 pieces at i = 2, just after the ringing
    // stopped. The remaining commands then run on the restored state.
    if (i == pieces.size() / 2) {
      platform::StateWriter out;
      modem.Save(out);
      modem.Restore(platform::StateReader(out.text()));
    }
    // Replies pile up over the pieces; dropping them past 1 MiB bounds the memory.
    if (toComputer.size() > (1 << 20)) toComputer.clear();
  }
  (void)platform::ConnectCode(pieces.back());
  return 0;
}
