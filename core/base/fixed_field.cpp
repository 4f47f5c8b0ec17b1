#include "core/base/fixed_field.h"

#include <algorithm>

#include "core/base/numbers.h"

namespace core {

std::string FieldText(std::string_view record, FixedField field) {
  if (field.offset >= record.size()) return {};
  return std::string(record.substr(field.offset, field.length));
}

long FieldNumber(std::string_view record, FixedField field) {
  return static_cast<long>(ValInt(FieldText(record, field)));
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
