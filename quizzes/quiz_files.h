// The quiz's files: the category question files CAT1.DAT .. CAT6.DAT (214-byte
// question records, read only) and the score file QUIZZER.SCR (one 60-byte record
// per player, numbered by the player's user record number).
#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DosFiles;
}

namespace quizzes {

inline constexpr size_t kQuestionRecordLength = 214;
inline constexpr size_t kScoreRecordLength = 60;
inline constexpr std::string_view kScoreFile = "QUIZZER.SCR";
inline constexpr int kCategoryCount = 6;

// One question of a category file.
class QuizQuestionRecord {
 public:
  QuizQuestionRecord() : bytes_(kQuestionRecordLength, ' ') {}
  explicit QuizQuestionRecord(std::string_view bytes);

  std::string question() const { return Field(0, 80); }
  std::string answer(int i) const { return Field(80 + 30 * size_t(i), 30); }  // i = 0..3 for a..d
  std::string letter() const { return Field(200, 1); }
  std::string reference() const { return Field(201, 13); }

  void SetQuestion(std::string_view text) { Set(0, 80, text); }
  void SetAnswer(int i, std::string_view text) { Set(80 + 30 * size_t(i), 30, text); }
  void SetLetter(std::string_view letter) { Set(200, 1, letter); }
  void SetReference(std::string_view text) { Set(201, 13, text); }

  // A question to ask: its text holds a blank among other characters (an empty
  // slot, blank or zero bytes, is no question).
  bool IsValid() const;
  const std::string& bytes() const { return bytes_; }

 private:
  std::string Field(size_t offset, size_t length) const { return bytes_.substr(offset, length); }
  void Set(size_t offset, size_t length, std::string_view text);
  std::string bytes_;
};

// "CAT" + the category number + ".DAT".
std::string CategoryFileName(int category);
// Record `n` of the category's file; nullopt when the file is missing.
std::optional<QuizQuestionRecord> ReadQuestion(const platform::DosFiles& files, int category, long n,
                                               std::source_location where = std::source_location::current());

// One player's cumulative results.
class QuizScoreRecord {
 public:
  QuizScoreRecord() : bytes_(kScoreRecordLength, ' ') {}
  explicit QuizScoreRecord(std::string_view bytes);

  std::string userNumberField() const { return Field(0, 4); }
  std::string firstName() const { return Field(4, 13); }
  std::string lastName() const { return Field(17, 15); }
  std::string correctField() const { return Field(32, 5); }
  std::string totalField() const { return Field(37, 5); }
  std::string handicapField() const { return Field(42, 3); }
  std::string percentField() const { return Field(45, 3); }
  std::string playsField() const { return Field(48, 4); }
  std::string date() const { return Field(52, 8); }

  long userNumber() const;  // below 1: an unused record
  long correct() const;
  long total() const;
  long handicap() const;
  long plays() const;

  void SetUserNumber(long n);
  void SetNames(std::string_view first, std::string_view last);
  void SetCorrect(long n);
  void SetTotal(long n);
  void SetHandicap(long n);
  void SetPercent(long n);  // 100 and more stored as "99+"
  void SetPlays(long n);
  void SetDate(std::string_view mmddyy);

  const std::string& bytes() const { return bytes_; }

 private:
  std::string Field(size_t offset, size_t length) const { return bytes_.substr(offset, length); }
  void Set(size_t offset, size_t length, std::string_view text);
  void SetNumber(size_t offset, size_t length, long n);
  std::string bytes_;
};

// QUIZZER.SCR. A missing file reads as empty and is created by the first write.
class ScoreFile {
 public:
  explicit ScoreFile(const platform::DosFiles& files) : files_(files) {}
  // Record `n`; an unused record when it lies past the last whole record.
  // Each call takes its caller's place: a failure names the module's own line.
  using Where = std::source_location;
  QuizScoreRecord Read(long n, Where where = Where::current()) const;
  // Whole records 1 .. `limit` (fewer when the file is shorter).
  std::vector<QuizScoreRecord> ReadUpTo(long limit, Where where = Where::current()) const;
  // Writes record `n` in place. A torn record at the end of the file (a write cut
  // short) is cut away first, so it never reads as a record.
  void Write(long n, const QuizScoreRecord& record, Where where = Where::current());

 private:
  const platform::DosFiles& files_;
};

}  // namespace quizzes
