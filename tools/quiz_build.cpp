// quiz_build SOURCE CATFILE: makes a category file of the scripture quiz (CAT1.DAT
// .. CAT6.DAT) from its plain text source. The file is written under a temporary
// name and renamed when complete, so a source with a fault leaves the old file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "quizzes/question_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quiz_build SOURCE CATFILE   (for example: quiz_build cat1.txt CAT1.DAT)\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "quiz_build: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<quizzes::SourceQuestion> questions;
  try {
    questions = quizzes::ParseQuestionSource(text.str());
  } catch (const quizzes::SourceError& e) {
    std::cerr << argv[1] << ", " << e.what() << "\n";
    return 1;
  }
  if (questions.empty()) {
    std::cerr << "quiz_build: " << argv[1] << " holds no question\n";
    return 1;
  }
  const std::filesystem::path target = argv[2];
  std::filesystem::path temporary = target;
  temporary += ".$$$";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << quizzes::CategoryFileBytes(questions);
    out.close();
    if (!out) {
      std::cerr << "quiz_build: cannot write " << temporary << "\n";
      std::filesystem::remove(temporary);
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::cerr << "quiz_build: cannot rename " << temporary << " to " << target << ": " << error.message() << "\n";
    return 1;
  }
  std::cout << questions.size() << " questions written to " << target.string() << "\n";
  return 0;
}
