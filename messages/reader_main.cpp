/*
 * Runs the reader as a program through the shared module runner.
 */
#include "core/module.h"
#include "messages/reader.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, messages::ReaderInfo(), messages::Reader);
}
