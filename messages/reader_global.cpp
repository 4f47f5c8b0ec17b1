/*
 * Walks the whole catalogue and offers the caller one base after another for reading, skipping
 * those it may not enter. GlobalRead picks the bases, OfferBase asks and takes the key, and
 * ReadBase runs the reading; a BaseEnd passed back up decides whether the walk goes on. After a
 * reply the walk resumes at the base stored in the session, and that base is read on before a key
 * is asked for.
 */
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/supervision.h"
#include "messages/catalogue.h"
#include "messages/reader_routines.h"

namespace messages::reader {
namespace {

std::string RestrictionCode(std::string_view restriction) {
  if (restriction == "X") return "-w-";
  if (restriction == "Y") return "-m-";
  if (restriction == "P") return "-p-";
  return "";
}

// The base's count from its first record, without making a base of a name that
// has no files yet.
long StoredCount(Session& r, const std::string& stem) {
  std::string name = BaseFileName(core::MessageDirectory(r.s), stem, ".MSG");
  // Without a message file the count is 0, so the question can be put for a base that has never
  // been written to.
  if (!r.m.files.Exists(name) || r.m.files.IsDirectory(name)) return 0;
  platform::RecordFile msg(r.m.files, name, kMessageRecordLength, platform::RecordFile::kReadOnly);
  return BaseHeaderCount(msg.Get(1));
}

// The base's notices since the caller's previous call, counted from the newest back
// to the first one dated before it.
long NoticeCount(Session& r, NoticeFile& notices, const std::string& stem) {
  long count = 0;
  const std::string& last = r.s.previousCallDate();
  NoticesNewestFirst(notices, notices.LastRecord(), [&](long, const NewMessageNotice& n) {
    if (core::RightTrim(n.stem()) == stem) ++count;
    // The walk stops once a notice is older than the previous call. With no previous call date it
    // runs through the whole list.
    return last.empty() || !core::DateBefore(n.date(), last);
  });
  return count;
}

bool Candidate(Session& r, const BaseEntry& e) {
  return e.isBase() && e.name != "INDEX" && e.name != "MAIL" &&
         MayEnter(e, r.s.accessLevel(), r.s.genderClass());
}

// kNext moves on to the following base. The other two end the walk: kQuit leads back to the module
// entry, kMenu to the menu of the current base.
enum class BaseEnd { kNext, kQuit, kMenu };

// Reads the base from "*" (or, after a reply, on from the message answered).
BaseEnd ReadBase(Session& r, bool resume) {
  OpenCurrentBase(r);
  ReadEnd end;
  if (resume) {
    r.reading = Reading{'+', true};
    end = RunReading(r, true);
  } else {
    if (core::MessageBaseCount(r.s) == 0) return BaseEnd::kNext;
    r.reading = Reading{'-', true};
    // A fresh read starts at the last message, so a base of 12 messages begins at 12. The resumed
    // branch leaves the current message as the session has it.
    core::CurrentMessage(r.s) = core::MessageBaseCount(r.s);
    end = RunReading(r, false);
  }
  if (end == ReadEnd::kQuitGlobal) return BaseEnd::kQuit;
  if (end == ReadEnd::kMenu) return BaseEnd::kMenu;
  return BaseEnd::kNext;
}

// The question for one base and the keys that answer it.
BaseEnd OfferBase(Session& r, NoticeFile& notices, const BaseEntry& e, bool resume) {
  core::Module& m = r.m;
  bool ask = !resume;
  if (resume) {
    BaseEnd end = ReadBase(r, true);
    if (end != BaseEnd::kNext) return end;
  }
  if (ask) {
    // With 40 messages stored and 33 as the last one read, the question shows 7 before the slash
    // and the number of recent notices after it.
    long unread = StoredCount(r, e.name) - GetLastRead(m.files, core::MessageDirectory(r.s), e.name,
                                                       r.s.userRecordNumber());
    core::Prompt(m, "Read " + e.name + " " + RestrictionCode(e.restriction) + " Base?" +
                        core::Signed(unread) + "/" + core::Bare(NoticeCount(r, notices, e.name)) +
                        " (Y/N/Q) ");
  }
  // Reading that ends in kNext does not leave this loop. The next key still belongs to the same
  // base: "N" or Return moves on, "Q" quits, "Y" reads it again.
  for (;;) {
    std::string k = core::Upper(core::GetKey(m));
    unsigned char c = k.empty() ? 0 : static_cast<unsigned char>(k[0]);
    core::Send(m, c >= 32 && c < 127 ? k : std::string());
    if (k == "Q") return BaseEnd::kQuit;
    if (k == "N" || k == "\r") return BaseEnd::kNext;
    if (k == "Y") {
      TakeOverEntry(r.s, e);
      BaseEnd end = ReadBase(r, false);
      if (end != BaseEnd::kNext) return end;
    }
  }
}

}  // namespace

Next GlobalRead(Session& r, bool resume) {
  core::Module& m = r.m;
  core::SessionState& s = r.s;
  core::MessageGlobalFlag(s) = 1;
  std::string resumeAt;
  if (resume) {
    core::NextAction(s).clear();
    resumeAt = core::GlobalBase(s);
  } else {
    core::Send(m, "");
    core::Send(m, "*** (" + s.attrHighlight() + "A" + s.attrNormal() + ")bort base - (" +
                      s.attrHighlight() + "S" + s.attrNormal() + ")kip message - (" +
                      s.attrHighlight() + "Q" + s.attrNormal() + ")uit global ***");
  }
  if (CatalogueMissing(m.files)) core::HandOver(m, core::kGoodbyeModule);
  NoticeFile notices(m.files, core::MessageDirectory(s));
  BaseEnd end = BaseEnd::kNext;
  for (const BaseEntry& e : AllEntries(m.files)) {
    if (!Candidate(r, e)) continue;
    bool here = false;
    // Bases before the stored one are passed over. Clearing the name at the match makes the later
    // ones get the normal question. If no candidate has that name, nothing is offered and the walk
    // ends at the module entry.
    if (!resumeAt.empty()) {
      if (e.name != resumeAt) continue;
      resumeAt.clear();
      here = true;
    }
    end = OfferBase(r, notices, e, here);
    if (end != BaseEnd::kNext) break;
  }
  CloseBase(r);
  core::MessageGlobalFlag(s) = 0;
  return end == BaseEnd::kMenu ? Next::kMenu : Next::kEntry;
}

}  // namespace messages::reader
