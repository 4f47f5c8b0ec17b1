#include "messages/text_records.h"

#include "core/base/numbers.h"
#include "messages/message_records.h"

namespace messages {
namespace {

constexpr size_t kRecordText = kMessageRecordLength - 1;  // the last byte is a blank

// The last blank at or before `maxPos`, not at position 0 (a split there would
// take nothing from the line).
size_t SplitBlank(const std::string& line, long maxPos) {
  if (maxPos < 1) return std::string::npos;
  size_t from = std::min(static_cast<size_t>(maxPos), line.size() - 1);
  for (size_t j = from; j >= 1; --j) {
    if (line[j] == ' ') return j;
  }
  return std::string::npos;
}

}  // namespace

std::vector<std::string> PackTextRecords(const std::vector<std::string>& lines) {
  std::vector<std::string> records;
  size_t next = 0;
  std::string line;       // the line to start the next record with
  bool carried = false;   // `line` holds the rest of a split line
  auto take = [&]() {
    while (!carried && next < lines.size()) {
      line = lines[next++];
      carried = !line.empty();
    }
    return carried;
  };
  while (take()) {
    // A record beginning with a soft line end would read as the end of the message.
    if (line[0] == kSoftLineEnd) line.insert(line.begin(), ' ');
    std::string record;
    if (line.size() <= kRecordText) {
      record = line;
      carried = false;
    } else {
      size_t j = SplitBlank(line, static_cast<long>(kRecordText) - 1);
      size_t cut = j == std::string::npos ? kRecordText : j + 1;
      record = line.substr(0, cut);
      line.erase(0, j == std::string::npos ? cut : j);
    }
    if (!carried) {
      while (next < lines.size() && record.size() + lines[next].size() < kRecordText) {
        record += lines[next++];
      }
      if (next < lines.size()) {
        line = lines[next++];
        carried = !line.empty();
        if (carried) {
          long maxPos = static_cast<long>(kRecordText) - 1 - static_cast<long>(record.size());
          size_t j = SplitBlank(line, maxPos);
          if (j != std::string::npos) {
            record += line.substr(0, j + 1);
            line.erase(0, j);
          }
        }
      }
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<std::string> TextJoin::Feed(std::string_view record) {
  std::string text;
  if (!pending_.empty()) {
    text = pending_ + " ";
    text += record;
  } else {
    text = record;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(kSoftLineEnd, start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  pending_ = core::RightTrim(std::string_view(text).substr(start));
  return lines;
}

}  // namespace messages
