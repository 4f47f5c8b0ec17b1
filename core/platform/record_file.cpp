/*
 * Turns record numbers counted from 1 into byte offsets on one open descriptor and moves the data
 * with pread and pwrite, so no call depends on a file position left by another. Get and Put fit a
 * single record to the record length around GetRecords and PutRecords. PutRecords copies what it
 * is about to overwrite, and Restore needs that copy when a write stops part-way.
 */
#include "core/platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/base/board_error.h"
#include "core/platform/host_files.h"

namespace fs = std::filesystem;

namespace platform {

using core::BoardError;
using core::ThrowHostError;

RecordFile::RecordFile(const DosFiles& files, std::string_view dosName, size_t recordLength,
                       Access access, unsigned createMode, Where where)
    : dosName_(dosName), path_(files.HostPath(dosName)), recordLength_(recordLength) {
  // Refused before any file is created; RecordCount and PutRecords divide by this length.
  if (recordLength_ == 0) throw BoardError(core::kBadRecordNumber, "record length 0", where);
  if (access == kReadOnly) {
    std::error_code ec;
    // O_RDONLY would open a directory without complaint, whereas O_RDWR fails on one by itself.
    // With `ec` a missing path gives false here, and open reports it.
    if (fs::is_directory(path_, ec))
      throw BoardError(core::kFileNotFound, path_.string() + ": a directory", where);
    fd_.reset(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  } else {
    fd_.reset(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode_t(createMode)));
  }
  if (!fd_) ThrowOpenError(errno, path_, where);
}

RecordFile::~RecordFile() = default;

uint64_t RecordFile::Length(Where where) const {
  struct stat st{};
  if (::fstat(fd_.get(), &st) != 0) ThrowHostError(errno, path_.string(), where);
  return uint64_t(st.st_size);
}

// The division drops a torn tail: 300 bytes of 128-byte records count as 2.
long RecordFile::RecordCount(Where where) const { return long(Length(where) / recordLength_); }

std::string RecordFile::Get(long n, Where where) const {
  if (n < 1)
    throw BoardError(core::kBadRecordNumber, path_.string() + ": record " + std::to_string(n), where);
  // Past the end (or past a torn last record) the rest reads as zero bytes.
  std::string out = GetRecords(n, 1, where);
  out.resize(recordLength_, '\0');
  return out;
}

std::string RecordFile::GetRecords(long first, long count, Where where) const {
  if (first < 1 || count < 0)
    throw BoardError(core::kBadRecordNumber, path_.string() + ": record range", where);
  const size_t want = size_t(count) * recordLength_;
  std::string out(want, '\0');
  // Record 3 of 128-byte records starts at byte 256.
  const off_t at = off_t(first - 1) * off_t(recordLength_);
  size_t got = 0;
  // pread may deliver less than asked, so the loop goes on from `got`; only 0 means the end of the
  // file.
  while (got < want) {
    const ssize_t r = ::pread(fd_.get(), out.data() + got, want - got, at + off_t(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowHostError(errno, path_.string(), where);
    }
    if (r == 0) break;
    got += size_t(r);
  }
  out.resize(got);
  return out;
}

void RecordFile::Put(long n, std::string_view bytes, Where where) {
  PutRecords(n, bytes.substr(0, recordLength_), where);
}

void RecordFile::PutRecords(long first, std::string_view bytes, Where where) {
  if (first < 1)
    throw BoardError(core::kBadRecordNumber, path_.string() + ": record " + std::to_string(first), where);
  // Rounds up: 300 bytes at length 128 make 3 records, 384 bytes with the padding. Empty input
  // still makes one record of zero bytes.
  const long count = std::max<long>(1, long((bytes.size() + recordLength_ - 1) / recordLength_));
  std::string records(bytes);
  records.resize(size_t(count) * recordLength_, '\0');
  const off_t at = off_t(first - 1) * off_t(recordLength_);
  // A write the disk cannot hold in full is taken back: what the records held
  // before goes back in place and a file they extended gets its old length, so no
  // torn record is left behind.
  const uint64_t lengthBefore = Length(where);
  // Must be read before the first pwrite. When the range straddles the old end, `held` stops
  // there, and cutting the file undoes the rest.
  const std::string held = uint64_t(at) < lengthBefore ? GetRecords(first, count, where) : std::string();
  size_t put = 0;
  while (put < records.size()) {
    const ssize_t w = ::pwrite(fd_.get(), records.data() + put, records.size() - put, at + off_t(put));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 sets no errno, so it counts as a full disk. The code is kept
      // because Restore's own calls may change errno.
      const int err = w < 0 ? errno : ENOSPC;
      if (put > 0) Restore(at, held, lengthBefore);
      ThrowHostError(err, path_.string(), where);
    }
    put += size_t(w);
  }
}

void RecordFile::Restore(off_t at, const std::string& held, uint64_t lengthBefore) {
  // Best effort: the bytes go back into blocks the file already had.
  for (size_t done = 0; done < held.size();) {
    const ssize_t w = ::pwrite(fd_.get(), held.data() + done, held.size() - done, at + off_t(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += size_t(w);
  }
  struct stat st{};
  // ftruncate can also lengthen a file, hence the check that it really grew.
  if (::fstat(fd_.get(), &st) == 0 && uint64_t(st.st_size) > lengthBefore) {
    while (::ftruncate(fd_.get(), off_t(lengthBefore)) != 0 && errno == EINTR) {
    }
  }
}

void RecordFile::Truncate(long records, Where where) {
  if (::ftruncate(fd_.get(), off_t(records) * off_t(recordLength_)) != 0)
    ThrowHostError(errno, path_.string(), where);
}

void RecordFile::Flush(Where where) {
  // EINVAL means the descriptor's kind cannot be synchronised, which is accepted as nothing to
  // flush.
  if (::fdatasync(fd_.get()) != 0 && errno != EINVAL) ThrowHostError(errno, path_.string(), where);
}

}  // namespace platform
