/*
 * Runs the board list survey as a module under RunModule.
 */
#include "boardlist/survey.h"
#include "core/module.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, boardlist::SurveyInfo(), boardlist::BoardListSurvey);
}
