// The small text form in which a line backend writes down its state for the next
// program after a hand-over: "key=value" fields, one a line, values escaped so that
// any bytes (typed-ahead keys, telnet fragments) survive unchanged.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace platform {

class StateWriter {
 public:
  void Add(std::string_view key, std::string_view value);
  void Add(std::string_view key, long long value);
  void Add(std::string_view key, bool value) { Add(key, value ? 1LL : 0LL); }
  void Add(std::string_view key, int value) { Add(key, static_cast<long long>(value)); }
  void Add(std::string_view key, double value);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class StateReader {
 public:
  // Throws std::runtime_error for text that is not in the writer's form.
  explicit StateReader(std::string_view text);
  bool Has(std::string_view key) const { return fields_.count(std::string(key)) > 0; }
  // Missing keys read as `fallback`; malformed numbers throw std::runtime_error.
  std::string Text(std::string_view key, std::string_view fallback = {}) const;
  long long Number(std::string_view key, long long fallback = 0) const;
  double Real(std::string_view key, double fallback = 0) const;
  bool Flag(std::string_view key, bool fallback = false) const {
    return Number(key, fallback ? 1 : 0) != 0;
  }

 private:
  std::map<std::string, std::string> fields_;
};

}  // namespace platform
