// The records file of a report run, read line by line and never held whole.
//
// A run must know its number of records before the first one is evaluated (every record's execution state
// carries it), so the file is read twice: once to count its non-blank lines, then again to parse them as the
// run reaches them. A file that can be rewound (a regular file, an in-memory stream) is read in place both
// times. Anything else (a pipe, a terminal, process substitution) is copied to an anonymous temporary file
// during the counting pass, so the second pass reads that copy; memory stays bounded by the longest line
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
#pragma once

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane_tool {

class RecordLines {
 public:
  struct Line {
    std::size_t number = 0;  // 1-based line of the file
    std::string_view text;   // without its line end; valid until the next call of Next
  };

  // Opens the file ("-" names `standardInput`) and counts its records. nullptr when the file cannot be
  // opened or read; `problem` then holds the reason ("No such file or directory", "is a directory", ...).
  [[nodiscard]] static std::unique_ptr<RecordLines> Open(const std::string& path, std::istream& standardInput,
                                                         std::string& problem);

  RecordLines(const RecordLines&) = delete;
  RecordLines& operator=(const RecordLines&) = delete;
  ~RecordLines();

  // The number of non-blank lines, counted when the file was opened.
  [[nodiscard]] std::size_t count() const { return count_; }
  // The next non-blank line; false at the end of the file or after a read error.
  bool Next(Line& line);
  // A read error (or a line over kMaxLineBytes) ended the lines early.
  [[nodiscard]] bool Failed() const { return failed_; }

  // The most bytes one line may hold: a record far larger than any report's, and a file without line ends
  // (such as /dev/zero) is refused when it reaches it instead of filling the memory.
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

  std::unique_ptr<std::ifstream> file_;  // the opened path; unused for the standard input
  std::istream* stream_ = nullptr;       // what the counting pass reads
  std::FILE* spool_ = nullptr;           // the copy of a stream that cannot be rewound
  std::unique_ptr<Source> source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  bool tooLong_ = false;  // the line being read passed kMaxLineBytes
  std::string joined_;    // a line that spans refills of the buffer
  std::size_t lineNumber_ = 0;
  std::size_t count_ = 0;
};

// True when the line holds only spaces, tabs, carriage returns and line feeds.
[[nodiscard]] bool IsBlankLine(std::string_view line);

}  // namespace corvane_tool
