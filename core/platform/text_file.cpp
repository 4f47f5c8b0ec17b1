/*
 * Reads and writes text files the way a DOS BASIC program does: lines end in CR LF, items are
 * parted by commas and may be quoted. A reader loads the whole file at once and then only moves a
 * position through that copy, so lines, items and numbers can be read in turn from the same place.
 * A writer keeps its descriptor open and passes its output through one loop that finishes short
 * writes. Failures are thrown as board errors carrying the caller's source location.
 */
#include "core/platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/platform/host_files.h"

namespace fs = std::filesystem;

namespace platform {

using core::BoardError;
using core::ThrowHostError;

namespace {

std::string ReadWholeFile(const fs::path& path, std::source_location where) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) ThrowOpenError(errno, path, where);
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t r = ::read(fd.get(), buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowHostError(errno, path.string(), where);
    }
    if (r == 0) break;
    data.append(buf, size_t(r));
  }
  // Ctrl-Z marks the end of a DOS text file.
  if (const size_t eof = data.find('\x1a'); eof != std::string::npos) data.resize(eof);
  return data;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

TextReader::TextReader(const DosFiles& files, std::string_view dosName, Where where)
    : data_(ReadWholeFile(files.HostPath(dosName), where)) {}

// Gives text already in memory the same Ctrl-Z rule as a file, so the reading methods behave alike
// on both.
TextReader TextReader::FromText(std::string contents) {
  TextReader r;
  if (const size_t eof = contents.find('\x1a'); eof != std::string::npos) contents.resize(eof);
  r.data_ = std::move(contents);
  return r;
}

// A final line end is consumed with its line, so "a\r\nb\r\n" holds two lines, not a third empty
// one.
bool TextReader::Eof() const { return pos_ >= data_.size(); }


std::string TextReader::LineInput(Where where) {
  if (Eof()) throw BoardError(core::kInputPastEnd, "input past end of file", where);
  const size_t start = pos_;
  while (pos_ < data_.size() && !IsLineEnd(data_[pos_])) ++pos_;
  std::string line = data_.substr(start, pos_ - start);
  if (pos_ < data_.size()) {
    // CR LF is one line end; so are a lone CR and a lone LF.
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  return line;
}

// Takes one separator at most. After "a" in "a,,b" only the first comma goes, so the next item
// read is empty and the one after it is "b".
void TextReader::SkipItemEnd() {
  while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
  if (pos_ >= data_.size()) return;
  if (data_[pos_] == ',') {
    ++pos_;
  } else if (IsLineEnd(data_[pos_])) {
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
}

// Blank lines and leading spaces are passed over first, so an item may stand on a later line. An
// unquoted item keeps its inner spaces and loses those at its end.
std::string TextReader::InputItem(Where where) {
  while (pos_ < data_.size() && (data_[pos_] == ' ' || IsLineEnd(data_[pos_]))) ++pos_;
  if (Eof()) throw BoardError(core::kInputPastEnd, "input past end of file", where);
  std::string item;
  if (data_[pos_] == '"') {
    ++pos_;
    while (pos_ < data_.size() && data_[pos_] != '"' && !IsLineEnd(data_[pos_])) item += data_[pos_++];
    // A quoted item also stops at a line end, so a missing closing quote cannot swallow the next
    // line.
    if (pos_ < data_.size() && data_[pos_] == '"') ++pos_;
    // Anything after the closing quote up to the separator is not part of the item.
    while (pos_ < data_.size() && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) ++pos_;
    SkipItemEnd();
    return item;
  }
  while (pos_ < data_.size() && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) item += data_[pos_++];
  SkipItemEnd();
  return core::RightTrim(item);
}

// Unlike an unquoted text item, a number also ends at a space: "12 34" gives 12, then 34. In "12 ,
// 5" the space and the comma go together, so 5 comes next.
double TextReader::InputNumber(Where where) {
  while (pos_ < data_.size() && (data_[pos_] == ' ' || IsLineEnd(data_[pos_]))) ++pos_;
  if (Eof()) throw BoardError(core::kInputPastEnd, "input past end of file", where);
  std::string item;
  if (data_[pos_] == '"') return core::Val(InputItem(where));
  while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != ' ' && !IsLineEnd(data_[pos_]))
    item += data_[pos_++];
  SkipItemEnd();
  return core::Val(item);
}

// Works on a single line with no reader position. An empty item counts: "a,,b" gives three items
// and "a," gives two, the last one empty.
std::vector<std::string> SplitItems(std::string_view line) {
  std::vector<std::string> items;
  // A blank line has no items at all, rather than one empty item.
  if (line.find_first_not_of(" \r\n") == std::string_view::npos) return items;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && line[i] == ' ') ++i;
    std::string item;
    if (i < n && line[i] == '"') {
      ++i;
      while (i < n && line[i] != '"') item += line[i++];
      // Steps over the closing quote; text between it and the next comma is dropped, so "x,y" in
      // quotes followed by z gives x,y.
      if (i < n) ++i;
      while (i < n && line[i] != ',') ++i;
    } else {
      while (i < n && line[i] != ',') item += line[i++];
      item = core::RightTrim(item);
    }
    items.push_back(std::move(item));
    if (i >= n) break;
    ++i;  // the comma
  }
  return items;
}

std::vector<std::string> ReadTextLines(const DosFiles& files, std::string_view dosName,
                                       std::source_location where) {
  TextReader r(files, dosName, where);
  std::vector<std::string> lines;
  while (!r.Eof()) lines.push_back(r.LineInput(where));
  return lines;
}

// ---- TextWriter ----

namespace {

UniqueFd OpenForWriting(const fs::path& path, int flags, std::source_location where) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644));
  if (!fd) ThrowOpenError(errno, path, where);
  return fd;
}

}  // namespace

void ThrowOpenError(int err, const fs::path& path, std::source_location where) {
  std::error_code ec;
  // The host reports ENOENT for a missing file and a missing directory alike; looking at the
  // parent tells them apart. The error_code overload keeps the check itself from throwing.
  if (err == ENOENT && !fs::is_directory(path.parent_path(), ec))
    throw BoardError(core::kPathNotFound, path.string() + ": no such directory", where);
  ThrowHostError(err, path.string(), where);
}

// write may take fewer bytes than asked, so the loop goes on from what is done. When it throws,
// the earlier part may already be in the file.
void WriteAll(int fd, std::string_view bytes, const fs::path& path, std::source_location where) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ThrowHostError(errno, path.string(), where);
    }
    done += size_t(w);
  }
}

TextWriter::TextWriter(const DosFiles& files, std::string_view dosName, Mode mode, Where where)
    : path_(files.HostPath(dosName)) {
  // Any mode but append empties an existing file at the moment of opening, before anything is
  // printed.
  fd_ = OpenForWriting(path_, mode == kAppend ? O_APPEND : O_TRUNC, where);
}

TextWriter::~TextWriter() = default;

void TextWriter::Print(std::string_view text, Where where) {
  if (!fd_) throw BoardError(core::kBadFileNumber, path_.string() + ": closed", where);
  WriteAll(fd_.get(), text, path_, where);
}

void TextWriter::PrintLine(std::string_view text, Where where) {
  std::string line(text);
  line += "\r\n";
  Print(line, where);
}

// Items a and b go out as "a","b" and a line end, which InputItem and SplitItems read back without
// the quotes. An empty list writes just the line end.
void TextWriter::WriteItems(const std::vector<std::string>& items, Where where) {
  std::string line;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) line += ',';
    line += '"' + items[i] + '"';
  }
  PrintLine(line, where);
}

void TextWriter::Close(Where where) {
  // The host may report a failed write only at closing, so the error is thrown here.
  if (const int err = fd_.Close(); err != 0) ThrowHostError(err, path_.string(), where);
}

void AppendLine(const DosFiles& files, std::string_view dosName, std::string_view line,
                std::source_location where) {
  const fs::path path = files.HostPath(dosName);
  const UniqueFd fd = OpenForWriting(path, O_APPEND, where);
  // Line and line end are joined first, so they go to the host in one write unless it takes only
  // part.
  std::string bytes(line);
  bytes += "\r\n";
  WriteAll(fd.get(), bytes, path, where);
}

}  // namespace platform
