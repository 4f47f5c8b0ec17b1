#include "core/base/fixed_field.h"

#include <algorithm>

#include "core/base/numbers.h"

namespace core {

std::string FieldText(std::string_view record, FixedField field) {
  if (field.offset >= record.size()) return {};
  return std::string(record.substr(field.offset, field.length));
}

long FieldNumber(std::string_view record, FixedField field) {
  // The board's counters are BASIC integers: a field whose text reads as more (an
  // exponent such as "9E99" in a damaged record) is held to that range, so that a
  // count taken from it can still be raised and written back.
  constexpr long long kLimit = 2147483647;
  return static_cast<long>(std::clamp(ValInt(FieldText(record, field)), -kLimit, kLimit));
}

void OverlayField(std::string& record, FixedField field, std::string_view value) {
  if (field.offset >= record.size()) return;
  const size_t n = std::min({field.length, value.size(), record.size() - field.offset});
  record.replace(field.offset, n, value.substr(0, n));
}

void SetFieldText(std::string& record, FixedField field, std::string_view value) {
  if (field.offset >= record.size()) return;
  const size_t length = std::min(field.length, record.size() - field.offset);
  record.replace(field.offset, length, PadRight(value, length));
}

void SetFieldNumber(std::string& record, FixedField field, long value) {
  SetFieldText(record, field, Left(Bare(value < 0 ? -value : value), field.length));
}

}  // namespace core
