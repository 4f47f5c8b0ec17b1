/*
 * Runs a caller's visit to the file areas as a loop in which each step returns the AreaNext value
 * that picks the following one. ShowMenu and PromptAndAct get the upload, download search and
 * header code as callbacks, so all of them work on the one FileVisit held by FileTransfers.
 * StartVisit must come first, and comes again on a restart. The loop has no exit of its own: a
 * hand-over or a lost carrier leaves it as an exception.
 */
#include "files/wfiles.h"

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/session_board.h"
#include "core/supervision.h"

namespace files {
namespace {

using core::Module;

AreaStyle MakeStyle(bool uploads) {
  AreaStyle style;
  style.expertTitle = "File Transfers";
  style.banner = "< WICK File Transfers >";
  style.bannerSpan = 24;
  style.prompt = "Directory command (\\.) or Download Filename or ?: ";
  style.alternates = "Alternate commands are : P,M,U,R,X,G  for other Menus or Functions";
  if (uploads) style.extraHelp = {"To upload a file (from YOU to US here), type U from any Directory"};
  return style;
}

// The free kilobytes of the public upload directory's drive.
std::string FreeKilobytes(Module& m) {
  const std::string& uploads = core::UploadDirectory(m.s);
  // "D:\UPLOADS" is cut to "D:"; a directory without a drive letter is passed whole.
  const std::string drive = uploads.size() >= 2 && uploads[1] == ':' ? uploads.substr(0, 2) : uploads;
  return core::Bare(core::RoundHalfEven(double(m.files.FreeSpace(drive)) / 1024.0));
}

// The letters of the file menu; true when the answer was one of them.
bool MenuLetter(Module& m, FileVisit& v, std::string_view answer, AreaNext& next) {
  auto& s = m.s;
  auto allowed = [&](int command) { return core::MayUse(s, command); };
  if (answer == "U" && s.fileXferGrant() > 0) {
    next = Upload(m, v);
    return true;
  }
  // A hand-over does not return, so false is reached only when no letter matched or the caller may
  // not use it.
  if (answer == "M" && allowed(core::kMessagesCommand)) core::HandOver(m, "WMSGS.OVL");
  if (answer == "P" && allowed(core::kPrivateMailCommand)) core::HandOver(m, "WPRIV.OVL");
  if (answer == "G") core::HandOver(m, core::kGoodbyeModule);
  if (answer == "I" && allowed(core::kInformationCommand)) core::HandOver(m, "WNEWS.OVL");
  if (answer == "E" && allowed(core::kGamesCommand)) core::HandOver(m, "WPLAY.OVL");
  return false;
}

// Module start from its catalogue check on: false when there is no catalogue.
void StartVisit(Module& m, FileVisit& v) {
  // Only the area state starts afresh here; the packed copies and the last command outlive a
  // restart.
  v.area = AreaState{};
  if (!m.files.Exists(kInfoDef)) core::HandOver(m, core::kMainMenuModule);
  // An empty catalogue is deleted as well, so the next start already stops at the check above.
  if (m.files.FileLength(kInfoDef) == 0) {
    m.files.Delete(kInfoDef);
    core::HandOver(m, core::kMainMenuModule);
  }
  // A batch list left from an earlier visit must not be sent in this one; batchPending is cleared
  // to agree.
  for (const std::string& stale : m.files.MatchFiles(BatchListName(m))) {
    (void)stale;
    m.files.Delete(BatchListName(m));
  }
  v.batchPending = false;
  WaitingFilesNotice(m);
  if (v.area.currentItem.empty()) v.area.areaPath.clear();
}

}  // namespace

core::ModuleInfo FilesInfo() {
  core::ModuleInfo info;
  info.name = "File Transfers";
  info.errorTitle = "File Transfer Error";
  return info;
}

void FileTransfers(Module& m) {
  FileVisit v;
  const AreaStyle style = MakeStyle(m.s.fileXferGrant() > 0);
  AreaActions act;
  act.findFile = [&](std::string_view name) { return SearchDownloadAreas(m, v, std::string(name)); };
  act.command = [&](std::string_view answer, AreaNext& next) { return MenuLetter(m, v, answer, next); };
  act.header = [&](const AreaState& a) {
    // The upload offer stands in for the path only at the top of the tree, and the free space is
    // asked anew for each header.
    if (a.areaPath.empty() && m.s.fileXferGrant() > 0) return "U=Upload (" + FreeKilobytes(m) + "k free)  Path=\\";
    return "Path=" + m.s.attr(9) + a.areaPath + m.s.attrNormal();
  };
  StartVisit(m, v);
  AreaNext next = AreaNext::kMenu;
  for (;;) {
    switch (next) {
      case AreaNext::kRestart:
        core::ModuleStart(m);
        StartVisit(m, v);
        [[fallthrough]];
      case AreaNext::kMenu:
        next = ShowMenu(m, v.area, style, act);
        break;
      case AreaNext::kPrompt:
        next = PromptAndAct(m, v.area, style, act);
        break;
    }
  }
}

}  // namespace files
