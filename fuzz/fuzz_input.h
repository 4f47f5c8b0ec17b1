// What the fuzz targets share: the input split into pieces, and a board directory
// in a temporary folder that lives as long as the fuzzing process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fuzzing {

// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every occurrence of `separator` (a separator the formats
// themselves never hold), so one input can carry several files or several reads.
inline std::vector<std::string_view> Pieces(std::string_view text, std::string_view separator,
                                            size_t most) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < most) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
  out.push_back(text);
  return out;
}

// A board directory for the whole run; each input lays its files out again.
class BoardDir {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  // Empties the directory, so nothing of the last input is left.
  void Clear() const {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path(), ec))
      std::filesystem::remove_all(e.path(), ec);
  }
  void Write(const std::string& name, std::string_view bytes) const { dir_.Write(name, bytes); }

 private:
  testing_support::TempDir dir_;
};

}  // namespace fuzzing
