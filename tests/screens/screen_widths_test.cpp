// Every module's banners, menus and prompts on the demo board, at the widths a
// caller may choose, with colour and without. With colour no line the caller sees
// may be wider than the screen and no escape sequence may be cut, and the screen
// must read exactly as it does without colour: the colours take no room.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "boardlist/survey.h"
#include "chat/cb_chat.h"
#include "conversation/echo.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/session_board.h"
#include "core/session_messages.h"
#include "core/user_record.h"
#include "entry/system_def.h"
#include "files/news/news.h"
#include "files/wfiles.h"
#include "goodbye/logout.h"
#include "messages/editor.h"
#include "messages/reader.h"
#include "outside/modules.h"
#include "quizzes/aware.h"
#include "quizzes/quizzer.h"
#include "scripture/scripture_builder.h"
#include "scripture/seeker.h"
#include "tests/support/dialogue.h"
#include "tests/support/screen_check.h"
#include "textsearch/wsearch.h"

namespace {

using core::Module;

// The demo board as it ships, the caller in USER.DAT, and a small translation of
// the 66 books (one verse each) so that the scripture screens have their names.
void LayOutBoard(testing_support::Dialogue& d) {
  std::filesystem::copy(std::filesystem::path(BOARD_SOURCE_DIR) / "board", d.dir.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  for (const char* sub : {"FILES/GENERAL", "FILES/UPLOADS", "FILES/PRIVATE", "INFO", "SCRIPT", "WORK", "MSGS",
                          "NETMAIL"})
    std::filesystem::create_directories(d.dir.path() / sub);
  entry::SystemDef def;
  entry::ReadSystemDef(d.files, d.state, def);
  std::string list;
  std::vector<std::string> names;
  for (int b = 0; b < 66; ++b) {
    list += std::string{char('A' + b / 26), char('a' + b % 26)} + "1:1 The lamp that is lit " + std::to_string(b) +
            "\n";
    names.emplace_back(scripture::KjvBookNames()[size_t(b)]);
  }
  scripture::WriteTranslation(scripture::BuildTranslation(scripture::ParseVerseList(list), names, {40}), d.files,
                              core::ScriptureDirectory(d.state), "KJV");
  core::UserRecord r;
  r.Set(core::UserRecord::kFirstName, "JOHN");
  r.Set(core::UserRecord::kLastName, "DOE");
  r.Set(core::UserRecord::kAccessLevel, "5");
  core::UserFile(d.files).Write(1, r);
}

// The first line where the two differ, both ways, or "" when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  auto lineOf = [start](const std::string& t) { return t.substr(start, t.find('\n', start) - start); };
  return "with colour: \"" + lineOf(a) + "\"\nwithout:     \"" + lineOf(b) + "\"";
}

// What differs between two walks for reasons of their own: the colour answer, the
// free space of the disk the test runs on.
std::string Comparable(std::string text) {
  text = std::regex_replace(text, std::regex("ANSI colour \\(Y/N\\)\\? (Yes|No)"), "ANSI colour (Y/N)?");
  return std::regex_replace(text, std::regex("[0-9]+k free"), "k free");
}

// What the caller typed, as the board echoes it: each answer, each key, Yes and No.
std::vector<std::string> Answers(const std::string& keys) {
  std::vector<std::string> answers{"Yes", "No"};
  std::string answer;
  for (char k : keys) {
    if (k == '\r') {
      answers.push_back(answer);
      answer.clear();
    } else {
      answer += k;
      answers.emplace_back(1, k);
    }
  }
  answers.push_back(answer);
  return answers;
}

struct Walk {
  const char* module;
  std::function<core::ModuleInfo()> info;
  core::ModuleBody body;
  std::string keys;  // the caller's keys; the caller hangs up when they run out
  int expert = 0;
};

// What the caller receives walking `w` at `width`.
std::string Transcript(const Walk& w, int width, bool colour) {
  testing_support::Dialogue d;
  LayOutBoard(d);
  core::SessionState& s = d.state;
  s.terminalWidth() = int16_t(width);
  s.accessLevel() = 5;
  s.expertMode() = int16_t(w.expert);
  s.fileXferGrant() = 1;
  s.messageBaseName() = "GENERAL";
  s.lastCallDate() = "910129";
  core::NextAction(s) = "E";
  for (int command = core::kFirstCommandLevel; command <= core::kLastCommandLevel; ++command)
    core::CommandLevel(s, command) = 0;
  if (colour) testing_support::UseColour(s);
  d.m.info = w.info();
  std::string keys = w.keys;  // "%" is the answer to the main menu's colour question
  for (char& k : keys)
    if (k == '%') k = colour ? 'Y' : 'N';
  d.line.Type(keys);
  d.line.HangUpWhenKeysRunOut();
  d.Run(w.body);
  return d.line.transcript();
}

TEST(Screens, EveryModuleFitsTheWidthAndReadsTheSameInColour) {
  const Walk walks[] = {
      {"main menu", outside::MainMenuInfo, outside::MainMenu, "%?"},
      {"games menu", outside::GamesMenuInfo, outside::GamesMenu, "?"},
      {"message menu", messages::ReaderInfo, messages::Reader, "?\rX?\rS\r\r"},
      {"message menu, expert", messages::ReaderInfo, messages::Reader, "?\rS\r\r", 1},
      {"message editor", messages::editor::EditorInfo, messages::editor::EnterMessage,
       "\rHello\rNThe lamp that is lit\r\rX\r\rB?\r\rL", 0},
      {"file transfers", files::FilesInfo, files::FileTransfers, "?\r \rTEXTS\r?\rX\r?\r\\\r"},
      {"file transfers, expert", files::FilesInfo, files::FileTransfers, "?\rTEXTS\r", 1},
      {"information and news", files::NewsInfo, files::InformationAndNews, "?\r \rTEXTS\rX\r?\r"},
      {"scripture search", scripture::SeekerInfo, scripture::RunSeeker, "R?\rJOHN 1:1\r\rS?\r"},
      {"text search", textsearch::WsearchInfo, textsearch::RunWsearch, "?\rlamp\rX\rlamp\r"},
      {"awareness quiz", quizzes::AwareInfo, quizzes::Aware, "Y9\r1\r2\r3\r4\r5\r1\r2\r3\r4\r5\r"},
      {"scripture quiz", quizzes::QuizzerInfo, quizzes::Quizzer, "?\r1\rA\rB\rC\r"},
      {"conversation", conversation::EchoInfo, conversation::Echo, "Y\rhello there\rI am sad\rbye\r"},
      {"board-list survey", boardlist::SurveyInfo, boardlist::BoardListSurvey,
       "Y\rTHE LAMP\rJOHN SMITH\r217-555-1234\rY\r1:100/2\rY\rN\r"},
      {"goodbye", goodbye::LogoutInfo, goodbye::Logout, "N"},
  };
  for (const Walk& w : walks) {
    for (int width : {40, 80, 132}) {
      SCOPED_TRACE(std::string(w.module) + " at " + std::to_string(width));
      const std::string plain = Comparable(Transcript(w, width, false));
      const std::string coloured = Transcript(w, width, true);
      EXPECT_THAT(testing_support::ScreenFaults(coloured, size_t(width), Answers(w.keys)), testing::IsEmpty());
      EXPECT_EQ(FirstDifference(Comparable(testing_support::Plain(coloured)), plain), "");
      if (getenv("SCREENS_SHOW")) std::cout << "=== " << w.module << " " << width << "\n" << coloured << "\n";
    }
  }
}

}  // namespace
