/*
 * Runs SysopChat as a program of its own through RunModule, which also supplies the exit status.
 */
#include "outside/modules.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, outside::SysopChatInfo(), outside::SysopChat);
}
