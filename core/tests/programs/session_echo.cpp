// Test program: takes the session block it was handed and writes it, parsed and
// serialised again, to the file named by its argument.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "core/platform/handover_exec.h"
#include "core/session_state.h"

int main(int argc, char** argv) {
  auto block = platform::TakeSessionBlock(argc, argv);
  if (!block || argc < 2) {
    std::cerr << "session_echo: no block or no output file\n";
    return 2;
  }
  std::string extension;
  const core::SessionState state = core::ParseSessionBlock(*block, &extension);
  std::ofstream out(argv[1], std::ios::binary);
  out << core::SerializeSessionBlock(state, extension);
  return out ? 0 : 3;
}
