/*
 * Runs entry's EnterMessage under RunModule, whose result becomes the exit code.
 */
#include "core/module.h"
#include "messages/entry.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, messages::entry::EntryInfo(), messages::entry::EnterMessage);
}
