// QUIZZER.SCR and the CAT question files as found on disk, and the sysop's
// question sources that the question builder reads.
#include <stdexcept>

#include "core/platform/dos_files.h"
#include "fuzz/fuzz_input.h"
#include "quizzes/question_source.h"
#include "quizzes/quiz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::BoardDir dir;
  const auto pieces = fuzzing::Pieces(fuzzing::Text(data, size), "\x01\x02", 3);
  dir.Clear();
  dir.Write("QUIZZER.SCR", pieces[0]);
  if (pieces.size() > 1) dir.Write(quizzes::CategoryFileName(1), pieces[1]);
  platform::DosFiles files(dir.path());
  try {
    quizzes::ScoreFile scores(files);
    for (const quizzes::QuizScoreRecord& r : scores.ReadUpTo(500)) {
      (void)r.userNumber();
      (void)r.correct();
      (void)r.total();
      (void)r.handicap();
      (void)r.plays();
    }
    quizzes::QuizScoreRecord mine = scores.Read(2);
    mine.SetUserNumber(2);
    mine.SetNames("JOHN", "DOE");
    mine.SetCorrect(mine.correct() + 1);
    mine.SetTotal(mine.total() + 25);
    mine.SetPercent(mine.total() > 0 ? 100 * mine.correct() / mine.total() : 0);
    scores.Write(2, mine);
    for (long n = 1; n <= 40; ++n) (void)quizzes::ReadQuestion(files, 1, n);
  } catch (const std::runtime_error&) {
  }
  if (pieces.size() > 2) {
    try {
      (void)quizzes::CategoryFileBytes(quizzes::ParseQuestionSource(pieces[2]));
    } catch (const quizzes::SourceError&) {
      // The builder names the line and writes nothing.
    }
  }
  return 0;
}
