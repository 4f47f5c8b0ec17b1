// The telnet codec over whatever a peer may send: the input is cut into reads at
// each 0x00 0xFE pair so that command sequences arrive split at every place, and the
// decoded data goes back out through the encoder. The codec's state is handed over
// midway, as a hand-over between two programs hands it.
#include "core/platform/line_state.h"
#include "core/platform/telnet_codec.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzzing::Text(data, size);
  const bool raw = !input.empty() && input[0] == 'R';
  const auto reads = fuzzing::Pieces(input, std::string_view("\0\xFE", 2), 64);
  platform::TelnetCodec first(raw);
  std::string wire;
  first.Negotiate(wire);
  platform::TelnetCodec* codec = &first;
  platform::TelnetCodec second(raw);
  for (size_t i = 0; i < reads.size(); ++i) {
    std::string decoded;
    codec->Receive(reads[i], decoded, wire);
    codec->Send(decoded, wire);
    if (i == reads.size() / 2 && codec == &first) {
      platform::StateWriter out;
      first.Save(out, "t.");
      second.Restore(platform::StateReader(out.text()), "t.");
      codec = &second;
    }
    if (i % 3 == 1) codec->RequestBinary(i % 2 == 1, wire);
    if (wire.size() > (1 << 20)) wire.clear();
  }
  return 0;
}
