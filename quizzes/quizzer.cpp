/*
 * Runs the timed quiz from the main menu to the stored score. RunQuizzer resets the counters in
 * the shared Quiz state, Play settles the handicap and the kind of game, PlayGame draws and asks
 * the questions, and EndGame adjusts, stores and shows the result. Record numbers come from
 * q.window, which moves on by 8 after a question, so a game works its way down the category files.
 * EndGame may run only after PlayGame has returned true, since its percentages divide by q.asked.
 * Scores are kept by user record number and updated under a file lock that is gone before the
 * results are sent.
 */
#include "quizzes/quizzer.h"

#include <cctype>
#include <optional>
#include <random>

#include "core/base/board_error.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/local_console.h"
#include "core/platform/record_lock.h"
#include "core/supervision.h"

namespace quizzes {
namespace {

using core::Module;
using core::Send;
using core::Signed;

constexpr std::string_view kGamesMenu = "WPLAY.OVL";
// Limits the standings only: a player with a higher record number is still scored but not listed.
constexpr long kStandingsRecords = 500;

void Blank(Module& m, int lines) {
  for (int i = 0; i < lines; ++i) Send(m, "");
}

// Used on a scaled draw, this makes both ends reachable but half as likely as the rest: 8 * u + 1
// with u in [0, 1) gives 1 to 9, and 1 gets only the draws up to 1.5.
long Nearest(double x) { return long(core::RoundHalfEven(x)); }

// The length test comes first, so an empty or longer key never reaches key[0]. The cast is needed
// because toupper is undefined for negative char values.
bool IsAnswerKey(const std::string& key) {
  return key.size() == 1 && std::toupper(static_cast<unsigned char>(key[0])) >= 'A' &&
         std::toupper(static_cast<unsigned char>(key[0])) <= 'D';
}

// Single keys until one of A to D, echoed; returns it upper-cased.
char ReadChoice(Module& m) {
  for (;;) {
    core::GetKey(m);
    if (IsAnswerKey(m.key)) {
      const std::string k = core::Upper(m.key);
      Send(m, k);
      return k[0];
    }
  }
}

void HandicapLine(Quiz& q) {
  Send(q.m, "");
  Send(q.m, "( you have" + Signed(q.handicap) + " seconds to answer each question )");
  Blank(q.m, 2);
}

void Intro(Quiz& q) {
  Module& m = q.m;
  Send(m, m.s.attr(7));
  Send(m, "QUIZZER is provided by G.L.W., with questions written by the Lamplit board's Bible class");
  Send(m, "You will be given 25 questions selected at random from a database of 3000 questions.  "
          "Your percentage score is cumulative!");
  // The start value for a caller without a record and for trial runs; Play replaces it with the
  // stored handicap when there is one.
  q.handicap = 15;
  Blank(m, 2);
  Send(m, "Once the quiz has begun, you must finish answering ALL 25 questions!");
  Send(m, "(otherwise, they are all counted against your cumulative score!)");
  Send(m, "( NOTE: this timed quiz automatically handicaps the better players )");
  Blank(m, 3);
}

// The question at record `n` of the current category, or another of its first
// window when that one is no question. Nothing when the file is missing or holds no
// question there: the draw must not go round for ever.
std::optional<QuizQuestionRecord> DrawQuestion(Quiz& q, long n) {
  const platform::DosFiles& files = q.m.files;
  std::optional<QuizQuestionRecord> r = ReadQuestion(files, q.category, n);
  if (!r || r->IsValid()) return r;
  // Moving the window back also affects what follows: AskQuestion adds 8, so the next question is
  // drawn from records 9 to 17.
  q.window = 1;
  for (int draw = 0; draw < 20; ++draw) {
    r = ReadQuestion(files, q.category, Nearest(8 * q.random() + 1));
    if (r && r->IsValid()) return r;
  }
  // Twenty random draws can all miss a lone question, so each record they could have hit, 1 to 9,
  // is tried once in order before giving up.
  for (long k = 1; k <= 9; ++k) {
    r = ReadQuestion(files, q.category, k);
    if (r && r->IsValid()) return r;
  }
  return std::nullopt;
}

void AskQuestion(Quiz& q, const QuizQuestionRecord& r) {
  Module& m = q.m;
  ++q.asked;
  Send(m, m.s.attr(7));
  Blank(m, 7);
  Send(m, " Question #" + Signed(q.asked) + " of" + Signed(q.gameLength) + " from " +
              core::RightTrim(CategoryName(q.category)));
  Send(m, "");
  Send(m, core::RightTrim(r.question()));
  // The pause lies before TimedAnswer takes its start time, so reading the question costs none of
  // the handicap.
  m.clock.Pause(3);
  Send(m, "");
  for (int i = 0; i < 4; ++i) Send(m, std::string(1, char('a' + i)) + ")  " + core::RightTrim(r.answer(i)));
  Send(m, "");
  core::Prompt(m, "Enter your choice  ");
  const std::string answer = TimedAnswer(q);
  const std::string letter = core::Upper(r.letter());
  const std::string reference = core::RightTrim(r.reference());
  // Running out of time gives "", which matches no letter and so counts as wrong.
  if (answer == letter) {
    ++q.correct;
    Send(m, letter + " is Correct!  " + reference);
  } else {
    ++q.wrong;
    Send(m, "The correct answer is " + letter + "  see " + reference);
  }
  core::GetKey(m);
  // The draw spans nine records but the step is 8, so neighbouring windows share one: 1 to 9, then
  // 9 to 17. The 25th question starts from 193.
  q.window += 8;
}

// The caller's cumulative results after this game.
struct Overall {
  long correct = 0, total = 0, percent = 0, handicap = 0;
};

// The game goes into the caller's record before anything is shown of it: a caller
// who drops at a key or a page pause of the closing texts keeps the game.
Overall StoreScore(Quiz& q) {
  Module& m = q.m;
  const long number = m.s.userRecordNumber();
  // The score is read, added to and written back with the file locked, and
  // only then told: a slow caller must not hold the lock.
  std::optional<platform::RecordLock> lock;
  // Held in an optional so that a guest takes no lock; it is released when the function returns,
  // before EndGame sends the results.
  if (number >= 1) lock.emplace(platform::RecordLock::Whole(m.files, kScoreFile));
  // Read again under the lock, not passed on from Play, so that the sums start from what the file
  // holds now.
  QuizScoreRecord r = PlayerRecord(q);
  Overall o;
  o.correct = r.correct() + q.correct;
  o.total = r.total() + q.asked;
  // With 40 of 50 stored and 20 of 25 today this is 60 of 75, or 80 percent, and the handicap
  // below becomes 15 - 8 = 7 seconds.
  o.percent = Nearest(100.0 * double(o.correct) / double(o.total));
  o.handicap = Nearest(15 - double(o.percent) / 10);
  // A caller without a user record has no record here either.
  if (number < 1) return o;
  const platform::Date d = m.clock.Today();
  // PlayerRecord may have returned a zero-filled record, so all nine fields are set, not just the
  // sums. This also takes over a record left by an earlier holder of the number.
  r.SetUserNumber(number);
  r.SetNames(m.s.firstName(), m.s.lastName());
  r.SetCorrect(o.correct);
  r.SetTotal(o.total);
  r.SetHandicap(o.handicap);
  r.SetPercent(o.percent);
  r.SetPlays(r.plays() + 1);
  // Six characters of the date text and the last two digits of the year fill the eight-character
  // date field.
  r.SetDate(core::DateText(d.year, d.month, d.day).substr(0, 6) + core::Right(core::Bare(d.year), 2));
  ScoreFile(m.files).Write(number, r);
  return o;
}

void ShowOverall(Quiz& q, const Overall& o) {
  Module& m = q.m;
  Send(m, "Your new handicap is " + Signed(o.handicap) + " seconds per question");
  Send(m, "");
  Send(m, "Your overall results: ");
  Send(m, "Correct answers -  " + Signed(o.correct));
  Send(m, "Total Questions -  " + Signed(o.total));
  Send(m, "Percent Correct -  " + Signed(o.percent));
  Send(m, "");
  if (m.s.userRecordNumber() < 1) Send(m, "(scores are kept for registered callers only)");
}

void EndGame(Quiz& q) {
  // The length doubles as the mark of a trial run; no scored game has 5 questions.
  if (q.gameLength == 5) return;  // a trial run counts nowhere
  Module& m = q.m;
  const bool handicapAdded = q.variant == kCategoryLessScore || q.variant == kFastGame;
  // Must come before the percentage and StoreScore, so that the adjustment reaches both the
  // session score and the file. A fast game with 15 right counts as 20 of 25, or 80 percent.
  if (handicapAdded) q.correct += q.variant == kCategoryLessScore ? -2 : 5;
  const long percent = Nearest(100.0 * q.correct / q.asked);
  const Overall overall = StoreScore(q);
  Blank(m, 3);
  if (handicapAdded) Send(m, "(handicap is added)");
  Send(m, "You had" + Signed(q.correct) + " right out of " + Signed(q.asked) + " questions.");
  Send(m, "Your score is" + Signed(percent) + " percent for this session.");
  Send(m, "This session ends with" + Signed(q.gameLength) + " questions");
  // Changes the value for this visit only; the stored handicap was worked out from the cumulative
  // percentage instead.
  q.handicap = int(Nearest(q.handicap - double(percent) / 10));
  q.variant = kNormalGame;
  core::GetKey(m);
  Send(m, m.s.attr(7));
  Blank(m, 7);
  ShowOverall(q, overall);
}

void Game(Quiz& q, bool randomCategory) {
  if (PlayGame(q, randomCategory)) EndGame(q);
}

void CategoryGame(Quiz& q) {
  Module& m = q.m;
  Send(m, "a)  Old Testament");
  Send(m, "b)  Geography");
  Send(m, "c)  Life of Jesus");
  Send(m, "d)  New Testament");
  Send(m, "");
  core::Prompt(m, "Your choice - ");
  static constexpr int kCategories[] = {1, 3, 4, 5};
  // ReadChoice returns only 'A' to 'D', which keeps the index within the four entries. Categories
  // 2 and 6 are not offered here and come up only in random games.
  q.category = kCategories[ReadChoice(m) - 'A'];
  HandicapLine(q);
  Game(q, false);
}

void Play(Quiz& q) {
  Module& m = q.m;
  const QuizScoreRecord r = PlayerRecord(q);
  if (r.userNumber() < 1) {
    Game(q, true);
    return;
  }
  q.handicap = int(r.handicap());
  // plays counts the scored games already finished, so the test is about the game now starting.
  if (!IsBonusTurn(r.plays())) {
    HandicapLine(q);
    Game(q, true);
    return;
  }
  Send(m, "BONUS!  BONUS!  BONUS!  BONUS!  BONUS!  ");
  Blank(m, 2);
  Send(m, "a)  Play normal game - no changes");
  Send(m, "b)  Select a specific category (2 sec. less time)");
  Send(m, "c)  Select a specific category (sacrifice 12% from final score)");
  Send(m, "d)  Fast Game (subtract 5 seconds & add 20% to final score)");
  Send(m, "");
  core::Prompt(m, "Your choice - ");
  switch (ReadChoice(m)) {
    case 'A':
      q.variant = kNormalGame;
      Game(q, true);
      break;
    case 'B':
      // Taken off before CategoryGame, which announces the handicap to the caller.
      q.handicap -= 2;
      q.variant = kCategoryLessTime;
      CategoryGame(q);
      break;
    case 'C':
      q.variant = kCategoryLessScore;
      CategoryGame(q);
      break;
    default:
      q.handicap -= 5;
      q.variant = kFastGame;
      Game(q, true);
      break;
  }
}

// Places `text` over `line` from 1-based `column` on, as far as the line goes.
void Place(std::string& line, size_t column, std::string_view text) {
  // Text past the end of the line is cut: on a 75-character line, column 67 leaves room for 9.
  // Column must be at least 1, as 0 would make replace throw.
  if (column > line.size()) return;
  line.replace(column - 1, std::min(text.size(), line.size() - column + 1), text.substr(0, line.size() - column + 1));
}

}  // namespace

std::string CategoryName(int category) {
  switch (category) {
    case 1: return "Old Testament 1";
    case 2: return "Old Testament 2";
    case 3: return "Geography";
    case 4: return "Life of Jesus";
    case 5: return "New Testament";
    // Category 6 lands here. The leading blank stays in the question heading, while PlayGame trims
    // it for its message.
    default: return " Category:" + Signed(category);
  }
}

// Up to the eighth game every fourth is a bonus, then every third: games 4, 8, 9, 12 and 15.
bool IsBonusTurn(long plays) { return plays < 8 ? (plays + 1) % 4 == 0 : (plays + 1) % 3 == 0; }

QuizScoreRecord PlayerRecord(Quiz& q) {
  // Zero bytes give a user number below 1, which callers test to see that there is no record.
  const QuizScoreRecord unused(std::string(kScoreRecordLength, '\0'));
  const long number = q.m.s.userRecordNumber();
  if (number < 1) return unused;
  const QuizScoreRecord r = ScoreFile(q.m.files).Read(number);
  if (r.userNumber() < 1) return unused;
  // The user number may have passed to a new caller since: the record is theirs
  // only when it names them.
  QuizScoreRecord mine;
  // The caller's names go through the same fixed fields as the stored ones, so padding and field
  // width cannot make equal names differ.
  mine.SetNames(q.m.s.firstName(), q.m.s.lastName());
  if (r.userNumber() != number || r.firstName() != mine.firstName() || r.lastName() != mine.lastName())
    return unused;
  return r;
}

std::string TimedAnswer(Quiz& q) {
  Module& m = q.m;
  // A local caller has no time limit: this branch never looks at the clock.
  if (core::IsLocalCall(m)) {
    for (;;) {
      core::GetKey(m);
      if (IsAnswerKey(m.key)) break;
    }
    const std::string k = core::Upper(m.key);
    Send(m, k);
    return k;
  }
  const double start = m.clock.Timer();
  for (;;) {
    core::CheckSecondLineRing(m);
    core::CheckCarrier(m);
    const double waited = core::SecondsBetween(start, m.clock.Timer());
    // Tested before the keys are read, so an answer that arrives after the limit is not taken.
    if (waited >= q.handicap) {
      Send(m, " ( time up! )");
      return "";
    }
    // Empties the waiting keys up to the first answer key; others are dropped without echo.
    while (core::CallerKeyWaiting(m)) {
      const std::string k = core::TakeCallerKey(m);
      if (IsAnswerKey(k)) {
        Send(m, core::Upper(k));
        return core::Upper(k);
      }
    }
    // Keys at the local keyboard do not answer; escape still opens the sysop's menu.
    if (m.console.KeyIn() == "\x1b") core::SysopInterrupt(m);
    // A key that came in meanwhile is handled at once. Otherwise the wait is at most the time
    // left, which is above zero because of the test above.
    if (!core::CallerKeyWaiting(m)) core::WaitForCallerOrSysop(m, q.handicap - waited);
  }
}

bool PlayGame(Quiz& q, bool randomCategory) {
  Module& m = q.m;
  q.asked = 0;
  for (;;) {
    if (randomCategory) q.category = int(Nearest(5 * q.random() + 1));
    const long n = Nearest(8 * q.random() + q.window);
    // Tested after the draws, so the round that ends a game still uses up random numbers.
    if (q.asked == q.gameLength) return true;
    const std::optional<QuizQuestionRecord> r = DrawQuestion(q, n);
    if (!r) {
      Send(m, "");
      Send(m, "Sorry, there are no questions for " + core::Trim(CategoryName(q.category)) +
                  " on this board just now.  This game ends here and counts nowhere.");
      Send(m, "");
      return false;
    }
    // A category game stays in its category; a random one draws again.
    AskQuestion(q, *r);
  }
}

void ShowStandings(Quiz& q) {
  Module& m = q.m;
  Send(m, "       Name               Corr - Total - Perc - Handi - plays - Last played");
  Send(m, "");
  for (const QuizScoreRecord& r : ScoreFile(m.files).ReadUpTo(kStandingsRecords)) {
    if (r.userNumber() < 1) continue;
    std::string line(75, ' ');
    // Placed first because a full name and number take 13 + 1 + 15 + 1 + 4 = 34 columns, and the
    // figures must overwrite that from column 27 on.
    Place(line, 1, core::RightTrim(r.firstName()) + " " + core::RightTrim(r.lastName()) + "," +
                       core::RightTrim(r.userNumberField()));
    Place(line, 27, r.correctField());
    Place(line, 34, r.totalField());
    Place(line, 42, r.percentField() + "%");
    Place(line, 50, r.handicapField());
    Place(line, 58, r.playsField());
    Place(line, 67, r.date());
    Send(m, line);
  }
  Blank(m, 2);
  Send(m, " (that is all those that have played so far, " + m.s.firstName() + " )");
  core::GetKey(m);
}

void RunQuizzer(Quiz& q) {
  Module& m = q.m;
  Intro(q);
  for (;;) {
    Send(m, "You can... ");
    Send(m, " a) Play the game");
    Send(m, " b) take a trial run");
    Send(m, " c) chicken out and quit");
    Send(m, " d) see how others have done so far");
    core::Prompt(m, "Enter your choice - ");
    const char choice = ReadChoice(m);
    // Left over from the last game otherwise. The handicap is not reset here, and PlayGame itself
    // clears q.asked.
    q.window = 1;
    q.variant = kNormalGame;
    q.correct = 0;
    q.wrong = 0;
    q.gameLength = 25;
    switch (choice) {
      case 'A':
        Play(q);
        break;
      case 'B':
        q.gameLength = 5;
        Game(q, true);
        break;
      case 'C':
        // Relies on HandOver not returning: without a break, control would run on into the
        // standings.
        core::HandOver(m, kGamesMenu);
      default:
        PlayerRecord(q);
        ShowStandings(q);
        break;
    }
  }
}

core::ModuleInfo QuizzerInfo() { return core::ModuleInfo{"QUIZZER", "QUIZZER Error"}; }

void Quizzer(Module& m) {
  // The seed comes from the time of day, so visits started at the same clock reading draw the same
  // questions.
  std::mt19937 generator(static_cast<uint32_t>(m.clock.Timer() * 3.14));
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  // The lambda refers to both locals, so they must be declared before q and outlive it.
  Quiz q(m, [&] { return uniform(generator); });
  try {
    RunQuizzer(q);
  } catch (const core::BoardError& e) {
    // Only the status line is handled here; the error is thrown on for the module's runner.
    if (m.s.viewCallerSwitch() > 0)
      m.console.SetStatusLine(core::ErrorStatusText(e.code(), e.line()));
    throw;
  }
}

}  // namespace quizzes
