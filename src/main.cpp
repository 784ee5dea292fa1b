#include "lib.hpp"

int main(int argc, char** argv) { return velmorada::run(argc, argv); }
