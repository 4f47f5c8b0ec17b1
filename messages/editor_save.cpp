// Save: the draft becomes a message of the base, with its network copy, its notice
// and the addressee's waiting-mail counter.
#include <string>

#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "messages/append_message.h"
#include "messages/editor.h"

namespace messages::editor {

bool SaveMessage(Editor& e) {
  core::Module& m = e.m;
  core::SessionState& s = m.s;
  const DraftMessage& d = e.draft;
  platform::Date today = m.clock.Today();

  NewMessage message;
  message.privateMail = e.mode == Mode::kPrivateMail;
  message.stamp = d.stamp;
  message.to = d.to;
  message.from = d.from;
  message.replyReference = core::ReplyReference(s);
  message.subject = d.subject;
  message.addresseeNumber = d.addresseeNumber;
  message.addresseeLastName = d.addresseeLastName;
  message.senderLastName = s.lastName();
  message.senderCode = s.userCode();
  message.directoryPath = core::DirectoryPath(s);
  message.restriction = core::BaseRestriction(s);
  message.networkName = core::Mid(core::MailSignature(s), 11);
  message.noticeDate = core::DateYYMMDD(today.year, today.month, today.day);
  message.lines = d.lines;

  // The private-mail and witness bases are not the base the caller came from: their
  // level is their own, and a new one starts at 0.
  long level = e.mode == Mode::kPublic ? core::MessageBaseLevel(s) : 0;
  try {
    AppendMessage(m.files, MessageDirs{core::MessageDirectory(s), core::NetMailDirectory(s)}, BaseName(e), level,
                  message, [&] {
                    core::Send(m, s.attrNormal() + "Please wait....loading message index");
                  });
  } catch (const SaveRefused& refused) {
    // Nothing was written; the caller keeps the message and may shorten it.
    core::Send(m, "");
    core::Send(m, refused.what());
    return false;
  }
  core::Send(m, "");
  core::Send(m, "Message saved." + s.attrNormal());
  core::Send(m, "");
  return true;
}

}  // namespace messages::editor
