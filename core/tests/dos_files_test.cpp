/*
 * Checks a DOS view laid over a host directory: name lookup without regard to case, wildcard
 * search, fixed-length record files and CR LF text files. Tests that touch files usually fill a
 * TempDir, put a DosFiles over it as drive C, and compare what the DOS side reports with the bytes
 * dir.Read finds on the host. RecordFile, TextReader and TextWriter take that DosFiles and open
 * their files through it by DOS name. Failures arrive as core::BoardError, and ErrorOf turns them
 * into numbers to compare.
 */
#include "core/platform/dos_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "core/base/board_error.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/must_run.h"

namespace platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::TempDir;

// Gives 0 when f throws nothing, so an error that fails to appear shows up as a mismatch.
// Exceptions of other types are not caught here and fail the test themselves.
int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const core::BoardError& e) {
    return e.code();
  }
  return 0;
}

TEST(DosNames, MapToHostPathsWithoutRegardToCase) {
  TempDir dir;
  dir.Write("Msgs/General.msg", "x");
  std::filesystem::create_directories(dir.path() / "other");
  DosFiles files(dir.path());
  files.MapDrive('d', dir.path() / "other");

  // A part that exists on the host keeps its host spelling whatever case was asked for; a part
  // that does not is upper-cased. So \Msgs\new.txt becomes Msgs/NEW.TXT, and below a missing
  // directory the whole rest is upper-cased. A name without a drive letter is looked up on C.
  EXPECT_EQ(files.HostPath("MSGS\\GENERAL.MSG"), dir.path() / "Msgs/General.msg");
  EXPECT_EQ(files.HostPath("c:\\msgs\\general.msg"), dir.path() / "Msgs/General.msg");
  EXPECT_EQ(files.HostPath("\\Msgs\\new.txt"), dir.path() / "Msgs/NEW.TXT");
  EXPECT_EQ(files.HostPath("nodir\\file.txt"), dir.path() / "NODIR/FILE.TXT");
  EXPECT_EQ(files.HostPath("D:\\A.B"), dir.path() / "other/A.B");
  // ".." never climbs out of the drive.
  EXPECT_EQ(files.HostPath("..\\..\\etc\\passwd"), dir.path() / "ETC/PASSWD");
  EXPECT_EQ(files.HostPath("D:\\..\\X"), dir.path() / "other/X");
}

TEST(DosNames, ValidityAndPatterns) {
  // The limits are eight characters, then optionally one dot and one to three more: 12345678.123
  // just fits.
  for (const char* good : {"A", "USER.DAT", "-ERRORS-.ERR", "12345678.123", "BULLET-0.INF", "a.b"})
    EXPECT_TRUE(IsDosName(good)) << good;
  // Nine characters, a four-character extension, a second dot, a dot with nothing before or after
  // it, and blanks or tabs are all refused.
  for (const char* bad : {"", ".hidden", "123456789", "A.1234", "A.B.C", "a b", "A.", "tab\t"})
    EXPECT_FALSE(IsDosName(bad)) << bad;

  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "ABC.TXT", true},   {"*.*", "README", true},   {"*", "README", true},
      {"*", "ABC.TXT", false},    {"ABC*", "ABCDEF", true},  {"ABC*", "ABC.TXT", false},
      {"ABC*.*", "ABC.TXT", true}, {"A?C.T*", "ABC.TXT", true}, {"A?C.T*", "AC.TXT", false},
      {"A?C.T*", "AXC.DOC", false}, {"abc.txt", "ABC.TXT", true}, {"A*Z.TXT", "ABQ.TXT", true},
      {"???", "AB", true},        {"???", "ABCD", false},    {"*.", "README", true},
      {"*.", "A.B", false},       {"KJV?.RND", "KJV1.RND", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchDosPattern(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(DosFiles, MatchFilesAsFindFirstDoes) {
  TempDir dir;
  // The long name and the dot file are not valid DOS names, so no search below may list them.
  for (const char* n : {"files/ABC.TXT", "files/abd.txt", "files/README", "files/A1C.TMP",
                        "files/long-name-file.text", "files/.dotfile", "files/X.Y"})
    dir.Write(n, "x");
  std::filesystem::create_directories(dir.path() / "files/SUBDIR");
  DosFiles files(dir.path());

  // Results come upper-cased and sorted, not in the order of the host directory. SUBDIR is missing
  // because the default mask leaves directories out.
  EXPECT_THAT(files.MatchFiles("FILES\\*.*"),
              ElementsAre("A1C.TMP", "ABC.TXT", "ABD.TXT", "README", "X.Y"));
  EXPECT_THAT(files.MatchFiles("files\\AB*.*"), ElementsAre("ABC.TXT", "ABD.TXT"));
  EXPECT_THAT(files.MatchFiles("files\\A?C.T*"), ElementsAre("A1C.TMP", "ABC.TXT"));
  EXPECT_THAT(files.MatchFiles("files\\*"), ElementsAre("README"));
  EXPECT_THAT(files.MatchFiles("files\\SUBDIR"), IsEmpty());
  EXPECT_THAT(files.MatchFiles("files\\SUBDIR", kAttrDirectory), ElementsAre("SUBDIR"));
  EXPECT_THAT(files.MatchFiles("nowhere\\*.*"), IsEmpty());
  // The last argument caps the count after sorting, so these are the first two names of the full
  // list.
  EXPECT_THAT(files.MatchFiles("files\\*.*", kFileSearchMask, 2), ElementsAre("A1C.TMP", "ABC.TXT"));
}

TEST(DosFiles, HiddenAndSystemFilesShowOnlyWhenAsked) {
  TempDir dir;
  const auto hidden = dir.Write("HIDDEN.SYS", "x");
  dir.Write("PLAIN.TXT", "x");
  // The attribute is stored as text, four characters without a closing zero byte. 0x06 is hidden
  // (2) plus system (4).
  if (::setxattr(hidden.c_str(), "user.DOSATTRIB", "0x06", 4, 0) != 0)
    SKIP_UNLESS_CI("this file system keeps no user extended attributes");
  DosFiles files(dir.path());
  EXPECT_THAT(files.MatchFiles("*.*"), ElementsAre("HIDDEN.SYS", "PLAIN.TXT"));
  EXPECT_THAT(files.MatchFiles("*.*", 0), ElementsAre("PLAIN.TXT"));
  // The mask must cover both bits of the file: asking for hidden alone still leaves the system bit
  // uncovered, so the file stays out.
  EXPECT_THAT(files.MatchFiles("*.*", kAttrHidden), ElementsAre("PLAIN.TXT"));
}

TEST(RecordFiles, NumberedFromOneReadPastEndAsZerosAndExtend) {
  TempDir dir;
  DosFiles files(dir.path());
  RecordFile f(files, "TEST.DAT", 4);
  EXPECT_EQ(f.RecordCount(), 0);
  EXPECT_EQ(f.Get(1), std::string(4, '\0'));
  // Record 3 starts at byte 8 of an empty file, so records 1 and 2 come into being as zero bytes
  // and the count is 12 / 4 = 3.
  f.Put(3, "CCCCxx");  // cut to the record length
  EXPECT_EQ(f.RecordCount(), 3);
  EXPECT_EQ(f.Get(1), std::string(4, '\0'));
  EXPECT_EQ(f.Get(3), "CCCC");
  f.Put(1, "A");  // padded with zero bytes
  EXPECT_EQ(f.Get(1), std::string("A\0\0\0", 4));
  // Unlike Get, GetRecords does not pad: five records would be 20 bytes, but it returns the 12
  // that exist.
  EXPECT_EQ(f.GetRecords(1, 5).size(), 12u);
  EXPECT_EQ(ErrorOf([&] { f.Get(0); }), core::kBadRecordNumber);
  EXPECT_EQ(dir.Read("TEST.DAT").size(), 12u) << "new files get upper-case names";
}

TEST(RecordFiles, TornLastRecordIsNotCountedAndIsOverwrittenWhole) {
  TempDir dir;
  dir.Write("T.DAT", "AAAABBBBCC");
  DosFiles files(dir.path());
  RecordFile f(files, "t.dat", 4);
  // Ten bytes hold two whole records of 4; the two left over do not count, though Get(3) still
  // shows them, padded with zeros.
  EXPECT_EQ(f.RecordCount(), 2);
  EXPECT_EQ(f.Get(3), std::string("CC\0\0", 4));
  // The usual way to append. Count + 1 is 3, which lands on byte 8 where the torn piece starts, so
  // the file ends at 12 bytes and the records stay aligned.
  f.Put(f.RecordCount() + 1, "DDDD");
  EXPECT_EQ(dir.Read("T.DAT"), "AAAABBBBDDDD");
}

// A disk that fills up in the middle of a record: error 61, and the file is as it
// was, whether the record was new (the file keeps its length) or an old one.
TEST(RecordFiles, AWriteCutShortIsUndone) {
  // Record 3 covers bytes 8 to 11, and a limit of 10 lets half of it through. Record 5 starts at
  // byte 16, beyond the limit of 14, with a gap before it. Record 2 covers bytes 4 to 7, so with a
  // limit of 6 two old bytes may already be overwritten and must be put back.
  struct Case {
    const char* name;
    long record;
    rlim_t room;  // bytes the file may have
  } cases[] = {
      {"a new record, half of it fits", 3, 10},
      {"a new record past a gap", 5, 14},
      {"an old record rewritten across the limit", 2, 6},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("T.DAT", "AAAABBBB");
    DosFiles files(dir.path());
    RecordFile f(files, "T.DAT", 4);
    int code = 0;
    {
      // The limit lasts for this block alone; the Put(3) further down needs 12 bytes, more than
      // two of the cases allow.
      testing_support::FileSizeLimit full(c.room);
      code = ErrorOf([&] { f.Put(c.record, "XXXX"); });
    }
    EXPECT_EQ(code, core::kDiskFull) << c.name;
    EXPECT_EQ(dir.Read("T.DAT"), "AAAABBBB") << c.name;
    f.Put(3, "CCCC");
    EXPECT_EQ(dir.Read("T.DAT"), "AAAABBBBCCCC") << c.name << ": the file goes on working";
  }
}

TEST(RecordFiles, MissingDirectoryIsPathNotFound) {
  TempDir dir;
  DosFiles files(dir.path());
  EXPECT_EQ(ErrorOf([&] { RecordFile f(files, "NODIR\\X.DAT", 4); }), core::kPathNotFound);
}

TEST(TextFiles, LinesEndInCrLfAndTheLastNeedsNone) {
  // CR LF is one line end, not two, and a lone LF or a lone CR ends a line as well. An empty line
  // is returned as an empty string, not skipped.
  TextReader r = TextReader::FromText("one\r\ntwo\r\n\r\nthree\nfour\rfive");
  std::vector<std::string> lines;
  while (!r.Eof()) lines.push_back(r.LineInput());
  EXPECT_THAT(lines, ElementsAre("one", "two", "", "three", "four", "five"));
  EXPECT_EQ(ErrorOf([&] { r.LineInput(); }), core::kInputPastEnd);

  TextReader z = TextReader::FromText("a\r\n\x1a" "garbage\r\n");
  EXPECT_EQ(z.LineInput(), "a");
  EXPECT_TRUE(z.Eof()) << "Ctrl-Z ends a DOS text file";
}

TEST(TextFiles, ItemsAsInputReadsThem) {
  // Plain items lose the blanks around them; quoted ones keep their commas, and blanks between the
  // closing quote and the comma are dropped. A quote left open ends with its line.
  TextReader r = TextReader::FromText(
      "  plain , \"quoted, with comma\" ,last  \r\n"
      "\r\n"
      "   \r\n"
      "\"unterminated\r\n"
      "12, -3.5 ,7\r\n"
      "x,\"\" , 42abc");
  EXPECT_EQ(r.InputItem(), "plain");
  EXPECT_EQ(r.InputItem(), "quoted, with comma");
  EXPECT_EQ(r.InputItem(), "last");
  EXPECT_EQ(r.InputItem(), "unterminated") << "blank lines are skipped";
  EXPECT_DOUBLE_EQ(r.InputNumber(), 12);
  EXPECT_DOUBLE_EQ(r.InputNumber(), -3.5);
  EXPECT_DOUBLE_EQ(r.InputNumber(), 7);
  EXPECT_EQ(r.InputItem(), "x");
  // An empty pair of quotes is an item of its own, unlike a blank line.
  EXPECT_EQ(r.InputItem(), "");
  // The number stops at the first letter, but the whole item is used up, which is why the reader
  // is at its end afterwards.
  EXPECT_DOUBLE_EQ(r.InputNumber(), 42);
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(ErrorOf([&] { r.InputItem(); }), core::kInputPastEnd);
}

TEST(TextFiles, SplitItemsOfOneLine) {
  EXPECT_THAT(SplitItems("\"Name\",6,15,\" \""), ElementsAre("Name", "6", "15", " "));
  EXPECT_THAT(SplitItems("a, b ,"), ElementsAre("a", "b", ""));
  // Text between a closing quote and the next comma is dropped. A trailing comma, as in the case
  // above, does yield a last empty item.
  EXPECT_THAT(SplitItems("\"x, y\" junk ,z"), ElementsAre("x, y", "z"));
  EXPECT_THAT(SplitItems("   "), IsEmpty());
}

TEST(TextFiles, WriteAppendDeleteRename) {
  TempDir dir;
  DosFiles files(dir.path());
  {
    TextWriter w(files, "log.txt", TextWriter::kOutput);
    w.PrintLine("first");
    w.WriteItems({"a", "b,c"});
    w.Close();
  }
  AppendLine(files, "LOG.TXT", "second");
  EXPECT_EQ(dir.Read("LOG.TXT"), "first\r\n\"a\",\"b,c\"\r\nsecond\r\n");
  // Whole lines come back here, with the quotes WriteItems put round its items still in place.
  EXPECT_THAT(ReadTextLines(files, "log.txt"), ElementsAre("first", "\"a\",\"b,c\"", "second"));

  files.Rename("log.txt", "old.txt");
  EXPECT_TRUE(files.Exists("OLD.TXT"));
  EXPECT_FALSE(files.Exists("LOG.TXT"));
  EXPECT_EQ(ErrorOf([&] { files.Rename("missing.txt", "x.txt"); }), core::kFileNotFound);
  // A rename must not replace an existing file, as a plain POSIX rename would. OLD.TXT has to
  // survive the refusal, since the Delete below expects it.
  dir.Write("X.TXT", "");
  EXPECT_EQ(ErrorOf([&] { files.Rename("old.txt", "x.txt"); }), core::kFileAlreadyExists);
  files.Delete("old.txt");
  EXPECT_EQ(ErrorOf([&] { files.Delete("old.txt"); }), core::kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { TextReader r(files, "old.txt"); }), core::kFileNotFound);
  EXPECT_GT(files.FreeSpace("C:"), 0u);
}

TEST(TextFiles, FullDiskIsErrorSixtyOne) {
  if (!std::filesystem::exists("/dev/full")) SKIP_UNLESS_CI("no /dev/full");
  DosFiles files("/");
  // /dev/full refuses writes with "no space left". Mapping D to /dev lets the DOS name FULL find
  // it without regard to case.
  files.MapDrive('D', "/dev");
  TextWriter w(files, "D:\\FULL", TextWriter::kAppend);
  // The error must come from PrintLine itself, so a line may not wait in a buffer until Close.
  EXPECT_EQ(ErrorOf([&] { w.PrintLine("x"); }), core::kDiskFull);
}

}  // namespace
}  // namespace platform
