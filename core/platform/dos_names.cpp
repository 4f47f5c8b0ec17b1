/*
 * Translates DOS names to host paths and answers questions about the files behind them, changes
 * them or lists them by pattern. HostPath is the common first step: it reads boardDir_ and the
 * drive map, so MapDrive has to run before names on that drive are used. The queries then ask the
 * host about the resulting path, and MatchFiles filters a directory through IsDosName,
 * MatchDosPattern and Attributes. Where an operation takes a `where`, it is only handed to the
 * error being thrown and doesn't affect the work.
 */
#include "core/platform/dos_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/base/board_error.h"
#include "core/base/numbers.h"

namespace fs = std::filesystem;

namespace platform {

using core::BoardError;
using core::ThrowHostError;

DosFiles::DosFiles(fs::path boardDir) : boardDir_(std::move(boardDir)) {}

void DosFiles::MapDrive(char letter, fs::path hostDir) {
  // Upper-cased so that "c" and "C" share one entry, as HostPath expects.
  drives_[char(std::toupper(static_cast<unsigned char>(letter)))] = std::move(hostDir);
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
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
  // An exact hit returns without scanning. Otherwise the first entry equal but for case wins, in
  // whatever order the host lists the directory.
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

fs::path DosFiles::HostPath(std::string_view dosName) const {
  std::string name(dosName);
  std::replace(name.begin(), name.end(), '\\', '/');
  fs::path root = boardDir_;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    const char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
    // An unmapped drive letter falls back to the board directory instead of failing.
    if (auto it = drives_.find(letter); it != drives_.end()) root = it->second;
    name.erase(0, 2);
  }
  // Each component in turn; ".." never climbs above the drive's root, as on DOS.
  std::vector<std::string> parts;
  size_t start = 0;
  // The test includes equality so that the piece after the last slash is also taken; for "A\" that
  // piece is empty and is skipped. start then passes the size and the loop ends.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    std::string part = name.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  fs::path path = root;
  bool exists = true;
  // Matching goes one level at a time, because each level's real spelling is needed to search the
  // next. From the first missing level on, upper-case names are appended without further lookups.
  for (const std::string& part : parts) {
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

bool DosFiles::IsFile(std::string_view dosName) const {
  std::error_code ec;
  const fs::file_status st = fs::status(HostPath(dosName), ec);
  // Follows links and accepts whatever exists and isn't a directory, so a device or pipe counts
  // too, while a dangling link doesn't.
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool DosFiles::IsRunnable(std::string_view dosName) const {
  const fs::path p = HostPath(dosName);
  std::error_code ec;
  // Directories usually carry the execute bit as well, so the regular-file test comes first.
  // access checks with the process's real user, not the effective one.
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

uint64_t DosFiles::FileLength(std::string_view dosName, Where where) const {
  struct stat st{};
  const fs::path p = HostPath(dosName);
  if (::stat(p.c_str(), &st) != 0) ThrowHostError(errno, p.string(), where);
  return uint64_t(st.st_size);
}

bool DosFiles::IsWithin(std::string_view dosName, std::string_view dosDir) const {
  // An empty name would resolve to the board directory itself, so it is answered before any
  // lookup.
  if (dosDir.empty()) return false;
  std::error_code ec;
  // Canonical forms resolve links and ".." for the part that exists and accept a missing tail, so
  // a file not yet created can be tested too.
  const fs::path a = fs::weakly_canonical(HostPath(dosName), ec);
  const fs::path d = fs::weakly_canonical(HostPath(dosDir), ec);
  // Compares whole components, not characters: /b/files2 isn't within /b/files. If the directory's
  // components run out first, the name lies inside it; a directory also counts as within itself.
  auto [ai, di] = std::mismatch(a.begin(), a.end(), d.begin(), d.end());
  for (; di != d.end(); ++di)
    if (!di->empty()) return false;  // a trailing separator is no component
  return true;
}

void DosFiles::Delete(std::string_view dosName, Where where) {
  const fs::path p = HostPath(dosName);
  struct stat st{};
  // Examines the entry without following it, so deleting a link works on the link and not on its
  // target.
  if (::lstat(p.c_str(), &st) != 0) ThrowHostError(errno, p.string(), where);
  if (S_ISDIR(st.st_mode))
    throw BoardError(core::kPathFileAccessError, p.string() + ": a directory", where);
  if (::unlink(p.c_str()) != 0) ThrowHostError(errno, p.string(), where);
}

void DosFiles::Rename(std::string_view from, std::string_view to, Where where) {
  const fs::path a = HostPath(from);
  const fs::path b = HostPath(to);
  struct stat st{};
  if (::lstat(a.c_str(), &st) != 0) ThrowHostError(errno, a.string(), where);
  // Without this, the host's rename would replace an existing target without a word.
  if (::lstat(b.c_str(), &st) == 0)
    throw BoardError(core::kFileAlreadyExists, b.string() + ": exists", where);
  if (::rename(a.c_str(), b.c_str()) != 0) ThrowHostError(errno, a.string(), where);
}

void DosFiles::MakeDirectory(std::string_view dosName, Where where) {
  const fs::path p = HostPath(dosName);
  if (::mkdir(p.c_str(), 0755) != 0) {
    if (errno == EEXIST) throw BoardError(core::kPathFileAccessError, p.string() + ": exists", where);
    ThrowHostError(errno, p.string(), where);
  }
}

uint64_t DosFiles::FreeSpace(std::string_view dosName, Where where) const {
  // Climbs to the nearest existing ancestor, since statvfs fails on a path that isn't there yet.
  fs::path p = HostPath(dosName);
  std::error_code ec;
  while (!fs::exists(p, ec) && p.has_parent_path() && p != p.parent_path()) p = p.parent_path();
  struct statvfs sv{};
  if (::statvfs(p.c_str(), &sv) != 0) ThrowHostError(errno, p.string(), where);
  return uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
}

bool IsDosName(std::string_view name) {
  auto validChar = [](unsigned char c) {
    if (c >= 128) return true;
    if (std::isalnum(c)) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
  };
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // A dot must be followed by an extension: "README" is valid, "README." isn't.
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
      // Excess characters are dropped, so a base longer than 8 compares by its first 8.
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

bool MatchDosPattern(std::string_view pattern, std::string_view name) {
  const std::string p = Fields(pattern);
  const std::string n = Fields(name);
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

int DosFiles::Attributes(const fs::path& hostPath) {
  struct stat st{};
  if (::stat(hostPath.c_str(), &st) != 0) return 0;
  int attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= kAttrDirectory;
  if (!(st.st_mode & S_IWUSR)) attr |= kAttrReadOnly;
  char buf[64] = {};
  // Room is left for the terminator added below, as the host returns the raw value. Any failure
  // simply leaves the attributes taken from the file's mode.
  const ssize_t n = ::getxattr(hostPath.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    const long v = std::strtol(buf, nullptr, 0);
    attr |= int(v) & (kAttrHidden | kAttrSystem | kAttrArchive | kAttrReadOnly);
  }
  return attr;
}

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
  // A pattern ending in a slash or a drive colon names no files, so nothing is listed.
  if (namePart.empty()) return {};
  const fs::path dir = dirPart.empty() ? boardDir_ : HostPath(dirPart);
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return names;
  for (const auto& entry : it) {
    const std::string host = entry.path().filename().string();
    if (!IsDosName(host) || !MatchDosPattern(namePart, host)) continue;
    const int attr = Attributes(entry.path());
    // Hidden, system and directory entries show only when the mask asks for them.
    if (attr & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~attributeMask) continue;
    names.push_back(core::Upper(host));
  }
  std::sort(names.begin(), names.end());
  // Cut only after sorting, so the result doesn't depend on directory order.
  if (names.size() > limit) names.resize(limit);
  return names;
}

}  // namespace platform
