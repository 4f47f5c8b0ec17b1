/*
 * Runs RunSeeker under core::RunModule, whose result becomes the exit code.
 */
#include "core/module.h"
#include "scripture/seeker.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, scripture::SeekerInfo(), scripture::RunSeeker);
}
