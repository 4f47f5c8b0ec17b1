/*
 * Runs a dialogue that reads a text, searches the board's information directories for it and
 * reports the files that hold it. RunWsearch handles the prompt and passes each real search to
 * SearchBoardFiles, which gives SearchDirectories a set of hooks that write progress and matches.
 * The two share m.key: the stop hook tests it to end a search, and RunWsearch tests it again to
 * announce the abort. The session's expert mode decides both whether the help is shown and how
 * much of a match is printed.
 */
#include "textsearch/wsearch.h"

#include <string>

#include "core/base/board_error.h"
#include "core/base/screen_text.h"
#include "core/console.h"
#include "core/base/numbers.h"
#include "core/platform/clock.h"
#include "core/platform/local_console.h"
#include "core/session_board.h"
#include "core/supervision.h"
#include "textsearch/text_search.h"

namespace textsearch {
namespace {

constexpr std::string_view kAbort = "Abort";
constexpr int kNamesPerDot = 20;

void Explain(core::Module& m) {
  core::Send(m, m.s.attrNormal());
  core::Send(m, "This program will search all the text files on the BBS to try and locate a text that you're looking for.");
  core::Send(m, "Enter ANY text, partial text, word(s) or phrase to search for.  This is NOT case sensitive, you need not worry about Capitol letters!");
  core::Send(m, "(Hit an X to toggle between filename only or filename plus the context your text was found in");
  core::Send(m, "Enter a CR to exit.  Remember, searching hundreds of files may take a minute or so, please be patient!");
}

void Banner(core::Module& m) {
  // The title takes 17 columns, so a width of 80 gives 31 signs on each side and a line of 79.
  // Below 18 columns the result can be negative, and without the clamp to 0 the cast to size_t
  // would ask for a huge string.
  const long n = core::RoundHalfEven((m.s.terminalWidth() - 18) / 2.0);
  const std::string rule(size_t(n > 0 ? n : 0), '=');
  core::Send(m, rule + m.s.attr(8) + "< WICK Database >" + m.s.attrNormal() + rule);
  core::Send(m, "");
}

// The sysop sees the error on the bottom line, and what a full disk or directory means.
void ShowError(core::Module& m, int code, int line) {
  if (m.s.viewCallerSwitch() > 0)
    m.console.SetStatusLine(core::ErrorStatusText(code, line));
  if (code == core::kDiskFull) m.console.PrintLine("DISK IS FULL");
  if (code == core::kDirectoryFull) m.console.PrintLine("DIRECTORY IS FULL");
}

}  // namespace

std::string WsearchStatusLine(core::Module& m) {
  core::SessionState& s = m.s;
  return s.firstName() + " " + s.lastName() + "," + core::Printed(s.userRecordNumber()) + " in System Database at" +
         core::Printed(s.baudRate()) + " baud " + core::TimeText(m);
}

core::ModuleInfo WsearchInfo() {
  core::ModuleInfo info{"WSEARCH", "Data Base Error"};
  info.statusLine = WsearchStatusLine;
  info.beforeErrorLog = ShowError;
  return info;
}

void RunWsearch(core::Module& m) {
  bool explain = false;  // the last answer was "?"
  for (;;) {
    if (m.key == kAbort) core::Send(m, "Search aborted");
    Banner(m);
    for (;;) {
      if (m.s.expertMode() == 0 || explain) Explain(m);
      core::Prompt(m, m.s.attrHighlight() + "Enter search text (CR or ?): " + m.s.attr(12));
      // Upper case is required by the search, which folds the file's bytes but not this text; it
      // also lets a small x work as the toggle.
      const std::string text = core::Upper(core::LineInput(m));
      explain = text == "?";
      // Neither loop returns, so an empty line leaves the module through HandOver.
      if (text.empty()) core::HandOver(m, core::kMainMenuModule);
      if (explain) continue;
      if (text == "X") {
        // Mode 1 goes to 0 and any other value to 1. Mode 0 also brings the help back before every
        // prompt.
        const bool expert = m.s.expertMode() == 1;
        m.s.expertMode() = expert ? 0 : 1;
        core::Send(m, m.s.attrNormal() + (expert ? "(filename & context mode invoked)" : "(Xpert mode - filename only)"));
        continue;
      }
      SearchBoardFiles(m, text);
      break;
    }
  }
}

// The abort key is looked for after every line written while the search runs.
void SearchBoardFiles(core::Module& m, const std::string& upperText) {
  core::SessionState& s = m.s;
  const double start = m.clock.Timer();
  core::Send(m, "");
  core::Send(m, s.attr(10) + " - Press A to Abort search - " + s.attrNormal());
  // The destructor switches the abort key off on every way out, including the early return after a
  // stop and an exception.
  struct AbortKey {
    core::ConsoleOptions& o;
    ~AbortKey() { o.abortKey = false; }
  } abortKey{m.options};
  m.options.abortKey = true;

  int progress = 0;
  const bool namesOnly = s.expertMode() == 1;
  SearchSteps steps;
  steps.listed = [&] { core::Send(m, ""); };
  steps.listing = [&](const std::string& directory, size_t names) {
    core::Send(m, s.attrNormal() + "Searching" + s.attr(7) + core::Signed(long(names)) + s.attrNormal() +
                      " files in Directory " + directory);
  };
  steps.beforeFile = [&] {
    // The first 20 files only count up; the 21st prints the dot and resets the count, as does the
    // 42nd. The count carries on from one directory to the next.
    if (progress == kNamesPerDot) {
      core::Prompt(m, ".");
      progress = 0;
    } else {
      ++progress;
    }
  };
  steps.found = [&](const std::string& name, const std::string& context) {
    if (namesOnly) {
      core::Prompt(m, s.attr(9) + name + s.attrNormal() + ",");
    } else {
      core::Send(m, s.attr(9) + core::VisibleLeft(name + " ->" + s.attr(11) + context, 72) + s.attrNormal());
    }
  };
  steps.stop = [&] { return m.key == kAbort; };
  // The grant is the number of the last directory searched; at 0 none is, and the summary reports
  // zero files.
  const SearchCounts counts = SearchDirectories(m.files, core::InfoDirectory(s), s.fileXferGrant(), upperText, steps);
  // No summary follows a stop; m.key still holds the abort, which RunWsearch reports on its next
  // pass.
  if (counts.stopped) return;
  m.options.abortKey = false;
  const long seconds = core::ElapsedSeconds(start, m.clock.Timer());
  core::Send(m, s.attrNormal());
  core::Send(m, "");
  core::Send(m, s.attr(7) + core::Signed(counts.searched) + s.attrNormal() + " files searched in" + s.attr(7) +
                    core::Signed(seconds) + s.attrNormal() + " seconds - " + s.attr(7) + upperText + s.attrNormal() +
                    " occurs in" + s.attr(7) + core::Signed(counts.matched) + s.attrNormal() + " Files");
  core::Send(m, "");
}

}  // namespace textsearch
