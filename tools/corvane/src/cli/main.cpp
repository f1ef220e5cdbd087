// corvane: the command-line tool for report-formula authors. See CommandLine.h.
#include <unistd.h>

#include <iostream>

#include "cli/CommandLine.h"

int main(int argc, char** argv) {
  // A progress bar belongs on a terminal that is not also receiving the results.
  const bool errorStreamIsTerminal = isatty(STDERR_FILENO) == 1;
  const bool progressAllowed = errorStreamIsTerminal && isatty(STDOUT_FILENO) == 0;
  return corvane_tool::RunCommandLine(argc, argv, std::cin, std::cout, std::cerr, progressAllowed,
                                      errorStreamIsTerminal);
}
