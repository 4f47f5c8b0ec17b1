// A temporary board directory for one test, removed afterwards: by the destructor
// when the test ends, passed or failed, and by the process itself when it dies of a
// sanitizer's report or an abort, so a crashed test leaves nothing in $TMPDIR.
#pragma once

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace testing_support {

namespace temp_dir_detail {

// The folders this process has made and not yet removed.
struct Live {
  std::mutex lock;
  std::vector<std::pair<pid_t, std::filesystem::path>> folders;
};
inline Live& LiveFolders() {
  static Live* live = new Live;  // never destroyed: a dying process may still need it
  return *live;
}

// Removes what this process made (a forked child leaves its parent's folders alone).
// A process dying while another thread holds the lock leaves them rather than wait.
inline void RemoveLiveFolders() {
  Live& live = LiveFolders();
  std::unique_lock hold(live.lock, std::try_to_lock);
  if (!hold.owns_lock()) return;
  for (const auto& [pid, path] : live.folders) {
    std::error_code ec;
    if (pid == ::getpid()) std::filesystem::remove_all(path, ec);
  }
  live.folders.clear();
}

inline void RemoveAndAbort(int signal) {
  RemoveLiveFolders();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Tells one loaded object's sanitizer runtime, if it has one, to remove the folders
// before it ends the process. g++ loads the address and the undefined-behaviour
// sanitizers as two libraries, each with its own end, so each is told.
inline int TellSanitizerRuntime(dl_phdr_info* info, size_t, void*) {
  void* object = ::dlopen(*info->dlpi_name ? info->dlpi_name : nullptr, RTLD_LAZY | RTLD_NOLOAD);
  if (!object) return 0;
  using SetDeathCallback = void (*)(void (*)());
  if (auto set = reinterpret_cast<SetDeathCallback>(::dlsym(object, "__sanitizer_set_death_callback")))
    set(RemoveLiveFolders);
  ::dlclose(object);
  return 0;
}

// Once per process: a sanitizer's report (which ends the process without unwinding)
// and an abort (std::terminate, a failed assert) remove the folders first.
inline void CleanUpOnDeath() {
  static std::once_flag once;
  std::call_once(once, [] {
    ::dl_iterate_phdr(TellSanitizerRuntime, nullptr);
    struct sigaction old {};
    if (::sigaction(SIGABRT, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) std::signal(SIGABRT, RemoveAndAbort);
  });
}

}  // namespace temp_dir_detail

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "board-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    temp_dir_detail::CleanUpOnDeath();
    auto& live = temp_dir_detail::LiveFolders();
    std::lock_guard hold(live.lock);
    live.folders.emplace_back(::getpid(), path_);
  }
  ~TempDir() {
    if (path_.empty()) return;  // moved away
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    auto& live = temp_dir_detail::LiveFolders();
    std::lock_guard hold(live.lock);
    std::erase_if(live.folders, [&](const auto& f) { return f.second == path_; });
  }
  // One owner: a copy would remove the folder under the other's feet.
  TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to `name` (a host path below the directory), making folders.
  std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
    const auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
