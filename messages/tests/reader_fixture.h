// The reader's dialogue board: JOHN DOE (record 1, level 2, a man, last call
// 01-25-91) on a remote call, a catalogue of a few bases in MESSAGES.DEF, and
// helpers to post messages, script the caller's answers and look at the files.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/numbers.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "core/user_record.h"
#include "messages/append_message.h"
#include "messages/message_records.h"
#include "messages/reader.h"
#include "tests/support/dialogue.h"

namespace messages::reader_test {

inline const std::string kEnd(1, kSoftLineEnd);

// The demo shape: a general base, a directory holding a base and a sub-directory,
// a men's base, a women's base, a base above the caller, and the reserved names.
inline constexpr const char* kCatalogue =
    "*\r\nMESSAGES\r\n"
    "GENERAL,M,0,A,,General discussion\r\n"
    "YOUTH,D,0,A,,Youth boards\r\n"
    "MENS,M,1,Y,,For men\r\n"
    "WOMENS,M,1,X,,For women\r\n"
    "PASTORS,M,1,P,PAUL PASTOR,Pastors only\r\n"
    "HIGH,M,8,A,,The sysop's base\r\n"
    "MAIL,M,0,A,,Private mail\r\n"
    "INDEX,M,0,A,,Notices\r\n"
    "*\r\nYOUTH\r\n"
    "TEENS,M,0,A,MARY ROE,For teenagers\r\n"
    "OLDER,D,0,A,,Older youth\r\n"
    "*\r\nOLDER\r\n"
    "TWENTIES,M,0,A,,In their twenties\r\n";

struct ReaderBoard : testing_support::Dialogue {
  ReaderBoard() {
    m.info = ReaderInfo();
    core::SessionState& s = state;
    s.previousCallDate() = "910125";
    s.genderClass() = "Y";
    s.expertMode() = 0;
    s.expiryDate() = "910501";
    core::CommandLevel(s, core::kInformationCommand) = 1;
    core::CommandLevel(s, core::kUserCommand) = 1;
    dir.Write("MESSAGES.DEF", kCatalogue);
    core::UserRecord john;
    john.Set(core::UserRecord::kFirstName, "JOHN");
    john.Set(core::UserRecord::kLastName, "DOE");
    john.Set(core::UserRecord::kNewMessageCount, "0 ");
    core::UserFile(files).Write(1, john);
    core::UserRecord mary;
    mary.Set(core::UserRecord::kFirstName, "MARY");
    mary.Set(core::UserRecord::kLastName, "ROE");
    core::UserFile(files).Write(2, mary);
  }

  // Posts a message as the editor saves it; returns its number.
  long Post(const std::string& stem, const std::string& from, const std::string& to,
            const std::string& subject, std::vector<std::string> lines = {"Some text."},
            const std::string& date = "910128", long level = 0,
            const std::string& restriction = "A") {
    NewMessage n;
    n.stamp = date + " at 10:20:30";
    n.noticeDate = date;
    n.to = to;
    n.from = from;
    n.subject = subject;
    auto last = [](const std::string& name) {
      std::string head = name.substr(0, name.find(','));
      return head.substr(head.find(' ') + 1);
    };
    n.addresseeNumber = to == "*ALL*" ? 0 : core::ValInt(to.substr(to.find(',') + 1));
    n.addresseeLastName = to == "*ALL*" ? to : last(to);
    n.senderLastName = last(from);
    n.restriction = restriction;
    for (std::string& l : lines) n.lines.push_back(l + " " + kEnd);
    // The caller's waiting count stays as the test set it.
    core::UserFile users(files);
    std::string count = users.Read(1).Text(core::UserRecord::kNewMessageCount);
    long number = AppendMessage(files, {"", ""}, stem, level, n);
    users.Update(1, [&](core::UserRecord& r) {
      r.Set(core::UserRecord::kNewMessageCount, count);
    });
    return number;
  }
  // `count` public messages from MARY ROE, dated from `firstDate` on, one a day.
  void PostMany(const std::string& stem, int count, int firstDay = 20) {
    for (int i = 1; i <= count; ++i) {
      Post(stem, "MARY ROE,2", "*ALL*", "Subject " + std::to_string(i),
           {"Text of " + std::to_string(i) + "."}, "9101" + std::to_string(firstDay + i - 1));
    }
  }

  // The caller's answers, each arriving when the board next waits for a key (keys
  // typed ahead would be taken by the board's key checks between lines).
  void Answer(const std::vector<std::string>& answers) {
    double at = 0;
    for (const std::string& a : answers) line.TypeAfter(at += 1, a);
    line.HangUpWhenKeysRunOut();
  }
  core::HandOverTarget RunReader() { return Run(Reader); }
  // The transcript, lines joined with "|" for compact expectations.
  std::string Said() const { return line.transcript(); }
  std::vector<std::string> Lines() const { return line.Lines(); }
  // Index of the first transcript line holding `text`; -1 when none.
  long LineOf(const std::string& text, long from = 0) const {
    std::vector<std::string> l = Lines();
    for (size_t i = size_t(from); i < l.size(); ++i) {
      if (l[i].find(text) != std::string::npos) return long(i);
    }
    return -1;
  }
  long Count(const std::string& text) const {
    long n = 0;
    for (size_t at = 0; (at = Said().find(text, at)) != std::string::npos; at += text.size()) ++n;
    return n;
  }

  // The numbers of the messages shown, in order.
  std::vector<long> ShownNumbers() const {
    std::vector<long> shown;
    for (const std::string& l : Lines()) {
      size_t at = l.find(" Msg #:");
      if (at != std::string::npos) shown.push_back(core::ValInt(l.substr(at + 7)));
    }
    return shown;
  }

  std::string Record(const std::string& name, size_t length, long n) const {
    std::string all = dir.Read(name);
    size_t at = size_t(n - 1) * length;
    return at >= all.size() ? std::string() : all.substr(at, length);
  }
  // The header of message n of `stem`, as stored.
  std::string Header(const std::string& stem, long n) const {
    long record = core::ValInt(Record(stem + ".IDX", kIndexRecordLength, n));
    return Record(stem + ".MSG", kMessageRecordLength, record);
  }
  void PutHeader(const std::string& stem, long n, const std::string& bytes) {
    long record = core::ValInt(Record(stem + ".IDX", kIndexRecordLength, n));
    platform::RecordFile msg(files, stem + ".MSG", kMessageRecordLength);
    msg.Put(record, bytes);
  }
  long LastRead(const std::string& stem) const {
    return core::ValInt(Record(stem + ".LMR", kIndexRecordLength, 1));
  }
  // The caller: `first` `last` of user record `record` (0: a caller without one).
  void AsCaller(const std::string& first, const std::string& last, int32_t record) {
    state.firstName() = first;
    state.lastName() = last;
    state.userRecordNumber() = record;
  }
  // GENERAL as the current base and the caller's answers there; a caller without a
  // user record comes to the base prompt first and names the base.
  void AnswerInGeneral(std::vector<std::string> answers) {
    InBase("GENERAL");
    if (state.userRecordNumber() == 0) answers.insert(answers.begin(), "GENERAL\r");
    Answer(answers);
  }
  // Makes `stem` the current base, as a caller coming back from the editor has it
  // (with the path to the base's directory).
  void InBase(const std::string& stem, const std::string& coSysop = "") {
    state.messageBaseName() = stem;
    core::DirectoryPath(state) = stem == "TEENS" ? "YOUTH\\" : stem == "TWENTIES" ? "YOUTH\\OLDER\\" : "";
    core::CoSysop(state) = coSysop;
    core::BaseRestriction(state) = "A";
  }
};

}  // namespace messages::reader_test
