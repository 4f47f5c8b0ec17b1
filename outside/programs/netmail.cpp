/*
 * Hands NetMail and its module facts to RunModule, whose result becomes the exit status.
 */
#include "outside/modules.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, outside::NetMailInfo(), outside::NetMail);
}
