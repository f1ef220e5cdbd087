// A records file as `eval --records` and `explain --records` read it: JSON Lines, or CSV when named *.csv or
// asked for, opened and counted at once and parsed record by record.
//
//   RecordsSource source{"lines.csv", "", {"FECHA"}, {';', true, "dd/mm/yyyy"}};
//   OpenedRecords records;
//   if (!OpenRecords(source, std::cin, "eval", records, std::cerr)) return kExitUsage;  // the message is out
//   RecordLines::Line line;
//   while (records.lines->Next(line)) records.parser->Parse(line.text);
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "formats/CsvRecords.h"
#include "formats/RecordLines.h"

namespace corvane_tool {

// Where the records are and how they are written, as the command line says.
struct RecordsSource {
  std::string path;                        // "-" for the standard input
  std::string format;                      // "jsonl" or "csv"; "" decides by the file's name (".csv")
  std::vector<std::string> dateColumns{};  // CSV: columns read as dates
  CsvFormat csv{};
};

struct OpenedRecords {
  std::unique_ptr<RecordLines> lines;
  std::unique_ptr<RecordParser> parser;
  std::size_t count = 0;  // records after a CSV file's header
};

[[nodiscard]] bool IsCsvRecords(const RecordsSource& source);

// The file as messages name it: "records file 'a.jsonl'" or "records file (standard input)".
[[nodiscard]] std::string RecordsFileName(const std::string& path);

// Opens the file, reads a CSV file's header and counts the records. False when the file cannot be read, its
// header is invalid or it holds no records, after a message on `err` that begins "corvane COMMAND: ".
[[nodiscard]] bool OpenRecords(const RecordsSource& source, std::istream& in, const std::string& command,
                               OpenedRecords& opened, std::ostream& err);

}  // namespace corvane_tool
