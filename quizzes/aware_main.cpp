/*
 * Hands the quiz to RunModule, whose result becomes the exit code.
 */
#include "core/module.h"
#include "quizzes/aware.h"

int main(int argc, char** argv) { return core::RunModule(argc, argv, quizzes::AwareInfo(), quizzes::Aware); }
