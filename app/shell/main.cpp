/*
 * Passes the arguments to RunOrvelle, whose result becomes the exit status.
 */
#include "app/shell/program.h"

int main(int argc, char** argv) { return orv::RunOrvelle(argc, argv); }
