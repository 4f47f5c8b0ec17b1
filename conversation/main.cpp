/*
 * Starts ECHO as a program of its own through RunModule.
 */
#include "conversation/echo.h"
#include "core/module.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, conversation::EchoInfo(), conversation::Echo);
}
