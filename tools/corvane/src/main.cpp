// corvane: the command-line tool for report-formula authors. See CommandLine.h.
#include <iostream>

#include "CommandLine.h"

int main(int argc, char** argv) {
  return corvane_tool::RunCommandLine(argc, argv, std::cin, std::cout, std::cerr);
}
