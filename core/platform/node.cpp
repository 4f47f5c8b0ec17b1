/*
 * Keeps one node number for the whole process, 0 until it is set, and reads it from a command-line
 * argument.
 */
#include "core/platform/node.h"

#include <charconv>

namespace platform {
namespace {
int& NodeSlot() {
  static int node = 0;
  return node;
}
}  // namespace

int NodeNumber() { return NodeSlot(); }
void SetNodeNumber(int node) { NodeSlot() = node; }

int ParseNodeArg(std::string_view arg) {
  if (arg.substr(0, kNodeArg.size()) != kNodeArg) return 0;
  std::string_view digits = arg.substr(kNodeArg.size());
  int n = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The digits must fill the argument: "--node=12" gives 12, "--node=12x" gives 0.
  if (ec != std::errc() || p != digits.data() + digits.size() || n < 1 || n > kMostNodes) return 0;
  return n;
}

}  // namespace platform
