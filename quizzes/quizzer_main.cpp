/*
 * Starts the quiz by handing its info and entry function to RunModule.
 */
#include "core/module.h"
#include "quizzes/quizzer.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, quizzes::QuizzerInfo(), quizzes::Quizzer);
}
