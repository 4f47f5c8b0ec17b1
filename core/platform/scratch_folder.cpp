/*
 * Owns one directory for the object's lifetime: the constructor clears the name and makes it
 * afresh, and the destructor deletes it. List sorts the top-level entries, while MoveOut,
 * ReadPlain and Length each check the file type again instead of relying on an earlier listing.
 */
#include "core/platform/scratch_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/platform/unique_fd.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// lstat looks at the link itself, so a link to a regular file is not plain; neither is a missing
// path.
bool IsPlainFile(const fs::path& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void RemoveTree(const fs::path& p) {
  // The error code keeps this from throwing on a file system error, which matters because the
  // destructor comes through here.
  std::error_code ec;
  fs::remove_all(p, ec);  // remove_all never follows a link out of the tree
}

}  // namespace

ScratchFolder::ScratchFolder(DosFiles& files, std::string_view parentDos, char tag, Where where)
    : files_(files) {
  std::string parent(parentDos);
  if (!parent.empty() && parent.back() != '\\' && parent.back() != ':') parent += '\\';
  // The remainder has at most seven digits, so tag and number fit a DOS name's eight characters:
  // process 12345678 gives 2345678 after the tag.
  dosName_ = parent + std::string(1, tag) + core::Bare(long(::getpid()) % 10000000) + "\\";
  const std::string bare = dosName_.substr(0, dosName_.size() - 1);
  host_ = files_.HostPath(bare);
  RemoveTree(host_);
  // If the removal left anything under this name, mkdir fails, so an old folder is never taken
  // over.
  if (::mkdir(host_.c_str(), 0700) != 0) core::ThrowHostError(errno, host_.string(), where);
}

ScratchFolder::~ScratchFolder() { Clear(); }

void ScratchFolder::Clear() { RemoveTree(host_); }

ScratchFolder::Contents ScratchFolder::List() const {
  Contents c;
  std::error_code ec;
  // An error ends the walk without throwing: the names gathered so far are returned, and a missing
  // folder gives two empty lists.
  for (fs::directory_iterator it(host_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsDosName(name) && IsPlainFile(it->path())) {
      c.plain.push_back(name);
    } else {
      c.others.push_back(name);
    }
  }
  return c;
}

bool ScratchFolder::MoveOut(std::string_view name, std::string_view targetDos, Where where) {
  const fs::path from = host_ / std::string(name);
  // False therefore also covers a missing file, a link or a folder, not just an occupied target.
  if (!IsPlainFile(from)) return false;
  const fs::path to = files_.HostPath(targetDos);
  // No replacing, not even of a file that comes between a look and the move.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  core::ThrowHostError(errno, to.string(), where);
}

std::optional<std::string> ScratchFolder::ReadPlain(std::string_view name) const {
  const fs::path p = host_ / std::string(name);
  // O_NONBLOCK keeps a FIFO from holding up the open until a writer comes. The fstat below then
  // judges the opened file itself, whatever the name points to by then.
  const UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) return std::nullopt;
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string data;
  char buf[65536];
  ssize_t r;
  while ((r = ::read(fd.get(), buf, sizeof buf)) != 0) {
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;  // a read that fails is no text: nothing, not a part
    data.append(buf, size_t(r));
  }
  if (r < 0) return std::nullopt;
  return data;
}

// An empty plain file gives 0 too, so 0 alone does not tell the cases apart.
uint64_t ScratchFolder::Length(std::string_view name) const {
  struct stat st{};
  const fs::path p = host_ / std::string(name);
  if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return uint64_t(st.st_size);
}

}  // namespace platform
