/*
 * Starts the chat as a program of its own through RunModule.
 */
#include "chat/cb_chat.h"
#include "core/module.h"

int main(int argc, char** argv) { return core::RunModule(argc, argv, chat::ChatInfo(), chat::CbChat); }
