/*
 * Passes the arguments to run_program and returns its result as exit status.
 */
#include "shell/shell.hpp"

int main(int argc, char** argv) { return velmorada::shell::run_program(argc, argv); }
