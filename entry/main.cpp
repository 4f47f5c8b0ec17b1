/*
 * Program entry point: WickMain does the work and supplies the exit code.
 */
#include "entry/wick.h"

int main(int argc, char** argv) { return entry::WickMain(argc, argv); }
