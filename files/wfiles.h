// WFILES.OVL, the file transfer module: the area tree of INFO.DEF, the search of the
// download areas, downloads and uploads through the transfer programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/fixed_field.h"
#include "core/module.h"
#include "files/area.h"
#include "files/protocols.h"

namespace files {

// The packed copies the board made in the work directory: each is deleted after its
// transfer, and whatever is left goes when the visit ends (also when a lost carrier
// ends it). Only these are ever deleted after a download.
class PackedCopies {
 public:
  PackedCopies() = default;
  PackedCopies(const PackedCopies&) = delete;
  PackedCopies& operator=(const PackedCopies&) = delete;
  ~PackedCopies();
  void Add(platform::DosFiles& files, const std::string& dosName);
  bool Made(std::string_view dosName) const;
  // Deletes the copy `dosName` (when the board made it) and forgets it.
  void Remove(std::string_view dosName);

 private:
  platform::DosFiles* files_ = nullptr;
  std::vector<std::string> names_;
};

// The module's memory for one visit.
struct FileVisit {
  AreaState area;
  bool batchPending = false;
  bool temporary = false;   // the file to send is a packed copy, deleted afterwards
  PackedCopies packed;
  std::string lastCommand;  // the DOS command line of the last transfer run
};

core::ModuleInfo FilesInfo();
void FileTransfers(core::Module& m);

// The search of the download areas for a name the caller typed.
AreaNext SearchDownloadAreas(core::Module& m, FileVisit& v, const std::string& typed);
// The areas (systemText numbers) the caller's search covers, and the sub-directories:
// never the work directory, and the holding area for the sysop only.
std::vector<int> AreasInReach(core::Module& m);
// The private uploads addressed to the caller (PUPLOAD.LOG) still in the holding area.
std::vector<std::string> OwnPrivateFiles(core::Module& m);

// The download of one file found (a DOS path), logged under `loggedName`.
AreaNext Download(core::Module& m, FileVisit& v, std::string file, const std::string& loggedName);
// Adds files found together to the caller's batch list.
void QueueForBatch(core::Module& m, FileVisit& v, const std::vector<std::string>& files);
// The batch list's DOS name: the work directory, "DLFILE." and the user number.
std::string BatchListName(core::Module& m);

// The protocol: the caller's default, or the menu's answer (0 cancels).
int ChooseProtocol(core::Module& m);
// Runs the DOS command of protocol `number` through the program map: `files` are
// sent (DOS names), or the upload is received into `directory`. True only when the
// program reports success. A lost carrier leaves the module.
bool RunTransfer(core::Module& m, FileVisit& v, int number, bool send, const CommandParts& parts,
                 const std::vector<std::string>& files);
// Raises a three-digit counter of the caller's USER.DAT record; the new count.
long RaiseUserCount(core::Module& m, core::FixedField counter, long by = 1);
// "Auto logoff in 10 seconds": the goodbye module unless the caller presses a key.
void AutoLogOff(core::Module& m);
// "Transfer aborted" when the caller chose no protocol, and when the program failed
// (after its last bytes had a second to settle); both return to the menu.
AreaNext NoTransfer(core::Module& m);
AreaNext TransferFailed(core::Module& m);

// Before a single download: packs `file` in the work directory when the caller
// asks; `file` becomes the packed copy (marked for deletion after the transfer).
void OfferCompression(core::Module& m, FileVisit& v, std::string& file);

// The "U" command: a file from the caller into the upload or holding directory.
AreaNext Upload(core::Module& m, FileVisit& v);
// At module start: the private files waiting for the caller, from PUPLOAD.LOG.
void WaitingFilesNotice(core::Module& m);

}  // namespace files
