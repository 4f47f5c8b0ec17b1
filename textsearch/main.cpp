/*
 * Hands WSEARCH's description and its entry function to the module runner.
 */
#include "core/module.h"
#include "textsearch/wsearch.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, textsearch::WsearchInfo(), textsearch::RunWsearch);
}
