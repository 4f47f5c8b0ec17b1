// The one owner of a host descriptor: closes it once, when the owner goes or is given
// another; a move hands it on unclosed; never copied. Whatever the platform opens it
// holds in one of these from the open on, so no error on the way leaks it and nothing
// closes it twice.
#pragma once

namespace platform {

class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  // Takes `fd` (negative: none).
  explicit UniqueFd(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  // Gives the descriptor up without closing it (for a new owner: an exec, a child).
  [[nodiscard]] int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes what it holds (unless that is `fd` itself) and takes `fd`.
  void reset(int fd = -1) noexcept;
  // Closes what it holds now and says how that went: 0, or the host's error number
  // (a write the host had still to do can fail only here).
  int Close() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace platform
