/*
 * Gives DOS-like file access on a POSIX host: name lookup, deletion and listing, fixed-length
 * records, and text reading and writing. A DOS name first goes through HostPath, which picks a
 * root by drive letter and finds the real spelling on disk; the readers and writers then work on
 * that host path. Text is read whole into memory and walked with pos_, whereas records and written
 * text go straight through a file descriptor that the object owns. Failed system calls generally
 * surface as exceptions, while the yes/no queries, attributes and listings answer with a default.
 */
#include "core/platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/board_error.h"
#include "core/numbers.h"

namespace fs = std::filesystem;

namespace platform {

using core::BoardError;
using core::ThrowHostError;

DosFiles::DosFiles(fs::path boardDir) : boardDir_(std::move(boardDir)) {}

// The key is stored in upper case because HostPath looks it up that way. Mapping a letter again
// replaces its directory.
void DosFiles::MapDrive(char letter, fs::path hostDir) {
  drives_[char(std::toupper(static_cast<unsigned char>(letter)))] = std::move(hostDir);
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: toupper is undefined for negative values, which a plain char above 0x7F can
  // have.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The entry of `dir` named `name` without regard to case, if there is one.
std::optional<fs::path> FindIgnoringCase(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::path exact = dir / name;
  // The exact spelling is tried first, which saves a directory scan and settles the choice when
  // several entries differ only in case. symlink_status doesn't follow links, so a dangling link
  // still counts as an entry.
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  for (const auto& entry : it) {
    const std::string entryName = entry.path().filename().string();
    if (SameIgnoringCase(entryName, name)) return entry.path();
  }
  return std::nullopt;
}

}  // namespace

// Works in two passes: the name is first reduced to plain components as text, then these are
// matched against the disk from the root down. The result need not exist, so callers can use it to
// create files as well.
fs::path DosFiles::HostPath(std::string_view dosName) const {
  std::string name(dosName);
  std::replace(name.begin(), name.end(), '\\', '/');
  fs::path root = boardDir_;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    const char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
    // A letter with no mapping keeps the board directory as its root, so "Q:\X" then means the
    // same as "\X". The prefix is dropped either way, and a leading slash adds nothing, since
    // empty components are ignored.
    if (auto it = drives_.find(letter); it != drives_.end()) root = it->second;
    name.erase(0, 2);
  }
  // Each component in turn; ".." never climbs above the drive's root, as on DOS.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    std::string part = name.substr(start, slash - start);
    // Resolved on the text alone: "A\..\B" becomes "B" whether or not A exists.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  fs::path path = root;
  bool exists = true;
  for (const std::string& part : parts) {
    // After the first component that isn't found, nothing below it can exist, so the lookups stop
    // and the remaining names are added in upper case. With only "Menus" on disk,
    // "menus\new\a.txt" becomes Menus/NEW/A.TXT under the root.
    if (exists) {
      if (auto found = FindIgnoringCase(path, part)) {
        path = *found;
        continue;
      }
      exists = false;
    }
    path /= core::Upper(part);
  }
  return path;
}

bool DosFiles::Exists(std::string_view dosName) const {
  std::error_code ec;
  return fs::exists(HostPath(dosName), ec);
}

bool DosFiles::IsDirectory(std::string_view dosName) const {
  std::error_code ec;
  return fs::is_directory(HostPath(dosName), ec);
}

uint64_t DosFiles::FileLength(std::string_view dosName) const {
  struct stat st{};
  const fs::path p = HostPath(dosName);
  if (::stat(p.c_str(), &st) != 0) ThrowHostError(errno, p.string());
  return uint64_t(st.st_size);
}

void DosFiles::Delete(std::string_view dosName) {
  const fs::path p = HostPath(dosName);
  struct stat st{};
  // lstat looks at the entry itself, so a symbolic link can be deleted even when its target is
  // gone; unlink then removes the link and leaves the target alone.
  if (::lstat(p.c_str(), &st) != 0) ThrowHostError(errno, p.string());
  // Tested beforehand so that a directory gives this error whatever errno unlink would have
  // chosen.
  if (S_ISDIR(st.st_mode)) throw BoardError(core::kPathFileAccessError, p.string() + ": a directory");
  if (::unlink(p.c_str()) != 0) ThrowHostError(errno, p.string());
}

void DosFiles::Rename(std::string_view from, std::string_view to) {
  const fs::path a = HostPath(from);
  const fs::path b = HostPath(to);
  struct stat st{};
  if (::lstat(a.c_str(), &st) != 0) ThrowHostError(errno, a.string());
  // POSIX rename silently replaces an existing target, so this test is what turns that case into
  // an error. HostPath ignores case, so a target differing from an existing file only in case is
  // refused too.
  if (::lstat(b.c_str(), &st) == 0) throw BoardError(core::kFileAlreadyExists, b.string() + ": exists");
  if (::rename(a.c_str(), b.c_str()) != 0) ThrowHostError(errno, a.string());
}

void DosFiles::MakeDirectory(std::string_view dosName) {
  const fs::path p = HostPath(dosName);
  // Creates one level only; a missing parent makes mkdir fail. The process umask can narrow the
  // 0755.
  if (::mkdir(p.c_str(), 0755) != 0) {
    if (errno == EEXIST) throw BoardError(core::kPathFileAccessError, p.string() + ": exists");
    ThrowHostError(errno, p.string());
  }
}

uint64_t DosFiles::FreeSpace(std::string_view dosName) const {
  // statvfs needs an existing path, so a file not yet created is replaced by its nearest existing
  // ancestor.
  fs::path p = HostPath(dosName);
  std::error_code ec;
  while (!fs::exists(p, ec) && p.has_parent_path() && p != p.parent_path()) p = p.parent_path();
  struct statvfs sv{};
  if (::statvfs(p.c_str(), &sv) != 0) ThrowHostError(errno, p.string());
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. Both are widened
  // before multiplying so that large disks don't overflow.
  return uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
}

// Accepts a base of 1 to 8 characters and, after a dot, an extension of 1 to 3. "README" passes;
// "README." and ".TXT" don't. "A.B.C" fails because the split is at the first dot and a dot isn't
// a valid character in the extension.
bool IsDosName(std::string_view name) {
  auto validChar = [](unsigned char c) {
    if (c >= 128) return true;
    if (std::isalnum(c)) return true;
    // strchr also finds the terminating zero of its list, hence the separate test for c.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
  };
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base)
    if (!validChar(static_cast<unsigned char>(c))) return false;
  for (char c : ext)
    if (!validChar(static_cast<unsigned char>(c))) return false;
  return true;
}

namespace {

// An 8.3 name or pattern as DOS compares them: 11 characters, blank-padded, with
// "*" spread into "?" to the end of its field.
std::string Fields(std::string_view name) {
  const size_t dot = name.rfind('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  auto field = [](std::string_view part, size_t width) {
    std::string out;
    for (char c : part) {
      if (out.size() == width) break;
      if (c == '*') {
        out.resize(width, '?');
        break;
      }
      out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    out.resize(width, ' ');
    return out;
  };
  return field(base, 8) + field(ext, 3);
}

}  // namespace

// Both sides are exactly 11 characters, so one index serves for both. A "?" also matches padding:
// "A?.TXT" accepts "A.TXT".
bool MatchDosPattern(std::string_view pattern, std::string_view name) {
  const std::string p = Fields(pattern);
  const std::string n = Fields(name);
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

int DosFiles::Attributes(const fs::path& hostPath) {
  struct stat st{};
  // A file that can't be examined, such as a dangling link, reports no attributes and is therefore
  // listed like a plain file.
  if (::stat(hostPath.c_str(), &st) != 0) return 0;
  int attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= kAttrDirectory;
  if (!(st.st_mode & S_IWUSR)) attr |= kAttrReadOnly;
  char buf[64] = {};
  // The stored value carries no terminator, so one byte is kept free for it. A value longer than
  // 63 bytes makes the call fail and is ignored, as is a missing attribute.
  const ssize_t n = ::getxattr(hostPath.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    // Base 0 reads "0x21" and "33" alike. The mask below keeps the directory bit out, so that one
    // comes from stat alone; read-only can come from either source.
    const long v = std::strtol(buf, nullptr, 0);
    attr |= int(v) & (kAttrHidden | kAttrSystem | kAttrArchive | kAttrReadOnly);
  }
  return attr;
}

// Wildcards work in the last component only; the part before it is resolved by HostPath as an
// ordinary name. A directory that can't be opened gives an empty list, not an error.
std::vector<std::string> DosFiles::MatchFiles(std::string_view pattern, int attributeMask,
                                              size_t limit) const {
  std::string p(pattern);
  std::replace(p.begin(), p.end(), '\\', '/');
  std::string dirPart;
  std::string namePart = p;
  if (const size_t slash = p.rfind('/'); slash != std::string::npos) {
    dirPart = p.substr(0, slash + 1);
    namePart = p.substr(slash + 1);
  } else if (p.size() >= 2 && p[1] == ':') {
    dirPart = p.substr(0, 2);
    namePart = p.substr(2);
  }
  if (namePart.empty()) return {};
  const fs::path dir = dirPart.empty() ? boardDir_ : HostPath(dirPart);
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return names;
  for (const auto& entry : it) {
    const std::string host = entry.path().filename().string();
    // Host files whose names don't fit 8.3 never appear in a listing.
    if (!IsDosName(host) || !MatchDosPattern(namePart, host)) continue;
    const int attr = Attributes(entry.path());
    // Hidden, system and directory entries show only when the mask asks for them.
    if (attr & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~attributeMask) continue;
    names.push_back(core::Upper(host));
  }
  // Directory order is arbitrary, so sorting comes before the cut: the limit then keeps the
  // alphabetically first names.
  std::sort(names.begin(), names.end());
  if (names.size() > limit) names.resize(limit);
  return names;
}

// ---- RecordFile ----

RecordFile::RecordFile(const DosFiles& files, std::string_view dosName, size_t recordLength,
                       Access access)
    : RecordFile(files.HostPath(dosName), recordLength, access) {}

RecordFile::RecordFile(const fs::path& hostPath, size_t recordLength, Access access)
    : path_(hostPath), recordLength_(recordLength) {
  // A zero length would later divide by zero in RecordCount.
  if (recordLength_ == 0) throw BoardError(core::kBadRecordNumber, "record length 0");
  if (access == kReadOnly) {
    std::error_code ec;
    // open with O_RDONLY succeeds on a directory, so without this test the failure would appear
    // only at the first read.
    if (fs::is_directory(path_, ec)) throw BoardError(core::kFileNotFound, path_.string() + ": a directory");
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  } else {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd_ < 0) {
    // Saved because the directory check below may overwrite errno. That check separates a missing
    // directory from a missing file, which the host reports with the same ENOENT.
    const int err = errno;
    std::error_code ec;
    if (err == ENOENT && !fs::is_directory(path_.parent_path(), ec))
      throw BoardError(core::kPathNotFound, path_.string() + ": no such directory");
    ThrowHostError(err, path_.string());
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

uint64_t RecordFile::Length() const {
  struct stat st{};
  if (::fstat(fd_, &st) != 0) ThrowHostError(errno, path_.string());
  return uint64_t(st.st_size);
}

// The division drops a torn last record: 250 bytes with a record length of 100 count as 2,
// although Get(3) still returns the 50 bytes present, padded with zeros.
long RecordFile::RecordCount() const { return long(Length() / recordLength_); }

std::string RecordFile::Get(long n) const {
  if (n < 1) throw BoardError(core::kBadRecordNumber, path_.string() + ": record " + std::to_string(n));
  // Past the end (or past a torn last record) the rest reads as zero bytes.
  std::string out = GetRecords(n, 1);
  out.resize(recordLength_, '\0');
  return out;
}

// Unlike Get, this returns just the bytes that exist, so the result can be shorter than asked, end
// inside a record or be empty. Callers must go by its size.
std::string RecordFile::GetRecords(long first, long count) const {
  if (first < 1 || count < 0) throw BoardError(core::kBadRecordNumber, path_.string() + ": record range");
  const size_t want = size_t(count) * recordLength_;
  std::string out(want, '\0');
  // Records count from 1: record 3 of length 100 starts at byte 200. Both factors are off_t before
  // multiplying, so the product isn't limited to a narrower type.
  const off_t at = off_t(first - 1) * off_t(recordLength_);
  size_t got = 0;
  while (got < want) {
    // pread takes its own offset and leaves the descriptor's position alone, so reads and writes
    // need no seek between them. It may return fewer bytes than asked, hence the loop.
    const ssize_t r = ::pread(fd_, out.data() + got, want - got, at + off_t(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowHostError(errno, path_.string());
    }
    if (r == 0) break;
    got += size_t(r);
  }
  out.resize(got);
  return out;
}

void RecordFile::Put(long n, std::string_view bytes) {
  if (n < 1) throw BoardError(core::kBadRecordNumber, path_.string() + ": record " + std::to_string(n));
  // Input beyond the record length is cut and shorter input is filled with zeros, so a write can't
  // spill into the next record. Writing past the end leaves a gap that reads as zeros.
  std::string record(bytes.substr(0, recordLength_));
  record.resize(recordLength_, '\0');
  const off_t at = off_t(n - 1) * off_t(recordLength_);
  size_t put = 0;
  while (put < recordLength_) {
    const ssize_t w = ::pwrite(fd_, record.data() + put, recordLength_ - put, at + off_t(put));
    if (w < 0) {
      if (errno == EINTR) continue;
      ThrowHostError(errno, path_.string());
    }
    put += size_t(w);
  }
}

void RecordFile::Truncate(long records) {
  // A count above the present one extends the file with zero bytes.
  if (::ftruncate(fd_, off_t(records) * off_t(recordLength_)) != 0) ThrowHostError(errno, path_.string());
}

void RecordFile::Flush() {
  // EINVAL means the descriptor doesn't support syncing, which is tolerated.
  if (::fdatasync(fd_) != 0 && errno != EINVAL) ThrowHostError(errno, path_.string());
}

// ---- TextReader ----

namespace {

std::string ReadWholeFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    std::error_code ec;
    if (err == ENOENT && !fs::is_directory(path.parent_path(), ec))
      throw BoardError(core::kPathNotFound, path.string() + ": no such directory");
    ThrowHostError(err, path.string());
  }
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may change errno.
      const int err = errno;
      ::close(fd);
      ThrowHostError(err, path.string());
    }
    if (r == 0) break;
    data.append(buf, size_t(r));
  }
  ::close(fd);
  // Ctrl-Z marks the end of a DOS text file.
  if (const size_t eof = data.find('\x1a'); eof != std::string::npos) data.resize(eof);
  return data;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

TextReader::TextReader(const DosFiles& files, std::string_view dosName)
    : TextReader(files.HostPath(dosName)) {}

TextReader::TextReader(const fs::path& hostPath) : data_(ReadWholeFile(hostPath)) {}

TextReader TextReader::FromText(std::string contents) {
  TextReader r;
  if (const size_t eof = contents.find('\x1a'); eof != std::string::npos) contents.resize(eof);
  r.data_ = std::move(contents);
  return r;
}

// Reaching the end right after the last line end counts as Eof, so "A\r\n" yields one line, not a
// second empty one.
bool TextReader::Eof() const { return pos_ >= data_.size(); }

std::string_view TextReader::Rest() const { return std::string_view(data_).substr(pos_); }

std::string TextReader::LineInput() {
  if (Eof()) throw BoardError(core::kInputPastEnd, "input past end of file");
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

// Consumes at most one comma or line end. If other text follows the blanks, the position stays
// there for the next item.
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

// Leading blanks and empty lines are skipped, but an empty item between commas is kept: "a,,b"
// reads as "a", "" and "b". Quotes preserve commas and outer blanks; a missing closing quote ends
// the item at the line end.
std::string TextReader::InputItem() {
  while (pos_ < data_.size() && (data_[pos_] == ' ' || IsLineEnd(data_[pos_]))) ++pos_;
  if (Eof()) throw BoardError(core::kInputPastEnd, "input past end of file");
  std::string item;
  if (data_[pos_] == '"') {
    ++pos_;
    while (pos_ < data_.size() && data_[pos_] != '"' && !IsLineEnd(data_[pos_])) item += data_[pos_++];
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

double TextReader::InputNumber() {
  while (pos_ < data_.size() && (data_[pos_] == ' ' || IsLineEnd(data_[pos_]))) ++pos_;
  if (Eof()) throw BoardError(core::kInputPastEnd, "input past end of file");
  std::string item;
  if (data_[pos_] == '"') return core::Val(InputItem());
  // A blank ends a number, though not an unquoted string: "12 34,5" gives 12, 34 and 5 here,
  // whereas InputItem would return "12 34" first.
  while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != ' ' && !IsLineEnd(data_[pos_]))
    item += data_[pos_++];
  SkipItemEnd();
  return core::Val(item);
}

std::vector<std::string> SplitItems(std::string_view line) {
  std::vector<std::string> items;
  // A blank line has no items, while a trailing comma adds an empty one: "a," gives "a" and "".
  if (line.find_first_not_of(" \r\n") == std::string_view::npos) return items;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && line[i] == ' ') ++i;
    std::string item;
    if (i < n && line[i] == '"') {
      ++i;
      while (i < n && line[i] != '"') item += line[i++];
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

std::vector<std::string> ReadTextLines(const DosFiles& files, std::string_view dosName) {
  TextReader r(files, dosName);
  std::vector<std::string> lines;
  while (!r.Eof()) lines.push_back(r.LineInput());
  return lines;
}

// ---- TextWriter ----

namespace {

int OpenForWriting(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) {
    const int err = errno;
    std::error_code ec;
    if (err == ENOENT && !fs::is_directory(path.parent_path(), ec))
      throw BoardError(core::kPathNotFound, path.string() + ": no such directory");
    ThrowHostError(err, path.string());
  }
  return fd;
}

void WriteAll(int fd, std::string_view bytes, const fs::path& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ThrowHostError(errno, path.string());
    }
    done += size_t(w);
  }
}

}  // namespace

TextWriter::TextWriter(const DosFiles& files, std::string_view dosName, Mode mode)
    : TextWriter(files.HostPath(dosName), mode) {}

TextWriter::TextWriter(const fs::path& hostPath, Mode mode) : path_(hostPath) {
  fd_ = OpenForWriting(path_, mode == kAppend ? O_APPEND : O_TRUNC);
}

// A failure of close is lost here; a caller that needs to know must call Close first.
TextWriter::~TextWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void TextWriter::Print(std::string_view text) {
  if (fd_ < 0) throw BoardError(core::kBadFileNumber, path_.string() + ": closed");
  WriteAll(fd_, text, path_);
}

void TextWriter::PrintLine(std::string_view text) {
  std::string line(text);
  // Joined first so that text and line end go out in one write where the host accepts it whole.
  line += "\r\n";
  Print(line);
}

void TextWriter::WriteItems(const std::vector<std::string>& items) {
  std::string line;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) line += ',';
    line += '"' + items[i] + '"';
  }
  PrintLine(line);
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before closing, so neither a second Close nor the destructor closes the number again,
  // even if this throws. On Linux an interrupted close has already released the descriptor, so
  // EINTR is no error.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) ThrowHostError(errno, path_.string());
}

void AppendLine(const DosFiles& files, std::string_view dosName, std::string_view line) {
  const fs::path path = files.HostPath(dosName);
  const int fd = OpenForWriting(path, O_APPEND);
  std::string bytes(line);
  bytes += "\r\n";
  // No object owns this descriptor, so it must be closed by hand before the error travels on.
  try {
    WriteAll(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

}  // namespace platform
