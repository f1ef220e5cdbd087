// The records file of a report run, read record by record and never held whole.
//
// A run must know its number of records before the first one is evaluated (every record's execution state
// carries it), so the file is read twice: once to count its records, then again to parse them as the
// run reaches them. A file that can be rewound (a regular file, an in-memory stream) is read in place both
// times. Anything else (a pipe, a terminal, process substitution) is copied to an anonymous temporary file
// during the counting pass, so the second pass reads that copy; memory stays bounded by the longest record
// either way.
//
//   std::string problem;
//   std::unique_ptr<RecordLines> lines = RecordLines::Open("lines.jsonl", std::cin, problem);  // "-": std::cin
//   if (!lines) { std::cerr << problem; ... }
//   RecordLines::Line line;
//   while (lines->Next(line)) Parse(line.text, line.number);
//   if (lines->Failed()) { ... a read error ... }
//
// Lines are separated by "\n"; one "\r" before it is dropped (CR LF files); a last line without a line end
// is a line too. A line is blank when it holds only spaces, tabs, carriage returns and line feeds; blank
// lines are skipped and do not count as records, but they keep their place in the line numbering. A line of
// more than kMaxLineBytes makes Open fail, naming the line.
//
// Framed as CSV (RecordFraming), a record is a line, or several while a quoted cell is open (CsvRecords.h):
// its text holds the lines with the line breaks inside quotes as written ("\n" or "\r\n"), its number is the
// line where it starts, and a record of more than kMaxLineBytes makes Open fail naming that line, as does a
// file that ends inside a quoted cell (naming where the cell opens). The header is the first non-blank line;
// in a one-column file an empty line after it is a record of its own (an empty cell), except the empty lines
// that end the file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/JsonInput.h"

namespace corvane_tool {

// How a records file is cut into records.
struct RecordFraming {
  bool csv = false;    // false: one record per non-blank line (JSON Lines)
  char delimiter = 0;  // a CSV file's delimiter; 0: the one the header shows (CsvDelimiter)
};

class RecordLines {
 public:
  struct Line {
    std::size_t number = 0;  // 1-based line of the file where the record starts
    std::string_view text;   // without its line end; valid until the next call of Next
  };

  // Opens the file ("-" names `standardInput`) and counts its records. nullptr when the file cannot be
  // opened or read; `problem` then holds the reason ("No such file or directory", "is a directory", ...).
  [[nodiscard]] static std::unique_ptr<RecordLines> Open(const std::string& path, std::istream& standardInput,
                                                         std::string& problem, RecordFraming framing = {});

  RecordLines(const RecordLines&) = delete;
  RecordLines& operator=(const RecordLines&) = delete;
  ~RecordLines();

  // The number of records (the header of a CSV file among them), counted when the file was opened.
  [[nodiscard]] std::size_t count() const { return count_; }
  // The next record; false at the end of the file or after a read error.
  bool Next(Line& line);
  // A read error (or a record over kMaxLineBytes) ended the records early.
  [[nodiscard]] bool Failed() const { return failed_; }

  // The most bytes one line or record may hold: a record far larger than any report's, and a file without
  // line ends (such as /dev/zero) is refused when it reaches it instead of filling the memory.
  static constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

  // Bytes read per refill of the buffer.
  static constexpr std::size_t kChunkBytes = 64 * 1024;

  // Where the bytes come from (the file or stream, or the temporary copy of a stream).
  class Source;

 private:
  RecordLines() = default;
  bool Refill();
  // The next line, blank or not; false at the end.
  bool NextAnyLine(std::string_view& text);
  bool CountAndRewind(std::string& problem);
  // The next record as the framing cuts it, during either pass; false at the end or on a fault.
  bool NextRecord(Line& line);
  bool NextCsvRecord(Line& line);
  // Joins the lines of a CSV record whose first line, `first`, leaves a quoted cell open.
  bool JoinCsvLines(std::string_view first, Line& line);
  // The reason a fault ended the counting pass, for Open's `problem`.
  [[nodiscard]] std::string FaultText() const;

  std::unique_ptr<std::ifstream> file_;  // the opened path; unused for the standard input
  std::istream* stream_ = nullptr;       // what the counting pass reads
  std::FILE* spool_ = nullptr;           // the copy of a stream that cannot be rewound
  std::unique_ptr<Source> source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  bool tooLong_ = false;    // the line being read passed kMaxLineBytes
  std::string joined_;      // a line that spans refills of the buffer
  bool droppedCr_ = false;  // the last line read ended in CR LF
  std::size_t lineNumber_ = 0;
  std::size_t count_ = 0;

  // CSV framing: where a pass stands.
  RecordFraming framing_;
  bool headerRead_ = false;
  bool oneColumn_ = false;
  char delimiter_ = ',';          // the records' delimiter, known from the header
  std::string record_;            // a record over several lines
  std::size_t pendingEmpty_ = 0;  // empty lines of a one-column file not yet known to be records
  std::size_t pendingFrom_ = 0;   // the first of them
  bool holding_ = false;          // `held_` waits behind the pending empty lines
  Line held_;
  std::size_t faultLine_ = 0;        // the record over kMaxLineBytes, or the line of the unclosed quote
  std::size_t faultColumn_ = 0;      // the unclosed quote's column (0 when the record is too long)
  std::size_t faultRecordLine_ = 0;  // the record that ends inside the unclosed quote
};

// Where a record's fault is, for messages: "line 7, column 3", or for a fault on a later line of a record
// that spans lines, "line 7 (the fault on line 8, column 3)".
[[nodiscard]] std::string FaultPlace(std::size_t recordLine, const JsonParseResult& fault);

// True when the line holds only spaces, tabs, carriage returns and line feeds.
[[nodiscard]] bool IsBlankLine(std::string_view line);

}  // namespace corvane_tool
