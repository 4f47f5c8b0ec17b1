// ShowTextFile: a text screen of the board sent to the caller line by line.
#pragma once

#include <string_view>

#include "core/module.h"

namespace entry {

// Sends every line of the text file `name` through SendLine. A missing file shows
// nothing; an empty one shows nothing and is deleted.
void ShowTextFile(core::Module& m, std::string_view name);

}  // namespace entry
