// Where the error log should point: the line of a source file that holds a text.
#pragma once

#include <fstream>
#include <string>

namespace testing_support {

// The line (from 1) of `file`, under the source tree, that first holds `text`; 0 when
// none does.
inline int SourceLineOf(const std::string& file, const std::string& text) {
  std::ifstream in(std::string(BOARD_SOURCE_DIR) + "/" + file);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.find(text) != std::string::npos) return n;
  }
  return 0;
}

}  // namespace testing_support
