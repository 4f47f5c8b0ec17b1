// quiz_build [--check SCRIPTDIR] SOURCE CATFILE: makes a category file of the
// scripture quiz (CAT1.DAT .. CAT6.DAT) from its plain text source. With --check,
// every question is first checked against the King James text in SCRIPTDIR (the
// folder of KJV.IDX). The file is written under a temporary name and takes the old
// one's place when complete, so a source with a fault leaves the old file as it was.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/base/board_error.h"
#include "core/platform/dos_files.h"
#include "core/platform/file_replace.h"
#include "quizzes/question_check.h"
#include "quizzes/question_source.h"

namespace {

int Usage() {
  std::cerr << "usage: quiz_build [--check SCRIPTDIR] SOURCE CATFILE   (for example: quiz_build cat1.txt CAT1.DAT)\n";
  return 2;
}

// True when every question holds against the text; the faults are told on stderr.
bool Check(const std::string& scriptDir, const std::string& source,
           const std::vector<quizzes::SourceQuestion>& questions) {
  platform::DosFiles files(scriptDir);
  scripture::ScriptureFiles sf(files, "", [](const std::string& line) { std::cerr << "  " << line << "\n"; });
  try {
    scripture::LoadBookTable(sf, "KJV");
  } catch (const core::BoardError& e) {
    std::cerr << "quiz_build: cannot read KJV.IDX in " << scriptDir << ": " << e.what() << "\n";
    return false;
  }
  bool ok = true;
  for (const quizzes::SourceQuestion& q : questions) {
    const std::string fault = quizzes::CheckAgainstText(sf, q);
    if (fault.empty()) continue;
    std::cerr << source << ", line " << q.line << ": " << fault << "\n";
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string scriptDir;
  if (args.size() == 4 && args[0] == "--check") {
    scriptDir = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) return Usage();
  const std::string& source = args[0];
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << "quiz_build: cannot read " << source << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<quizzes::SourceQuestion> questions;
  try {
    questions = quizzes::ParseQuestionSource(text.str());
  } catch (const quizzes::SourceError& e) {
    std::cerr << source << ", " << e.what() << "\n";
    return 1;
  }
  if (questions.empty()) {
    std::cerr << "quiz_build: " << source << " holds no question\n";
    return 1;
  }
  if (!scriptDir.empty() && !Check(scriptDir, source, questions)) return 1;
  // The new file is written beside the old one under a DOS temporary name and put in
  // its place in one step, made durable first.
  const std::string target = args[1];
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string temporary = name.substr(0, name.find('.')) + ".$$$";
  try {
    platform::DosFiles files(folder);
    platform::TextWriter out(files, temporary, platform::TextWriter::kOutput);
    out.Print(quizzes::CategoryFileBytes(questions));
    out.Close();
    platform::ReplaceFile(files, temporary, name);
  } catch (const core::BoardError& e) {
    std::cerr << "quiz_build: cannot write " << target << ": " << e.what() << "\n";
    return 1;
  }
  std::cout << questions.size() << " questions written to " << target << "\n";
  return 0;
}
