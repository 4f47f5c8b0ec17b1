#include "files/news/news.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <vector>

#include "tests/support/dialogue.h"
#include "core/session_board.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kInfoDef =
    "*\r\nINFO\r\n"
    "NEWS,D,0,This week's news\r\n"
    "WELCOME,I,0,Read this first\r\n"
    "*\r\nNEWS\r\n"
    "PICNIC,I,0,The church picnic\r\n"
    "*\r\n";

// A caller in WNEWS with an information tree in INFO and the work directory WORK.
struct News : testing_support::Dialogue {
  News() {
    m.info = NewsInfo();
    core::InfoDirectory(state) = "INFO\\";
    core::WorkDirectory(state) = "WORK\\";
    state.fileXferGrant() = 2;
    dir.Write("INFO.DEF", kInfoDef);
    dir.Write("INFO/WELCOME.TXT", "Welcome to the board.\r\nSecond line.\r\n");
    dir.Write("INFO/1/PICNIC.TXT", "Bring a dish.\r\n");
    dir.Write("INFO/2/HYMNS.TXT", "Amazing grace\r\n");
    dir.Write("INFO/2/HYMNS.DOC", "two of them\r\n");
    dir.Write("WORK/KEEP", "");
  }
  std::string Said() const { return line.transcript(); }
  // Answers typed one after the other, each once the board waits for it (keys typed
  // while a menu is listed would be taken as the listing's abort key).
  void Answer(std::initializer_list<std::string> answers) {
    for (const std::string& a : answers) line.TypeAfter(next += 10, a);
  }
  double next = 0;
  // What lies below the work directory besides the file it always holds.
  std::vector<std::string> InWork() const {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir.path() / "WORK"))
      if (e.path().filename() != "KEEP") found.push_back(fs::relative(e.path(), dir.path()).string());
    return found;
  }
  // Makes the zip `name` in INFO from (member, content, is a link) rows.
  void Zip(const std::string& name, const std::vector<std::tuple<std::string, std::string, bool>>& members) {
    std::string script = "import zipfile\nz = zipfile.ZipFile('" + name + "', 'w')\n";
    for (const auto& [member, content, link] : members) {
      script += "i = zipfile.ZipInfo('" + member + "')\n";
      if (link) script += "i.create_system = 3\ni.external_attr = 0o120777 << 16\n";
      script += "z.writestr(i, '" + content + "')\n";
    }
    dir.Write("INFO/make.py", script + "z.close()\n");
    Make("INFO", "python3 make.py");
    fs::remove(dir.path() / "INFO/make.py");
  }
  // Runs `command` in `folder` (a fixture maker: zip, arc, python3).
  void Make(const std::string& folder, const std::string& command) {
    const std::string full = "cd '" + (dir.path() / folder).string() + "' && " + command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(full.c_str()), 0) << command;
  }
};

TEST(WNews, TextsAreFoundInTheDirectoryAndItsSubDirectoriesByGrant) {
  struct Case {
    const char* typed;
    int grant;
    const char* shown;  // "" when missing
  } cases[] = {
      {"WELCOME\r", 2, "Welcome to the board."},      // an I entry of the root
      {"welcome.doc\r", 0, "Welcome to the board."},  // an extension is dropped
      {"NEWS\\PICNIC\r", 1, "Bring a dish."},         // an I entry found in sub-directory 1
      {"NEWS\\PICNIC\r", 0, ""},                      // grant 0: the sub-directories are not searched
  };
  for (const Case& c : cases) {
    News t;
    t.state.fileXferGrant() = c.grant;
    // After a text the [more] pause takes a key before the menu.
    if (*c.shown) t.Answer({c.typed, " ", "\r"});
    else t.Answer({c.typed, "\r"});
    EXPECT_EQ(t.Run(InformationAndNews).file, "WMENU.OVL") << c.typed;
    if (*c.shown) {
      EXPECT_THAT(t.Said(), HasSubstr(c.shown)) << c.typed;
      EXPECT_THAT(t.Said(), HasSubstr("(file can be downloaded)")) << c.typed;
      EXPECT_TRUE(t.ErrorLog().empty()) << c.typed;
    } else {
      EXPECT_THAT(t.Said(), HasSubstr("Please inform the SYSOP that file PICNIC is missing.")) << c.typed;
      ASSERT_EQ(t.ErrorLog().size(), 1u) << c.typed;
      EXPECT_THAT(t.ErrorLog()[0], HasSubstr("Information & News file PICNIC missing for JOHN DOE at "));
    }
  }
}

TEST(WNews, SeveralMatchesAskForMoreAndPathsNeverReachTheFiles) {
  News t;
  t.dir.Write("SECRET.TXT", "board file\r\n");
  t.Answer({"HYMNS.X\r", "..\\SECRET.TXT\r", "AB\\..\\..\\SECRET.TXT\r", "C:SECRET.TXT\r", "\r"});
  t.Run(InformationAndNews);
  EXPECT_THAT(t.Said(), HasSubstr("These files matched...HYMNS.DOC, HYMNS.TXT,"));
  EXPECT_THAT(t.Said(), HasSubstr("...Please be more specific!"));
  EXPECT_THAT(t.Said(), Not(HasSubstr("board file")));
}

TEST(WNews, CtrlSHoldsTheTextAndAAbortsIt) {
  News t;
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + "\r\n";
  t.dir.Write("INFO/LONG.TXT", text);
  t.line.TypeAfter(10, "LONG.TXT\r\x13");  // Ctrl-S as the text starts
  t.line.TypeAfter(50, "xA");               // held until a key; then A
  t.line.TypeAfter(100, "\r");
  t.Run(InformationAndNews);
  EXPECT_THAT(t.Said(), HasSubstr("** Abort **"));
  EXPECT_THAT(t.Said(), Not(HasSubstr("line 10")));
  EXPECT_THAT(t.Said(), Not(HasSubstr("(file can be downloaded)")));
  EXPECT_GE(t.clock.Timer(), 12 * 3600 + 50) << "the text waited for a key after Ctrl-S";
}

TEST(WNews, ACallerWhoIsNotExpertMeetsMoreAfterAText) {
  News t;
  t.Answer({"WELCOME\r", " ", "\r"});
  t.Run(InformationAndNews);
  const std::string said = t.Said();
  const size_t end = said.find("(file can be downloaded)");
  ASSERT_NE(end, std::string::npos);
  EXPECT_THAT(said.substr(end), HasSubstr("[more]"));
}

TEST(WNews, ArchivesAreUnpackedIntoTheWorkDirectoryAndTheCopyGoesAtTheNextMenu) {
  struct Case {
    const char* archive;
    const char* maker;
  } cases[] = {
      {"INFO/2/PSALMS.ZIP", "zip -q PSALMS.ZIP PSALMS.TXT"},
      {"INFO/PSALMS.ARC", "arc a PSALMS.ARC PSALMS.TXT"},
  };
  for (const Case& c : cases) {
    News t;
    const fs::path archive = fs::path(c.archive);
    t.dir.Write((archive.parent_path() / "PSALMS.TXT").string(), "The Lord is my shepherd\r\n");
    t.Make(archive.parent_path().string(), c.maker);
    fs::remove(t.dir.path() / archive.parent_path() / "PSALMS.TXT");
    t.Answer({"PSALMS.TXT\r", " ", "\r"});
    bool seenCopy = false;
    t.Run([&](core::Module& m) {
      try {
        InformationAndNews(m);
      } catch (...) {
        seenCopy = !t.InWork().empty();
        throw;
      }
    });
    EXPECT_THAT(t.Said(), HasSubstr("Decompressing file")) << c.archive;
    EXPECT_THAT(t.Said(), HasSubstr("The Lord is my shepherd")) << c.archive;
    EXPECT_FALSE(seenCopy) << "the unpacked copy is deleted when the menu is shown again";
  }
}

TEST(WNews, AHostileArchiveWritesNothingOutsideTheWorkDirectory) {
  News t;
  const std::string outside = (t.dir.path().parent_path() / "ESCAPED-NEWS.TXT").string();
  t.Make("INFO",
         "python3 -c \"import zipfile; z = zipfile.ZipFile('EVIL.ZIP', 'w'); "
         "z.writestr('../../EVIL.TXT', 'up and out'); z.writestr('" + outside + "', 'absolute'); "
         "z.writestr('../OTHER.TXT', 'other'); z.close()\"");
  t.Answer({"EVIL.TXT\r", " ", "\r"});
  t.Run(InformationAndNews);
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(t.dir.path().parent_path() / "EVIL.TXT"));
  EXPECT_FALSE(fs::exists(t.dir.path() / "EVIL.TXT"));
  EXPECT_FALSE(fs::exists(t.dir.path() / "OTHER.TXT"));
  EXPECT_FALSE(fs::exists(t.dir.path() / "WORK/OTHER.TXT")) << "only the member asked for is unpacked";
  EXPECT_THAT(t.Said(), HasSubstr("up and out")) << "the member is shown from the work directory";
}

// An archive's links, a wildcard that would unpack every member it matches, and a
// name an unpacker would take for an option: the caller sees none of what lies
// behind them, and nothing stays in the work directory.
TEST(WNews, LinksWildcardsAndOptionsInAnArchiveNeverReachTheCaller) {
  struct Case {
    std::vector<std::tuple<std::string, std::string, bool>> members;
    std::string typed;
    std::string shown = "";  // "" when the text is missing
  };
  const std::vector<Case> cases = {
      {{{"EVIL1.TXT", "../../USER.DAT", true}}, "EVIL1.TXT"},
      {{{"EVIL2.TXT", "/etc/passwd", true}}, "EVIL2.TXT"},
      {{{"EVIL3.TXT", "../../USER.DAT", true}, {"sub/EVIL3.TXT", "a second member of that name", false}},
       "EVIL3.TXT", "a second member of that name"},
      {{{"H1.TXT", "one", false}, {"H2.TXT", "two", false}}, "H*.TXT"},
      {{{"-X.TXT", "an option", false}}, "-X.TXT"},
  };
  for (const Case& c : cases) {
    News t;
    t.dir.Write("USER.DAT", "JOHN DOE secret-password");
    fs::remove(t.dir.path() / "INFO/2/HYMNS.TXT");
    fs::remove(t.dir.path() / "INFO/2/HYMNS.DOC");
    t.Zip(c.typed.front() == 'H' ? "HALL.ZIP" : c.typed.substr(0, c.typed.find('.')) + ".ZIP", c.members);
    t.Answer({c.typed + "\r", " ", "\r"});
    t.Run(InformationAndNews);
    EXPECT_THAT(t.Said(), Not(HasSubstr("secret-password"))) << c.typed;
    EXPECT_THAT(t.Said(), Not(HasSubstr("root:"))) << c.typed;
    EXPECT_THAT(t.Said(), HasSubstr(c.shown.empty() ? " is missing." : c.shown)) << c.typed;
    EXPECT_EQ(t.dir.Read("USER.DAT"), "JOHN DOE secret-password") << "nothing is written through a link";
    EXPECT_THAT(t.InWork(), testing::IsEmpty()) << c.typed;
  }
}

// A caller who drops at the [more] of an unpacked text leaves no copy behind.
TEST(WNews, ADropDuringAnUnpackedTextLeavesNoCopy) {
  News t;
  std::string long_text;
  for (int i = 1; i <= 60; ++i) long_text += "verse " + std::to_string(i) + "\\r\\n";
  t.Zip("HYMNAL.ZIP", {{"HYMNAL.TXT", long_text, false}});
  t.Answer({"HYMNAL.TXT\r"});
  t.line.HangUpWhenKeysRunOut();
  EXPECT_EQ(t.Run(InformationAndNews).file, "WBYE.OVL");
  EXPECT_THAT(t.Said(), HasSubstr("verse 1\n"));
  EXPECT_THAT(t.Said(), Not(HasSubstr("verse 60")));
  EXPECT_THAT(t.InWork(), testing::IsEmpty());
}

// After the missing-text notice and after "...Please be more specific!" the caller is
// back at the prompt: the menu is not drawn again over the notice.
TEST(WNews, AMissingTextOrSeveralMatchesGoBackToThePrompt) {
  News t;
  t.Answer({"NOSUCH.TXT\r", "HYMNS.X\r", "\r"});
  t.Run(InformationAndNews);
  const std::string said = t.Said();
  size_t banners = 0;
  for (size_t at = said.find("< WICK Information & News >"); at != std::string::npos;
       at = said.find("< WICK Information & News >", at + 1))
    ++banners;
  EXPECT_EQ(banners, 1u);
  EXPECT_THAT(said, HasSubstr("is missing."));
  EXPECT_THAT(said, HasSubstr("...Please be more specific!"));
}

TEST(WNews, AnArchiveWithoutItsTextOrWithoutAnUnpackerIsMissing) {
  News t;
  t.dir.Write("INFO/OTHER.TXT", "x\r\n");
  t.Make("INFO", "zip -q NOTHERE.ZIP OTHER.TXT");
  t.dir.Write("INFO/FROZEN.ICE", "not really an archive");
  t.Answer({"NOTHERE.TXT\r", "FROZEN.TXT\r", "\r"});
  t.Run(InformationAndNews);
  EXPECT_THAT(t.Said(), HasSubstr("file NOTHERE is missing."));
  EXPECT_THAT(t.Said(), HasSubstr("file FROZEN is missing."));
  EXPECT_EQ(t.ErrorLog().size(), 2u);
}

TEST(WNews, TheShortHelpKeepsTheDownloadLine) {
  News t;
  t.Answer({"DIR\r", "x", "\r"});
  t.Run(InformationAndNews);
  EXPECT_THAT(t.Said(), HasSubstr("(DIR) = Directory of Files, (TXT) = an actual Text File\n\r\n\r"
                                  "\\ (backlash)=Goto to Root Directory,  . (period)=backup one directory\n\r"
                                  "ALL files presented here can be Downloaded from the File Transfers Menu\n\r\n\r\n\r"
                                  "Wild cards such as * are acceptable."));
}

TEST(WNews, LettersLeadToTheOtherModules) {
  News t;
  t.Answer({"F\r"});
  EXPECT_EQ(t.Run(InformationAndNews).file, "WFILES.OVL");
  News u;
  core::CommandLevel(u.state, core::kFilesCommand) = 5;  // F needs level 5
  u.Answer({"F\r", "G\r"});
  EXPECT_EQ(u.Run(InformationAndNews).file, "WBYE.OVL");
  EXPECT_THAT(u.Said(), HasSubstr("Please choose again"));
}

}  // namespace
}  // namespace files
