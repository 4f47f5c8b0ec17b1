/*
 * Keeps the quiz's questions and players' scores as fixed-length records, with numbers held as
 * text in their fields. Both record types pass incoming bytes through Fitted, which cuts or
 * zero-fills them to the exact length. Questions are read from one file per category, while
 * ScoreFile reads and writes a single score file by record number, counted from 1. The reading
 * functions check that the file exists and open it read-only; only ScoreFile::Write opens it for
 * writing.
 */
#include "quizzes/quiz_files.h"

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"

namespace quizzes {
namespace {

std::string Fitted(std::string_view bytes, size_t length) {
  std::string b(bytes.substr(0, length));
  b.resize(length, '\0');
  return b;
}

// A number in a field of `width`: the signed form when it fits; otherwise the
// digits alone, so that a long-standing player's totals are not cut short.
std::string NumberText(long n, size_t width) {
  std::string text = core::Signed(n);
  // The signed form of 1234 is " 1234", five places, so a field of four gets "1234".
  if (text.size() > width) text = core::Bare(n);
  return text;
}

}  // namespace

QuizQuestionRecord::QuizQuestionRecord(std::string_view bytes) : bytes_(Fitted(bytes, kQuestionRecordLength)) {}

bool QuizQuestionRecord::IsValid() const {
  const std::string q = question();
  // The question needs a blank and also some character that is neither blank nor NUL. The explicit
  // length 2 keeps the NUL in the search set; without it the string would end before it.
  return q.find(' ') != std::string::npos && q.find_first_not_of(std::string(" \0", 2)) != std::string::npos;
}

// Bare gives the digits alone, so category 3 is "CAT3.DAT"; the signed form would put a blank into
// the name.
std::string CategoryFileName(int category) { return "CAT" + core::Bare(category) + ".DAT"; }

std::optional<QuizQuestionRecord> ReadQuestion(const platform::DosFiles& files, int category, long n,
                                               std::source_location where) {
  const std::string name = CategoryFileName(category);
  // A category without a file, or a directory of that name, gives nullopt before an open is tried.
  if (!files.Exists(name) || files.IsDirectory(name)) return std::nullopt;
  platform::RecordFile f(files, name, kQuestionRecordLength, platform::RecordFile::kReadOnly, 0644, where);
  return QuizQuestionRecord(f.Get(n, where));
}

QuizScoreRecord::QuizScoreRecord(std::string_view bytes) : bytes_(Fitted(bytes, kScoreRecordLength)) {}

long QuizScoreRecord::userNumber() const { return long(core::ValInt(userNumberField())); }
long QuizScoreRecord::correct() const { return long(core::ValInt(correctField())); }
long QuizScoreRecord::total() const { return long(core::ValInt(totalField())); }
long QuizScoreRecord::handicap() const { return long(core::ValInt(handicapField())); }
long QuizScoreRecord::plays() const { return long(core::ValInt(playsField())); }

void QuizScoreRecord::SetNumber(core::FixedField f, long n) { Set(f, NumberText(n, f.length)); }

void QuizScoreRecord::SetUserNumber(long n) { Set(kUserNumber, core::Bare(n)); }
void QuizScoreRecord::SetNames(std::string_view first, std::string_view last) {
  Set(kFirstName, first);
  Set(kLastName, last);
}
void QuizScoreRecord::SetCorrect(long n) { SetNumber(kCorrect, n); }
void QuizScoreRecord::SetTotal(long n) { SetNumber(kTotal, n); }
void QuizScoreRecord::SetHandicap(long n) { SetNumber(kHandicap, n); }
void QuizScoreRecord::SetPercent(long n) {
  // " 100" does not fit three places: a perfect record reads "99+".
  Set(kPercent, n >= 100 ? std::string("99+") : NumberText(n, kPercent.length));
}
void QuizScoreRecord::SetPlays(long n) { SetNumber(kPlays, n); }
void QuizScoreRecord::SetDate(std::string_view mmddyy) { Set(kDate, mmddyy); }

QuizScoreRecord ScoreFile::Read(long n, Where where) const {
  // A number below 1, a missing file and a number past the last record all give the same
  // zero-filled record, so the caller cannot tell these cases apart.
  if (n < 1 || !files_.Exists(kScoreFile)) return QuizScoreRecord(std::string(kScoreRecordLength, '\0'));
  platform::RecordFile f(files_, kScoreFile, kScoreRecordLength, platform::RecordFile::kReadOnly, 0644, where);
  if (n > f.RecordCount(where)) return QuizScoreRecord(std::string(kScoreRecordLength, '\0'));
  return QuizScoreRecord(f.Get(n, where));
}

std::vector<QuizScoreRecord> ScoreFile::ReadUpTo(long limit, Where where) const {
  std::vector<QuizScoreRecord> records;
  if (!files_.Exists(kScoreFile)) return records;
  platform::RecordFile f(files_, kScoreFile, kScoreRecordLength, platform::RecordFile::kReadOnly, 0644, where);
  // A limit above the record count is cut to the count. The records are then fetched in one read
  // and sliced: the third (i = 2) starts at 2 * kScoreRecordLength.
  const long count = std::min(limit, f.RecordCount(where));
  const std::string all = f.GetRecords(1, count, where);
  for (long i = 0; i < count; ++i)
    records.emplace_back(std::string_view(all).substr(size_t(i) * kScoreRecordLength, kScoreRecordLength));
  return records;
}

void ScoreFile::Write(long n, const QuizScoreRecord& record, Where where) {
  platform::RecordFile f(files_, kScoreFile, kScoreRecordLength, platform::RecordFile::kReadWrite, 0644, where);
  const long whole = f.RecordCount(where);
  // A length that is not a whole number of records is cut back to the whole ones before Put, so
  // that stray bytes of a partial record do not stay in the file.
  if (f.Length(where) != uint64_t(whole) * kScoreRecordLength) f.Truncate(whole, where);
  f.Put(n, record.bytes(), where);
  f.Flush(where);
}

}  // namespace quizzes
