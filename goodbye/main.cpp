/*
 * Hands RunModule the goodbye module's details and its body.
 */
#include "core/module.h"
#include "goodbye/logout.h"

int main(int argc, char** argv) { return core::RunModule(argc, argv, goodbye::LogoutInfo(), goodbye::Logout); }
