/*
 * Runs the information and news module and returns RunModule's result.
 */
#include "core/module.h"
#include "files/news/news.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, files::NewsInfo(), files::InformationAndNews);
}
