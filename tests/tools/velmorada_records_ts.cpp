// velmorada-records-ts [FILE]: writes the interface's record types (ui/src/lib/generated/records.ts)
// from the native record tables, to FILE or to standard output. scripts/gen-records.sh runs it.
#include <fstream>
#include <iostream>

#include "support/interface_records.hpp"

int main(int argc, char** argv) {
  std::string text = velmorada::testing::interface_records_ts();
  if (argc < 2) {
    std::cout << text;
    return 0;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "velmorada-records-ts: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
