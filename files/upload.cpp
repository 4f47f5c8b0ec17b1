/*
 * Takes files from a caller into the board's areas and tells callers which private files wait for
 * them. Upload settles name, area, addressee and protocol, lets the receiver work in a scratch
 * folder, then moves out, logs and counts what is acceptable. The private log and the addressee's
 * waiting count tie the two halves together: Upload adds to both, and WaitingFilesNotice clears
 * the count and uses its old value to limit how many log entries it lists. Yes/no answers arrive
 * in the shared m.key, so each must be used or copied before the next question.
 */
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/local_console.h"
#include "core/platform/scratch_folder.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "core/user_record.h"
#include "files/transfer_log.h"
#include "files/wfiles.h"

namespace files {
namespace {

using core::Module;

// Both limits are themselves allowed lengths; 26 fits the log's 28-column tail field.
constexpr size_t kDescriptionMost = 26, kDescriptionLeast = 5;

std::string DateYymmdd(Module& m) {
  return core::RecordDate(m);
}

// A name for a file the caller sends: a plain 8.3 name, nothing else (and nothing a
// receiving program could take for one of its options).
bool PlainUploadName(std::string_view n) {
  // front() needs a non-empty name; Upload turns an empty answer away before it calls this.
  return platform::IsDosName(n) && n.find_first_of("*?") == std::string_view::npos &&
         n.find("..") == std::string_view::npos && n.front() != '-';
}

// "Upload is FOR?": the addressee's record number.
long AskAddressee(Module& m) {
  // Accepts a record number, a name followed by a comma and a number, or a name to look up. An
  // empty answer, a yes to flagging the file, and the hundredth failed try all end in record 1.
  auto& s = m.s;
  core::UserFile users(m.files);
  const long count = users.RecordCount();
  for (int tries = 0; tries < 100; ++tries) {
    core::Prompt(m, "Upload is FOR? (CR=Sysop)" + s.attr(7));
    const std::string answer = core::Upper(core::LineInput(m));
    if (answer.empty()) return 1;
    size_t comma = answer.find(',', 1);
    // "DOE,12" gives 12 from the part after the comma, and a bare "12" gives the same. A result of
    // 0 means no number was typed, and the answer is then looked up as a name.
    long number = long(core::ValInt(comma != std::string::npos && comma >= 1 ? answer.substr(comma + 1) : answer));
    if (number != 0) {
      if (number >= 1 && number <= count) return number;
      core::Send(m, "There is no user number" + core::Signed(number));
      continue;
    }
    // A one-word answer leaves last empty, and an empty text is found in every last name, so the
    // first name alone decides.
    std::string first = answer, last;
    if (size_t blank = answer.find(' ', 1); blank != std::string::npos) {
      first = answer.substr(0, blank);
      last = core::RightTrim(answer.substr(blank + 1));
    }
    for (long r = 1; r <= count; ++r) {
      core::UserRecord rec = users.Read(r);
      // Parts of names are enough, and the lowest matching record wins: "JO DOE" finds JOHN DOE,
      // or an earlier JOAN DOE.
      if (rec.firstName().find(first) != std::string::npos && rec.lastName().find(last) != std::string::npos) {
        core::Send(m, "File sent to " + first + " " + last + "," + core::Bare(r));
        return r;
      }
    }
    core::Prompt(m, s.attrNormal() + "Unknown user - flag file for sysop?");
    core::AskYesNo(m);
    if (m.key == "Y") return 1;
  }
  return 1;
}

// Runs after the upload has been logged, and moves the file to one of areas 5 to 16 without
// touching the log entry.
void MoveFile(Module& m, const std::string& from, const std::string& name) {
  auto& s = m.s;
  core::Send(m, "Directory" + s.attr(8));
  for (int k = 5; k <= 16; ++k)
    core::Send(m, s.attrNormal() + "(" + s.attr(7) + core::Signed(k) + s.attrNormal() + " ) " + s.attr(8) +
                      core::FileArea(s, k) + s.attrNormal());
  core::Send(m, "");
  core::Prompt(m, s.attrNormal() + "Choose Directory Number: " + s.attr(7));
  core::LineInput(m);
  const long k = long(core::ValInt(m.inputLine));
  // An answer outside 5 to 16, such as 17 or no number at all, leaves the target empty. The next
  // test then stops before it asks for an area with that number.
  const std::string to = k >= 5 && k <= 16 ? core::FileArea(s, k) + name : "";
  // An area without a path would make the target the bare name, outside the listed areas, so it
  // counts as no choice; so does a name already taken there.
  if (to.empty() || core::FileArea(s, k).empty() || m.files.Exists(to)) {
    core::Send(m, s.attrNormal() + "none chosen");
    return;
  }
  m.files.Rename(from, to);
  core::ReprogramPort(m);
  core::Send(m, s.attrNormal() + "Transfer complete");
}

// "What is this file?": the caller's description, 5 to 26 characters.
std::string AskDescription(Module& m) {
  // Asks until the length fits: 4 characters or 27 bring the question back, 5 and 26 are taken.
  // Centring is off just for the prompt and gets its former value back before the answer is read.
  for (;;) {
    int16_t centre = m.centerFlag;
    m.centerFlag = 0;
    core::Prompt(m, "What is this file?");
    m.centerFlag = centre;
    std::string description = core::LineInput(m);
    if (description.size() > kDescriptionMost) {
      core::Send(m, "");
      core::Send(m, "Limited to 26 characters");
    } else if (description.size() < kDescriptionLeast) {
      core::Send(m, "Enter some DESCRIPTION or file will be deleted!");
    } else {
      return description;
    }
  }
}

void LogUpload(Module& m, std::string_view word, long addressee, const std::string& name, uint64_t length,
               const std::string& description) {
  auto& s = m.s;
  TransferLogRecord r;
  // Only the private log carries an addressee; the 0 in the other makes Bytes() write the mark
  // "X".
  r.forUser = word == kPrivateUploadLog ? addressee : 0;
  r.fileName = name;
  r.fileLength = length;
  r.date = DateYymmdd(m);
  r.speed = core::Bare(s.baudRate());
  r.lastName = s.lastName();
  r.userNumber = s.userRecordNumber();
  r.tail = description;
  AppendTransferLog(m.files, word, r);
}

// What the receiver left in the upload's own folder that may stay: plain names at its
// top (for a single-file protocol only the name asked for) that are not taken in the
// target directory. Everything else is named to the caller and goes with the folder.
std::vector<std::string> Acceptable(Module& m, const platform::ScratchFolder& folder, const std::string& dir,
                                    const std::string& name, bool batch) {
  // With a single-file protocol and B.ZIP asked for, a received "b.zip" stays and "c.zip" is
  // refused. The caller must pass name in upper case, as the comparison expects.
  const platform::ScratchFolder::Contents got = folder.List();
  std::vector<std::string> kept;
  for (const std::string& n : got.plain) {
    const std::string upper = core::Upper(n);
    if (!batch && upper != name) {
      core::Send(m, upper + " not kept: only " + name + " was to come");
    } else if (m.files.Exists(dir + upper)) {
      core::Send(m, upper + " not kept: a file of that name is here already");
    } else {
      // Kept as the receiver spelled it, because Length and MoveOut look the file up in the folder
      // by this name.
      kept.push_back(n);
    }
  }
  for (const std::string& n : got.others) core::Send(m, n + " not kept: not a plain filename, as NAME.EXT");
  return kept;
}

// One line of the waiting-files notice: name, size, date (four-digit year), sender.
std::string WaitingLine(const TransferLogRecord& r) {
  const std::string kilobytes = core::Bare(core::RoundHalfEven(double(r.fileLength) / 1024.0));
  // Sizes are set right in five columns; the test keeps the unsigned subtraction from wrapping
  // when there are more digits.
  const std::string size = std::string(kilobytes.size() < 5 ? 5 - kilobytes.size() : 0, ' ') + kilobytes;
  // The logged date is yymmdd: "261225" splits into year 26, month 12 and day 25.
  const int year = core::FourDigitYear(int(core::ValInt(r.date.substr(0, 2))));
  const std::string date = core::DateText(year, int(core::ValInt(r.date.substr(2, 2))),
                                          int(core::ValInt(r.date.substr(4, 2))));
  return core::PadRight(r.fileName, 13) + " " + size + "k, sent " + date + " by " + r.lastName + "," +
         core::PadRight(core::Bare(r.userNumber), 5) + " " + r.tail;
}

}  // namespace

AreaNext Upload(Module& m, FileVisit& v) {
  auto& s = m.s;
  std::string name, dir;
  std::string_view word = kUploadLog;
  long addressee = 0;
  // Repeats until a plain name is free in the chosen area. The log word and the addressee are set
  // afresh on each pass, so a "Y" to PRIVATE given for a refused name does not carry over to the
  // next one.
  for (;;) {
    core::Send(m, "");
    core::Prompt(m, s.attr(11) + "Filename to send to us: " + s.attr(12));
    name = core::Upper(core::LineInput(m));
    addressee = 0;
    if (name.empty()) {
      core::Send(m, "");
      core::Send(m, "");
      return AreaNext::kMenu;
    }
    if (!PlainUploadName(name)) {
      core::Send(m, "Please send a plain filename, as NAME.EXT");
      continue;
    }
    word = kUploadLog;
    // Below grant 5 the file goes to the private area without a question, but it is logged as an
    // ordinary upload with no addressee.
    if (s.fileXferGrant() < 5) {
      dir = core::PrivateFileArea(s);
    } else {
      core::Prompt(m, s.attr(11) + "Send to PRIVATE area?");
      core::AskYesNo(m);
      if (m.key == "Y") {
        dir = core::PrivateFileArea(s);
        word = kPrivateUploadLog;
        if (s.portNumber() == 0) return AreaNext::kMenu;
      } else {
        dir = core::UploadDirectory(s);
      }
    }
    // Checked before the transfer to spare the caller a useless one; MoveOut decides again
    // afterwards, since the name may be taken meanwhile.
    if (m.files.Exists(dir + name)) {
      core::Send(m, "A file of that name is here already - please choose another name");
      continue;
    }
    break;
  }
  // Asked after the loop, so a refused name does not make the caller pick the addressee twice.
  if (word == kPrivateUploadLog) addressee = AskAddressee(m);

  CommandParts parts;
  parts.directory = dir;
  parts.name = name;
  parts.port = int(s.portNumber());
  parts.speed = core::Bare(s.baudRate());
  const int protocol = ChooseProtocol(m);
  if (protocol == 0) {
    return NoTransfer(m);
  }
  core::Prompt(m, s.attr(8) + "Log off after Transfer?");
  core::AskYesNo(m);
  // Copied now, because later questions overwrite m.key before the log-off at the end.
  const bool logOff = m.key == "Y";
  if (s.viewCallerSwitch() > 0)
    m.console.SetStatusLine(s.firstName() + " " + s.lastName() + "," + core::Bare(s.userRecordNumber()) +
                            " Attempting to upload " + dir + " at " + core::TimeText(m));
  core::Send(m, "");
  core::Send(m, s.attr(9) + "File Ready to recieve - Control X to abort");
  // The receiver runs in an empty folder of the upload's own: whatever it makes there
  // (paths, links, hidden or other names, a file cut off by a lost carrier) never
  // reaches the areas, and the folder goes with everything not taken out of it.
  platform::ScratchFolder folder(m.files, core::WorkDirectory(s), 'U');
  parts.receiveInto = folder.dosName();
  const bool ran = RunTransfer(m, v, protocol, false, parts, {});
  // Stands before the test of the result, so it is done after a failed transfer too.
  core::ReprogramPort(m);
  if (!ran) return TransferFailed(m);
  // A batch may bring several files under names of its own, so the name typed above no longer
  // limits what is kept.
  const bool batch = protocol >= kFirstBatchProtocol;
  const std::vector<std::string> received = Acceptable(m, folder, dir, name, batch);
  if (received.empty()) {
    folder.Clear();
    core::Send(m, "Nothing was kept - no file counted");
    return TransferFailed(m);
  }
  // The thanks come first, with the count the files will make; each file is then
  // described before it is moved in, logged and counted, so a caller who goes
  // meanwhile leaves nothing that is counted but not logged.
  const long before = s.userRecordNumber() > 0
                          ? core::UserFile(m.files).Read(s.userRecordNumber()).uploadCount()
                          : s.uploadCount();
  m.clock.Pause(1);
  m.lineCount = 0;
  core::Send(m, "");
  // With 4 uploads before and 2 files received this announces 6. The stored count rises only by
  // the files really moved in.
  core::Send(m, "You have uploaded" + core::Signed(before + long(received.size())) +
                    " files, Thank you for the Upload!");
  core::Send(m, "");
  core::Send(m, "***  " + core::BoardName(s) + "  24Hrs  ***");
  core::Send(m, s.attrNormal());
  m.console.Cls();
  m.lineCount = 0;
  core::Send(m, "");
  core::Send(m, "");
  long kept = 0;
  for (const std::string& n : received) {
    const std::string upper = core::Upper(n);
    // Must be read before MoveOut takes the file from the folder.
    const uint64_t length = folder.Length(n);
    const std::string description = AskDescription(m);
    // Names that differ only in case share one upper-case target, so the first one moved in can
    // block the second, though both passed Acceptable.
    if (!folder.MoveOut(n, dir + upper)) {
      core::Send(m, upper + " not kept: a file of that name came meanwhile");
      continue;
    }
    // Logged only once the file is in place, so a refused file leaves no entry.
    LogUpload(m, word, addressee, upper, length, description);
    ++kept;
    core::Send(m, "Thank you...");
    m.lineCount = 0;
    if (s.accessLevel() == 9 && word == kPrivateUploadLog) {
      core::Prompt(m, "Move file?");
      core::AskYesNo(m);
      if (m.key == "Y") MoveFile(m, dir + upper, upper);
    }
  }
  // Files refused by MoveOut are still in the folder and go here, ahead of the counts and a
  // possible log-off.
  folder.Clear();
  if (kept > 0) {
    long count = s.uploadCount() + kept;
    // A caller with a user record takes the session's count from the raised record; one without a
    // record adds to the session's own count only.
    if (s.userRecordNumber() > 0) count = RaiseUserCount(m, core::UserRecord::kUploadCount, kept);
    s.uploadCount() = int16_t(count);
  }
  if (addressee > 0 && kept > 0) {
    // The new files are added to what the record holds at this moment: 2 waiting and 3 kept make
    // 5. WaitingFilesNotice later reads and clears this number.
    core::UserFile(m.files).Update(addressee, [&](core::UserRecord& rec) {
      rec.SetNumber(core::UserRecord::kPrivateFileCount, rec.privateFileCount() + kept);
    });
  }
  // Last of all, so that files, log and counts are complete before the caller is sent off.
  if (logOff) AutoLogOff(m);
  return AreaNext::kMenu;
}

void WaitingFilesNotice(Module& m) {
  auto& s = m.s;
  if (s.userRecordNumber() <= 0) return;
  core::UserFile users(m.files);
  if (s.userRecordNumber() > users.RecordCount()) return;
  long waiting = 0;
  // Read and cleared in one update, so the same files are announced once; without new uploads the
  // next visit returns below.
  users.Update(s.userRecordNumber(), [&](core::UserRecord& rec) {
    waiting = rec.privateFileCount();
    rec.SetNumber(core::UserRecord::kPrivateFileCount, 0);
  });
  if (waiting <= 0) return;
  core::Send(m, "");
  core::Send(m, "The following files are waiting for you to download");
  platform::RecordFile log(m.files, TransferLogName(kPrivateUploadLog), kTransferLogRecordLength);
  if (log.RecordCount() == 0) {
    // An empty log gets the same first record that AppendTransferLog would give it.
    log.Put(1, "1" + std::string(kTransferLogRecordLength - 1, ' '));
  } else {
    long shown = 0;
    // From the last record in use, as far as the file goes (a damaged counter does
    // not send the walk through records that are not there).
    for (long r = LastTransferLogRecord(m.files, kPrivateUploadLog); r >= 2; --r) {
      const TransferLogRecord rec = TransferLogRecord::FromBytes(log.Get(r));
      // The log holds private uploads for all addressees, so entries for others are passed over
      // and do not count as shown.
      if (rec.forUser != s.userRecordNumber()) continue;
      core::Send(m, WaitingLine(rec));
      // The walk goes from the newest entry back: with 2 waiting it ends at the caller's second
      // match, and older entries, announced before, stay unlisted.
      if (++shown >= waiting) {
        core::Send(m, "");
        core::Send(m, " End of list ");
        break;
      }
    }
  }
  core::GetKey(m);
  m.lineCount = 0;
}

}  // namespace files
