// The quiz's files: the category question files CAT1.DAT .. CAT6.DAT (214-byte
// question records, read only) and the score file QUIZZER.SCR (one 60-byte record
// per player, numbered by the player's user record number).
#pragma once

#include <array>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/fixed_field.h"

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

  // The record's fields; each stands once, here.
  static constexpr core::FixedField kQuestion{0, 80, "question"};
  static constexpr core::FixedField kAnswerA{80, 30, "answerA"};
  static constexpr core::FixedField kAnswerB{110, 30, "answerB"};
  static constexpr core::FixedField kAnswerC{140, 30, "answerC"};
  static constexpr core::FixedField kAnswerD{170, 30, "answerD"};
  static constexpr core::FixedField kLetter{200, 1, "letter"};
  static constexpr core::FixedField kReference{201, 13, "reference"};
  static constexpr std::array<core::FixedField, 7> kFields{
      kQuestion, kAnswerA, kAnswerB, kAnswerC, kAnswerD, kLetter, kReference,
  };
  static constexpr std::array<core::FixedField, 4> kAnswers{kAnswerA, kAnswerB, kAnswerC, kAnswerD};

  std::string question() const { return Text(kQuestion); }
  std::string answer(int i) const { return Text(kAnswers.at(size_t(i))); }  // i = 0..3 for a..d
  std::string letter() const { return Text(kLetter); }
  std::string reference() const { return Text(kReference); }

  void SetQuestion(std::string_view text) { Set(kQuestion, text); }
  void SetAnswer(int i, std::string_view text) { Set(kAnswers.at(size_t(i)), text); }
  void SetLetter(std::string_view letter) { Set(kLetter, letter); }
  void SetReference(std::string_view text) { Set(kReference, text); }

  // A question to ask: its text holds a blank among other characters (an empty
  // slot, blank or zero bytes, is no question).
  bool IsValid() const;
  const std::string& bytes() const { return bytes_; }

 private:
  std::string Text(core::FixedField f) const { return core::FieldText(bytes_, f); }
  void Set(core::FixedField f, std::string_view text) { core::SetFieldText(bytes_, f, text); }
  std::string bytes_;
};
static_assert(core::FieldsFill(QuizQuestionRecord::kFields, kQuestionRecordLength));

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

  // The record's fields; each stands once, here.
  static constexpr core::FixedField kUserNumber{0, 4, "userNumber"};
  static constexpr core::FixedField kFirstName{4, 13, "firstName"};
  static constexpr core::FixedField kLastName{17, 15, "lastName"};
  static constexpr core::FixedField kCorrect{32, 5, "correct"};
  static constexpr core::FixedField kTotal{37, 5, "total"};
  static constexpr core::FixedField kHandicap{42, 3, "handicap"};
  static constexpr core::FixedField kPercent{45, 3, "percent"};
  static constexpr core::FixedField kPlays{48, 4, "plays"};
  static constexpr core::FixedField kDate{52, 8, "date"};
  static constexpr std::array<core::FixedField, 9> kFields{
      kUserNumber, kFirstName, kLastName, kCorrect, kTotal, kHandicap, kPercent, kPlays, kDate,
  };

  std::string userNumberField() const { return Text(kUserNumber); }
  std::string firstName() const { return Text(kFirstName); }
  std::string lastName() const { return Text(kLastName); }
  std::string correctField() const { return Text(kCorrect); }
  std::string totalField() const { return Text(kTotal); }
  std::string handicapField() const { return Text(kHandicap); }
  std::string percentField() const { return Text(kPercent); }
  std::string playsField() const { return Text(kPlays); }
  std::string date() const { return Text(kDate); }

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
  std::string Text(core::FixedField f) const { return core::FieldText(bytes_, f); }
  void Set(core::FixedField f, std::string_view text) { core::SetFieldText(bytes_, f, text); }
  void SetNumber(core::FixedField f, long n);
  std::string bytes_;
};
static_assert(core::FieldsFill(QuizScoreRecord::kFields, kScoreRecordLength));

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
