// The fields of the board's fixed-length records (USER.DAT, the message files):
// where each starts, how long it is, and the rules every record view reads and
// writes them by.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace core {

struct FixedField {
  size_t offset;  // from 0
  size_t length;
  std::string_view name = {};  // the board's name for it

  // A part of the field, for the readers that take less than all of it: its first
  // `n` bytes, or what follows its first `n` bytes.
  constexpr FixedField first(size_t n) const { return {offset, n < length ? n : length, name}; }
  constexpr FixedField after(size_t n) const { return {offset + n, n < length ? length - n : 0, name}; }
};

// Checks on a record's table, for a static_assert beside it. In order: each field
// starts at or after the end of the one before and the last ends within `length`.
// Fills: besides, each starts where the one before ends and the last ends at
// `length`, so the table accounts for every byte.
constexpr bool FieldsInOrder(std::span<const FixedField> fields, size_t length) {
  size_t end = 0;
  for (const FixedField& f : fields) {
    if (f.length == 0 || f.offset < end) return false;
    end = f.offset + f.length;
  }
  return end <= length;
}
constexpr bool FieldsFill(std::span<const FixedField> fields, size_t length) {
  size_t end = 0;
  for (const FixedField& f : fields) {
    if (f.length == 0 || f.offset != end) return false;
    end = f.offset + f.length;
  }
  return end == length;
}

// The field's bytes, as far as the record goes.
std::string FieldText(std::string_view record, FixedField field);
// The number a field holds, read as the board reads numbers (BASIC's VAL: blanks
// skipped, reading stops at the first other character, none gives 0).
long FieldNumber(std::string_view record, FixedField field);
// Puts `value` over the start of the field (MID$): cut at the field's end, and a
// shorter value leaves the rest of the field as it was.
void OverlayField(std::string& record, FixedField field, std::string_view value);
// Fills the field with `value` (LSET): blank-padded, cut at the field's end.
void SetFieldText(std::string& record, FixedField field, std::string_view value);
// The digits of `value` without sign, left-aligned and blank-padded; a number wider
// than the field keeps its leftmost digits.
void SetFieldNumber(std::string& record, FixedField field, long value);

}  // namespace core
