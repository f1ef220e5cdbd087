// `corvane serve`: the formula workbench, one page in the browser for template authors.
//
//   corvane serve [--port N] [--host ADDR] [--records F] [--template F] [--vars F] [--options F] [--state F]
//
// Serves the page and its JSON API (WorkbenchApi.h) on 127.0.0.1 (loopback only unless --host says
// otherwise) and prints the page's address. The input files are read as `corvane eval` reads them; the
// template file is the one `eval --template` reads, and the page saves it there (a missing file is made on
// the first save). LoadFile and cv_MemoRead read only beneath the folder the server was started in. Runs
// until the process is stopped. Exit codes: 2 for bad usage, an unreadable input file or an address that
// cannot be bound.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvane_tool {

inline constexpr int kDefaultServePort = 7780;

struct ServeOptions {
  int port = kDefaultServePort;  // 0 picks a free port
  std::string host = "127.0.0.1";
  std::string recordsFile;  // JSON Lines, or CSV when named *.csv
  std::vector<std::string> dateColumns;
  char csvDelimiter = 0;      // CSV records: ',', ';', '\t' or '|'; 0 detects ';' from the header
  bool decimalComma = false;  // CSV records: numbers written 1.234,56
  std::string dateFormat{};   // CSV records: how date columns are written ("" for YYYY-MM-DD)
  std::string templateFile;
  std::string varsFile;
  std::string optionsFile;
  std::string stateFile;
};

[[nodiscard]] int RunServe(const ServeOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace corvane_tool
