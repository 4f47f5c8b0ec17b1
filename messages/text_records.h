// Message text in records: how stored lines are packed into 250-byte records when
// a message is saved, and how the records are joined back into lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace messages {

// Packs stored lines (text, a blank, and a soft line end after a line ended with
// Return) into the texts of records, each at most 249 characters, so the 250th byte
// of the padded record stays a blank. A line that does not fit whole is split at
// its last blank that keeps the record short enough; the blank ends this record and
// starts the next. A line with no such blank goes whole into the next record; one
// longer than any record is split there too, or cut at 249 characters when it has
// no blank at all, so no character is lost.
std::vector<std::string> PackTextRecords(const std::vector<std::string>& lines);

// Joins text records back into lines. A record's text after its last soft line end
// is a partial line that the next record continues (joined with one blank).
class TextJoin {
 public:
  // The lines completed by `record` (each without its soft line end).
  std::vector<std::string> Feed(std::string_view record);
  // The partial line left when the message ends; empty when none.
  const std::string& pending() const { return pending_; }

 private:
  std::string pending_;
};

}  // namespace messages
