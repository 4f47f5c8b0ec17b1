// A folder of the board's own below the work directory: empty when it is made, and
// removed with everything in it when it goes (also when a lost carrier unwinds the
// module). Uploads are received into one and archived texts unpacked into one, so
// nothing a caller's program or an archive names can land anywhere else, overwrite
// anything or be left behind.
#pragma once

#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dos_names.h"

namespace platform {

class ScratchFolder {
 public:
  using Where = std::source_location;
  // Makes `parentDos` + `tag` and this process's number (a folder of that name left
  // by an earlier run is removed first). `tag` is one letter.
  ScratchFolder(DosFiles& files, std::string_view parentDos, char tag, Where where = Where::current());
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's DOS name, ending in a backslash.
  const std::string& dosName() const { return dosName_; }

  // What lies at the folder's top: the plain files (regular files, not links, under
  // valid 8.3 names) and the names of everything else (links, folders, other names).
  struct Contents {
    std::vector<std::string> plain;
    std::vector<std::string> others;
  };
  Contents List() const;

  // Moves the plain file `name` (as List gave it) to `targetDos`, never over anything
  // that is there; false when something is.
  bool MoveOut(std::string_view name, std::string_view targetDos, Where where = Where::current());

  // The bytes of the plain file `name`, opened without following a link; none when
  // it is not a plain file or cannot be read whole.
  std::optional<std::string> ReadPlain(std::string_view name) const;
  // Its length (0 when it is not a plain file).
  uint64_t Length(std::string_view name) const;

  // Removes the folder and everything in it now.
  void Clear();

 private:
  DosFiles& files_;
  std::string dosName_;
  std::filesystem::path host_;
};

}  // namespace platform
