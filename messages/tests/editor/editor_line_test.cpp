/*
 * Checks how a typed line is stored with soft line ends and shown again with carets for them.
 */
#include <gtest/gtest.h>

#include "messages/editor.h"

namespace messages::editor {
namespace {

TEST(TypedLine, CaretsBecomeSoftLineEndsAndReturnAddsOne) {
  EXPECT_EQ(TypedLine("a^b", true), "a\x8D" "b \x8D");
  EXPECT_EQ(TypedLine("wrapped", false), "wrapped ");
  EXPECT_EQ(ShownLine("a\x8D" "b \x8D"), "a^b ^");
}

}  // namespace
}  // namespace messages::editor
