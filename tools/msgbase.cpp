// msgbase: the sysop's look into the message files from the shell.
//
//   msgbase DIR create STEM [LEVEL]   make a new, empty base
//   msgbase DIR check STEM [LEVEL]    run the index check, repair, say what was found
//   msgbase DIR list STEM             one line per message
//   msgbase DIR show STEM N           one message, header and text
//   msgbase DIR notices               the new-message notices of INDEX.MSG
//   msgbase DIR post STEM LEVEL[,RESTRICTION] FROM TO SUBJECT [NETDIR]
//                                     a message from FROM ("FIRST LAST,N") to TO
//                                     ("FIRST LAST,N" or *ALL*), its text read from
//                                     standard input, saved as the editor saves;
//                                     the base's restriction (A, P, Y, X; default
//                                     A) goes into its notice; the network copies
//                                     go to NETDIR (else DIR)
//
// DIR is the host folder of the message files. LEVEL defaults to the level the
// base's first record carries.
#include <cctype>
#include <ctime>
#include <iostream>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "messages/append_message.h"
#include "messages/message_base.h"
#include "messages/notices.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: msgbase DIR create STEM [LEVEL]\n"
               "       msgbase DIR check STEM [LEVEL]\n"
               "       msgbase DIR list STEM\n"
               "       msgbase DIR show STEM N\n"
               "       msgbase DIR notices\n"
               "       msgbase DIR post STEM LEVEL[,RESTRICTION] FROM TO SUBJECT [NETDIR] < TEXT\n");
  return 2;
}

bool IsStem(const std::string& stem) {
  if (stem.empty() || stem.size() > 8) return false;
  for (char c : stem) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_-$#!", c)) return false;
  }
  return true;
}

// The level the base's header carries; 0 for a base with no header yet.
long StoredLevel(platform::DosFiles& files, const std::string& stem) {
  std::string name = messages::BaseFileName("", stem, ".MSG");
  if (!files.Exists(name)) return 0;
  platform::RecordFile msg(files, name, messages::kMessageRecordLength);
  return messages::BaseHeaderLevel(msg.Get(1), 0);
}

std::string Trimmed(const std::string& s) { return core::RightTrim(s); }

int Create(platform::DosFiles& files, const std::string& stem, long level) {
  std::string name = messages::BaseFileName("", stem, ".MSG");
  if (files.Exists(name) && files.FileLength(name) > 0) {
    std::printf("%s already exists; nothing changed\n", stem.c_str());
    return 1;
  }
  auto base = messages::OpenBase(files, "", stem, level, messages::RepairVariant::kReader);
  std::printf("%s created, level %ld\n", stem.c_str(), level);
  return 0;
}

int Check(platform::DosFiles& files, const std::string& stem, long level) {
  messages::CheckReport report;
  auto base = messages::OpenBase(files, "", stem, level, messages::RepairVariant::kReader,
                                 {}, &report);
  if (report.newBase) {
    std::printf("%s: no messages file; made a new base\n", stem.c_str());
  } else if (!report.repaired) {
    std::printf("%s: %ld messages, index consistent\n", stem.c_str(), report.count);
  } else {
    std::printf("%s: %s; rebuilt for %ld messages\n", stem.c_str(),
                report.indexEmpty ? "index missing or empty" : "index did not match the headers",
                report.count);
    if (report.droppedMessages > 0) {
      std::printf("%s: header counted %ld, %ld of them with no whole message (dropped)\n",
                  stem.c_str(), report.countBefore, report.droppedMessages);
    }
    if (report.damagedMessages > 0) {
      std::printf("%s: %ld message(s) with a damaged header kept their numbers\n", stem.c_str(),
                  report.damagedMessages);
    }
    if (report.endMarkerWritten) std::printf("%s: end marker was missing; written\n", stem.c_str());
  }
  return 0;
}

void ListLine(long n, const messages::MessageHeader& h) {
  std::string date = h.sentDate();
  std::printf("%5ld %c %s  %-20.20s %-20.20s %s\n", n, h.isErased() ? 'E' : ' ', date.c_str(),
              messages::ShownName(h.to()).c_str(), messages::ShownName(h.from()).c_str(),
              Trimmed(h.subject()).c_str());
}

int List(platform::DosFiles& files, const std::string& stem) {
  auto base = messages::OpenBase(files, "", stem, StoredLevel(files, stem),
                                 messages::RepairVariant::kEditor);
  std::printf("%s: %ld messages\n", stem.c_str(), base->count());
  for (long n = 1; n <= base->count(); ++n) ListLine(n, base->ReadHeader(n));
  return 0;
}

int Show(platform::DosFiles& files, const std::string& stem, long n) {
  auto base = messages::OpenBase(files, "", stem, StoredLevel(files, stem),
                                 messages::RepairVariant::kEditor);
  if (n < 1 || n > base->count()) {
    std::printf("%s has no message %ld (it holds %ld)\n", stem.c_str(), n, base->count());
    return 1;
  }
  long record = base->HeaderRecord(n);
  messages::MessageHeader h = base->ReadHeaderAt(record);
  std::printf("Msg #%ld of %ld (record %ld)%s\n", n, base->count(), record,
              h.isErased() ? "  ** ERASED **" : "");
  std::printf("To:      %s\n", messages::ShownName(h.to()).c_str());
  std::printf("From:    %s\n", messages::ShownName(h.from()).c_str());
  std::printf("Sent:    %s\n", h.sent().c_str());
  std::printf("Subject: %s\n", Trimmed(h.subject()).c_str());
  std::printf("Read:    %ld times%s\n", h.timesRead(),
              h.isPrivate() ? (" received: " + Trimmed(h.received())).c_str() : "");
  std::printf("\n");
  for (const std::string& line : base->ReadTextAt(record)) {
    std::printf("%s\n", Trimmed(line).c_str());
  }
  return 0;
}

int Notices(platform::DosFiles& files) {
  messages::NoticeFile notices(files, "");
  long last = notices.LastRecord();
  std::printf("INDEX.MSG: %ld notices\n", last > 1 ? last - 1 : 0);
  for (long i = 2; i <= last; ++i) {
    messages::NewMessageNotice n = notices.Read(i);
    std::printf("%5ld %-8s #%-5s to %5ld %-15s from %-15s lev %c res %c  %s  %s\n", i,
                Trimmed(n.stem()).c_str(), Trimmed(n.numberText()).c_str(), n.addressee(),
                Trimmed(n.toLastName()).c_str(), Trimmed(n.fromLastName()).c_str(),
                n.levelDigit(), n.restriction(), n.date().c_str(), Trimmed(n.subject()).c_str());
  }
  return 0;
}

// "FIRST LAST,N": the number after the comma, and the last name (after the first
// blank, before the comma).
long NameNumber(const std::string& name) {
  size_t comma = name.find(',');
  return comma == std::string::npos ? 0 : static_cast<long>(core::ValInt(name.substr(comma + 1)));
}

std::string NameLast(const std::string& name) {
  std::string head = name.substr(0, name.find(','));
  size_t blank = head.find(' ');
  return blank == std::string::npos ? head : head.substr(blank + 1);
}

// A line of the text as the editor would have stored it had the sysop typed it:
// pieces of at most kTypedWidth characters, broken at a blank where there is one,
// each followed by a blank, and the line end after the last; the reader joins the
// pieces again and wraps the whole line to the caller's width.
constexpr size_t kTypedWidth = 72;

std::vector<std::string> TypedPieces(std::string line) {
  std::vector<std::string> pieces;
  while (line.size() > kTypedWidth) {
    size_t blank = line.rfind(' ', kTypedWidth);
    if (blank == std::string::npos || blank == 0) {
      pieces.push_back(line.substr(0, kTypedWidth) + " ");
      line.erase(0, kTypedWidth);
    } else {
      pieces.push_back(line.substr(0, blank) + " ");
      line.erase(0, blank + 1);
    }
  }
  pieces.push_back(line + " " + std::string(1, messages::kSoftLineEnd));
  return pieces;
}

int Post(platform::DosFiles& files, const std::string& stem, long level,
         const std::vector<std::string>& args) {
  const std::string from = core::Upper(args[4]);
  const std::string to = core::Upper(args[5]);
  const std::string& subject = args[6];
  if (from.find(' ') == std::string::npos || (to != "*ALL*" && to.find(' ') == std::string::npos)) {
    std::fprintf(stderr, "msgbase: FROM and TO are \"FIRST LAST,N\" (TO may be *ALL*)\n");
    return 2;
  }
  messages::MessageDirs dirs{"", ""};
  if (args.size() == 8) {
    files.MapDrive('N', args[7]);
    dirs.netDir = "N:\\";
  }
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%y%m%d at %H:%M:%S", &t);
  messages::NewMessage message;
  message.stamp = stamp;
  message.noticeDate = std::string(stamp, 6);
  message.to = to;
  message.from = from;
  message.subject = subject.substr(0, 70);
  message.addresseeNumber = to == "*ALL*" ? 0 : NameNumber(to);
  message.addresseeLastName = to == "*ALL*" ? to : NameLast(to);
  message.senderLastName = NameLast(from);
  size_t comma = args[3].find(',');
  message.restriction = comma == std::string::npos ? "A" : core::Upper(args[3].substr(comma + 1, 1));
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (std::string& piece : TypedPieces(line)) message.lines.push_back(std::move(piece));
  }
  try {
    long n = messages::AppendMessage(files, dirs, stem, level, message);
    std::printf("%s: message %ld saved\n", stem.c_str(), n);
  } catch (const messages::SaveRefused& e) {
    std::fprintf(stderr, "msgbase: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    platform::DosFiles files(args[0]);
    const std::string& command = args[1];
    if (command == "notices" && args.size() == 2) return Notices(files);
    if (args.size() < 3) return Usage();
    std::string stem = core::Upper(args[2]);
    if (!IsStem(stem)) {
      std::fprintf(stderr, "msgbase: %s is not a base name (1 to 8 letters or digits)\n",
                   args[2].c_str());
      return 2;
    }
    if (command == "create" && args.size() <= 4) {
      return Create(files, stem, args.size() == 4 ? core::ValInt(args[3]) : 0);
    }
    if (command == "check" && args.size() <= 4) {
      return Check(files, stem, args.size() == 4 ? core::ValInt(args[3]) : StoredLevel(files, stem));
    }
    bool reading = (command == "list" && args.size() == 3) || (command == "show" && args.size() == 4);
    if (reading && !files.Exists(messages::BaseFileName("", stem, ".MSG"))) {
      std::printf("%s: no such base\n", stem.c_str());
      return 1;
    }
    if (command == "post" && (args.size() == 7 || args.size() == 8)) {
      return Post(files, stem, core::ValInt(args[3]), args);
    }
    if (command == "list" && args.size() == 3) return List(files, stem);
    if (command == "show" && args.size() == 4) return Show(files, stem, core::ValInt(args[3]));
    return Usage();
  } catch (const core::BoardError& e) {
    std::fprintf(stderr, "msgbase: %s (error %d)\n", e.what(), e.code());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "msgbase: %s\n", e.what());
    return 1;
  }
}
