// The corvane command line: parses the arguments and runs the chosen command.
//
//   corvane --version
//   corvane eval --json '"a"' '10 / 4'
//   corvane eval --records lines.jsonl --json 'Recno()' 'Sum(LINEAS.IMPORTE)'
//   corvane barcode --type EAN13 --content 123456789012 --svg ean.svg
//   corvane explain 'IF(TOTAL > 1000, "VIP", "Normal")'
#pragma once

#include <iosfwd>

namespace corvane_tool {

// The tool's version, the project's.
[[nodiscard]] const char* ToolVersion();

// Parses argv (argv[0] is the program name) and runs the command. `in` is the standard input, `out` and `err`
// the output and error streams; `progressAllowed` says that `err` is a terminal on which a long run may draw
// a progress bar while the results go elsewhere, `errorStreamIsTerminal` that `err` is a terminal (a barcode
// batch writes files, so its bar may share the terminal with the standard output). Answers the process exit
// code: the command's own, 0 for --help and --version, 2 for bad usage.
[[nodiscard]] int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                                 std::ostream& err, bool progressAllowed = false, bool errorStreamIsTerminal = false);

}  // namespace corvane_tool
