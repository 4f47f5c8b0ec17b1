/*
 * Runs the file transfer module and returns RunModule's result as exit status.
 */
#include "core/module.h"
#include "files/wfiles.h"

int main(int argc, char** argv) { return core::RunModule(argc, argv, files::FilesInfo(), files::FileTransfers); }
