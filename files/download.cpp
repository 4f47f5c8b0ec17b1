/*
 * Sends a found file to the caller, or collects it into a batch, and records what was sent.
 * Download offers compression, then passes Transfer either the file itself or the caller's batch
 * list, marked by a leading '@'. Transfer settles the protocol, runs the outside program through
 * RunTransfer, and after success raises the download count and writes the log. The FileVisit
 * carries state between these steps: the packed copies still to be deleted, whether the current
 * file is one of them, and whether a batch list is waiting.
 */
#include <utility>

#include "core/node_table.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/local_console.h"
#include "core/run_program.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "core/user_record.h"
#include "files/transfer_log.h"
#include "files/wfiles.h"

namespace files {
namespace {

using core::Module;

// Goes into both the transfer command and the log record, whatever speed the caller's line runs
// at.
constexpr std::string_view kDownloadSpeed = "19200";

std::string DateYymmdd(Module& m) {
  return core::RecordDate(m);
}

// A missing file or a directory counts as length 0, so a log record can still be written for it.
uint64_t LengthOf(Module& m, const std::string& dosName) {
  return m.files.Exists(dosName) && !m.files.IsDirectory(dosName) ? m.files.FileLength(dosName) : 0;
}

void DeleteIfThere(Module& m, const std::string& dosName) {
  if (m.files.Exists(dosName) && !m.files.IsDirectory(dosName)) m.files.Delete(dosName);
}

TransferLogRecord DownloadRecord(Module& m, const std::string& name, uint64_t length, const std::string& time) {
  TransferLogRecord r;
  r.fileName = name;
  r.fileLength = length;
  r.date = DateYymmdd(m);
  r.speed = std::string(kDownloadSpeed);
  r.lastName = m.s.lastName();
  r.userNumber = m.s.userRecordNumber();
  r.tail = time;
  return r;
}

// After a completed transfer: one record per file sent; a batch list and the packed
// copies in the work directory are used up.
void WriteDownloadLog(Module& m, FileVisit& v, const std::string& file, const std::string& loggedName,
                      const std::string& time) {
  // A leading '@' means the rest is the name of a text file listing one path per line.
  if (!file.empty() && file.front() == '@') {
    const std::string list = file.substr(1);
    for (const std::string& path : platform::ReadTextLines(m.files, list)) {
      if (path.empty()) continue;
      // The length must be read before Remove deletes a packed copy, or the record would show 0.
      uint64_t length = LengthOf(m, path);
      v.packed.Remove(path);
      // The record's name field holds 13 characters: the file's own name fits it
      // whole, where the path would be cut to its drive and first folders.
      const size_t cut = path.find_last_of("\\:");
      // For example, C:\GAMES\CHESS.ZIP is logged as CHESS.ZIP; a path without backslash or colon
      // is kept whole.
      const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
      AppendTransferLog(m.files, kDownloadLog, DownloadRecord(m, name, length, time));
    }
    // The list goes once each path is logged. QueueForBatch appends to it, so a list left here
    // would send the same files again with the next batch.
    DeleteIfThere(m, list);
    v.batchPending = false;
    return;
  }
  // The logged name is passed separately from the path, while the length is that of the file
  // actually sent.
  AppendTransferLog(m.files, kDownloadLog, DownloadRecord(m, loggedName, LengthOf(m, file), time));
  if (v.temporary) {
    v.packed.Remove(file);
    v.temporary = false;
  }
}

// Expects a file name that is not empty, because its first character is examined. A batch list
// survives an abort or a failed transfer here; it is used up after success, in WriteDownloadLog.
AreaNext Transfer(Module& m, FileVisit& v, const std::string& file, const std::string& loggedName,
                  const std::string& time) {
  auto& s = m.s;
  int protocol = ChooseProtocol(m);
  if (protocol == 0) {
    // Nothing will be sent, so the packed copy goes now instead of waiting for the visit to end.
    if (v.temporary) {
      v.packed.Remove(file);
      v.temporary = false;
    }
    return NoTransfer(m);
  }
  core::Prompt(m, s.attr(10) + "Log off after Transfer?");
  core::AskYesNo(m);
  // The answer is copied because later input can overwrite m.key; it is acted on after a
  // successful transfer.
  const bool logOff = m.key == "Y";
  CommandParts parts;
  parts.file = file;
  parts.port = int(s.portNumber());
  parts.speed = std::string(kDownloadSpeed);
  if (s.viewCallerSwitch() > 0)
    m.console.SetStatusLine(s.firstName() + " " + s.lastName() + "," + core::Bare(s.userRecordNumber()) +
                            " Attempting to download " + file + " at " + core::TimeText(m));
  core::Send(m, "");
  core::Send(m, s.attrNormal() + "File Ready to send - Control X to abort");
  // The program gets the listed paths themselves, not the '@' name. The list file stays on disk,
  // since WriteDownloadLog reads it again.
  std::vector<std::string> sent;
  if (file.front() == '@') {
    for (const std::string& path : platform::ReadTextLines(m.files, file.substr(1)))
      if (!path.empty()) sent.push_back(path);
  } else {
    sent.push_back(file);
  }
  bool ok = RunTransfer(m, v, protocol, true, parts, sent);
  // Done after success and failure alike, before anything more is sent to the caller.
  core::ReprogramPort(m);
  if (!ok) {
    if (v.temporary) {
      v.packed.Remove(file);
      v.temporary = false;
    }
    return TransferFailed(m);
  }
  // User number 0 has no record to update, so that caller's count is raised in the session alone.
  long count = s.userRecordNumber() > 0 ? RaiseUserCount(m, core::UserRecord::kDownloadCount)
                                        : s.downloadCount() + 1;
  s.downloadCount() = int16_t(count);
  WriteDownloadLog(m, v, file, loggedName, time);
  m.clock.Pause(1);
  m.lineCount = 0;
  core::Send(m, "");
  core::Send(m, s.attrNormal() + "You have Downloaded" + s.attr(7) + core::Signed(count) + s.attrNormal() +
                    " files, Transfer complete!");
  core::Send(m, "");
  core::Send(m, "***  " + core::BoardName(s) + "  24Hrs  ***");
  core::Send(m, s.attrNormal());
  m.lineCount = 0;
  core::Send(m, "");
  core::Send(m, "");
  // Comes last because AutoLogOff may hand over to the goodbye module and not come back; the log
  // and count are complete by then.
  if (logOff) AutoLogOff(m);
  return AreaNext::kMenu;
}

}  // namespace

// Each deletion has its own try, so one failure does not keep the remaining copies, and no
// exception leaves the destructor, which would end the program.
PackedCopies::~PackedCopies() {
  for (const std::string& n : names_) {
    try {
      if (files_->IsFile(n)) files_->Delete(n);
    } catch (...) {
      // The visit is ending; a copy that cannot go now is left for the sysop.
    }
  }
}

// Keeps a pointer to `files`, which must therefore outlive this object. A name already held, in
// upper or lower case, is not added twice.
void PackedCopies::Add(platform::DosFiles& files, const std::string& dosName) {
  files_ = &files;
  if (!Made(dosName)) names_.push_back(dosName);
}

bool PackedCopies::Made(std::string_view dosName) const {
  for (const std::string& n : names_)
    if (core::Upper(n) == core::Upper(dosName)) return true;
  return false;
}

// A name that was not added is ignored, so WriteDownloadLog can pass every path of a batch. The
// name is dropped after the deletion: if Delete throws, the destructor still tries again.
void PackedCopies::Remove(std::string_view dosName) {
  for (auto it = names_.begin(); it != names_.end(); ++it) {
    if (core::Upper(*it) != core::Upper(dosName)) continue;
    if (files_->IsFile(*it)) files_->Delete(*it);
    names_.erase(it);
    // erase has invalidated the iterator, so the loop must not go on; Add keeps names unique, so
    // there is no second match to look for.
    return;
  }
}

// User 42, for example, gets DLFILE.42, so the list is found again by user number on a later call.
std::string BatchListName(Module& m) {
  return core::NodeWorkDir(m) + "DLFILE." + core::Bare(m.s.userRecordNumber());
}

void QueueForBatch(Module& m, FileVisit& v, const std::vector<std::string>& files) {
  for (const std::string& f : files) platform::AppendLine(m.files, BatchListName(m), f);
  v.batchPending = true;
}

// `file` is taken by value because the batch path replaces it with the list's name.
AreaNext Download(Module& m, FileVisit& v, std::string file, const std::string& loggedName) {
  auto& s = m.s;
  core::Send(m, "");
  // With port number 0 the find is reported and nothing is transferred.
  if (s.portNumber() == 0) {
    core::Send(m, s.attr(12) + "File Found!" + s.attrNormal());
    m.clock.Pause(2);
    return AreaNext::kMenu;
  }
  OfferCompression(m, v, file);
  // Taken before the transfer, so the log shows when it began, and all records of a batch carry
  // the same time.
  const std::string time = core::TimeText(m);
  if (s.defaultProtocol() >= kFirstBatchProtocol) {
    // Batch lists are named by user number, so a caller with number 0 gets none.
    if (s.userRecordNumber() == 0) return AreaNext::kMenu;
    QueueForBatch(m, v, {file});
    core::Prompt(m, "Batch Download file(s) now (Y/N)");
    core::AskYesNo(m);
    // Declining leaves the file on the list and batchPending set, so more files can be added
    // first.
    if (m.key != "Y") return AreaNext::kMenu;
    file = "@" + BatchListName(m);
  }
  return Transfer(m, v, file, loggedName, time);
}

// Returns the caller's default protocol without asking when one is set. Otherwise one key is read:
// '7' gives 7, and '0' or anything that is not a single digit gives 0, which Transfer treats as an
// abort.
int ChooseProtocol(Module& m) {
  auto& s = m.s;
  if (s.defaultProtocol() > 0) return s.defaultProtocol();
  m.lineCount = 0;
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
    core::Send(m, s.attr(9) + Protocol(n).menuText + s.attrHighlight() + std::to_string(n) + s.attr(9) + " >");
  core::Send(m, "");
  core::Prompt(m, s.attrNormal() + "Select Transfer Protocol" + s.attrHighlight());
  const std::string key = core::GetKey(m);
  core::Send(m, key + s.attrNormal());
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9' ? key[0] - '0' : 0;
}

// Returns false without running anything when no command is available for the protocol.
// v.lastCommand is set before that check, so it holds the command text in either case.
bool RunTransfer(Module& m, FileVisit& v, int number, bool send, const CommandParts& parts,
                 const std::vector<std::string>& files) {
  v.lastCommand = send ? SendCommand(number, parts) : ReceiveCommand(number, parts);
  const TransferProtocol& row = Protocol(number);
  auto argv = core::ProgramCommand(m, send ? row.sendKey : row.receiveKey, {{"{FILE}", files}},
                                   {{"{NAME}", {parts.name}}});
  if (!argv) {
    core::Send(m, number == 5 ? "Jmodem is not available on this board"
                              : "That protocol is not available on this board");
    return false;
  }
  // When receiving, receiveInto takes precedence over directory; a send passes no folder.
  const std::string& into = parts.receiveInto.empty() ? parts.directory : parts.receiveInto;
  platform::ProgramRun run = core::RunOnCallerLine(m, *argv, send ? "" : into);
  if (run.outcome == platform::ProgramRun::kCarrierLost) core::CheckCarrier(m);
  return run.ok();
}

// Adds to the number stored in the user's record, not to the session's copy, and returns the new
// total. The result is 0 if Update does not call the function.
long RaiseUserCount(Module& m, core::FixedField counter, long by) {
  long count = 0;
  core::UserFile(m.files).Update(m.s.userRecordNumber(), [&](core::UserRecord& record) {
    count = record.Number(counter) + by;
    record.SetNumber(counter, count);
  });
  return count;
}

AreaNext NoTransfer(Module& m) {
  core::Send(m, "Transfer aborted" + m.s.attrNormal());
  core::Send(m, "");
  core::Send(m, "");
  return AreaNext::kMenu;
}

AreaNext TransferFailed(Module& m) {
  m.clock.Pause(1);
  m.lineCount = 0;
  core::Send(m, "");
  core::Send(m, "Transfer aborted" + m.s.attrNormal());
  core::Send(m, "");
  return AreaNext::kMenu;
}

void AutoLogOff(Module& m) {
  core::Prompt(m, "Auto logoff in 10 seconds - press any key to abort");
  const double until = m.clock.Timer() + 10;
  // The tick count bounds the wait even if Timer() does not reach the deadline.
  for (int tick = 0; tick < 12; ++tick) {
    if (m.clock.Timer() >= until) core::HandOver(m, core::kGoodbyeModule);
    core::WriteCaller(m, ".");
    core::MirrorLocal(m, ".");
    m.clock.Pause(1);
    if (core::CallerKeyWaiting(m)) {
      // The key is taken off the line so that the menu does not read it as an answer.
      core::TakeCallerKey(m);
      return;
    }
  }
  core::HandOver(m, core::kGoodbyeModule);
}

}  // namespace files
