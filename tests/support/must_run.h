// A check this machine cannot run (a package or a host feature missing) is skipped
// on a developer's machine but fails where the environment variable CI is set:
// there every check must run, and a quiet skip would hide that it did not.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define SKIP_UNLESS_CI(why)                                                   \
  do {                                                                        \
    if (std::getenv("CI") != nullptr) {                                       \
      FAIL() << (why) << " (CI is set, so this check must run here)";         \
    } else {                                                                  \
      GTEST_SKIP() << (why);                                                  \
    }                                                                         \
  } while (0)
