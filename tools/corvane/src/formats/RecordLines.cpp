#include "formats/RecordLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <string>
#include <system_error>

#include "formats/CsvRecords.h"

namespace corvane_tool {

// Where the bytes come from: the stream itself (copied to the spool file while counting, when it cannot be
// rewound), or the spool file on the second pass.
class RecordLines::Source {
 public:
  virtual ~Source() = default;
  // Up to `size` bytes into `data`; 0 at the end or on a read error (then `failed` is set).
  virtual std::size_t Read(char* data, std::size_t size, bool& failed) = 0;
};

namespace {

class StreamSource final : public RecordLines::Source {
 public:
  StreamSource(std::istream& stream, std::FILE* copy) : stream_(stream), copy_(copy) {}
  std::size_t Read(char* data, std::size_t size, bool& failed) override {
    stream_.read(data, static_cast<std::streamsize>(size));
    const auto got = static_cast<std::size_t>(stream_.gcount());
    if (stream_.bad() || (copy_ != nullptr && got > 0 && std::fwrite(data, 1, got, copy_) != got)) {
      failed = true;
      return 0;
    }
    return got;
  }

 private:
  std::istream& stream_;
  std::FILE* copy_;
};

class FileSource final : public RecordLines::Source {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  std::size_t Read(char* data, std::size_t size, bool& failed) override {
    const std::size_t got = std::fread(data, 1, size, file_);
    if (got == 0 && std::ferror(file_) != 0) failed = true;
    return got;
  }

 private:
  std::FILE* file_;
};

// The 1-based column of a byte offset, counting characters (UTF-8 lead bytes) as JSON faults do.
std::size_t CharacterColumn(std::string_view line, std::size_t offset) {
  return 1 +
         static_cast<std::size_t>(std::count_if(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(offset),
                                                [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string FaultPlace(std::size_t recordLine, const JsonParseResult& fault) {
  const std::string column = "column " + std::to_string(fault.column);
  if (fault.line <= 1) return "line " + std::to_string(recordLine) + ", " + column;
  return "line " + std::to_string(recordLine) + " (the fault on line " + std::to_string(recordLine + fault.line - 1) +
         ", " + column + ")";
}

bool IsBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::unique_ptr<RecordLines> RecordLines::Open(const std::string& path, std::istream& standardInput,
                                               std::string& problem, RecordFraming framing) {
  std::unique_ptr<RecordLines> lines(new RecordLines());
  lines->framing_ = framing;
  if (path == "-") {
    lines->stream_ = &standardInput;
  } else {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      problem = "is a directory";
      return nullptr;
    }
    lines->file_ = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*lines->file_) {
      problem = std::strerror(errno);
      return nullptr;
    }
    lines->stream_ = lines->file_.get();
  }
  if (!lines->CountAndRewind(problem)) return nullptr;
  return lines;
}

RecordLines::~RecordLines() {
  if (spool_ != nullptr) std::fclose(spool_);
}

bool RecordLines::CountAndRewind(std::string& problem) {
  buffer_.resize(kChunkBytes);
  const std::streampos start = stream_->tellg();
  const bool rewindable = start != std::streampos(-1);
  if (!rewindable) {
    spool_ = std::tmpfile();
    if (spool_ == nullptr) {
      problem = std::string("cannot make a temporary copy: ") + std::strerror(errno);
      return false;
    }
  }
  source_ = std::make_unique<StreamSource>(*stream_, spool_);
  for (Line line; NextRecord(line);) ++count_;
  if (failed_) {
    problem = FaultText();
    return false;
  }

  if (rewindable) {
    stream_->clear();
    stream_->seekg(start);
    if (!*stream_) {
      problem = "cannot read it a second time";
      return false;
    }
    source_ = std::make_unique<StreamSource>(*stream_, nullptr);
  } else {
    if (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0) {
      problem = std::string("cannot make a temporary copy: ") + std::strerror(errno);
      return false;
    }
    source_ = std::make_unique<FileSource>(spool_);
  }
  begin_ = end_ = 0;
  atEnd_ = false;
  lineNumber_ = 0;
  headerRead_ = false;
  pendingEmpty_ = 0;
  holding_ = false;
  return true;
}

std::string RecordLines::FaultText() const {
  const std::string cap = std::to_string(kMaxLineBytes >> 20) + " MiB";
  if (tooLong_ && faultLine_ != 0) {
    return "the record starting at line " + std::to_string(faultLine_) + " holds more than " + cap +
           ", the most a record may hold";
  }
  if (tooLong_)
    return "line " + std::to_string(lineNumber_ + 1) + " holds more than " + cap + ", the most a line may hold";
  if (faultRecordLine_ == 0) return "read error";
  const std::string quote = "line " + std::to_string(faultLine_) + ", column " + std::to_string(faultColumn_);
  const std::string never = "is never closed: the file ends inside it";
  if (faultLine_ == faultRecordLine_) return quote + ": the quoted cell that opens here " + never;
  return "line " + std::to_string(faultRecordLine_) + ": the record starting here has a quoted cell opening at " +
         quote + " that " + never;
}

bool RecordLines::Refill() {
  begin_ = 0;
  end_ = atEnd_ ? 0 : source_->Read(buffer_.data(), buffer_.size(), failed_);
  if (end_ == 0) atEnd_ = true;
  return end_ > 0;
}

bool RecordLines::NextAnyLine(std::string_view& text) {
  joined_.clear();
  bool pending = false;  // bytes of the line were moved to joined_ (an empty last line is no line)
  for (;;) {
    const char* const from = buffer_.data() + begin_;
    const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_));
    if (newline != nullptr) {
      const auto length = static_cast<std::size_t>(newline - from);
      begin_ += length + 1;
      if (pending) {
        joined_.append(from, length);
        text = joined_;
      } else {
        text = std::string_view(from, length);
      }
      break;
    }
    if (end_ > begin_) {
      if (joined_.size() + (end_ - begin_) > kMaxLineBytes) {
        tooLong_ = failed_ = true;
        return false;
      }
      joined_.append(from, end_ - begin_);
      pending = true;
    }
    if (!Refill()) {
      if (!pending || failed_) return false;
      text = joined_;  // the last line, without a line end
      break;
    }
  }
  droppedCr_ = !text.empty() && text.back() == '\r';
  if (droppedCr_) text.remove_suffix(1);
  ++lineNumber_;
  return true;
}

bool RecordLines::Next(Line& line) { return NextRecord(line); }

bool RecordLines::NextRecord(Line& line) {
  if (framing_.csv) return NextCsvRecord(line);
  std::string_view text;
  while (NextAnyLine(text)) {
    if (IsBlankLine(text)) continue;
    line.number = lineNumber_;
    line.text = text;
    return true;
  }
  return false;
}

bool RecordLines::NextCsvRecord(Line& line) {
  if (holding_) {
    if (pendingEmpty_ > 0) {
      --pendingEmpty_;
      line.number = pendingFrom_++;
      line.text = {};
      return true;
    }
    holding_ = false;
    line = held_;
    return true;
  }
  std::string_view text;
  while (NextAnyLine(text)) {
    // Past the header of a one-column file an empty line is a record with an empty cell, unless only empty
    // lines follow it; everywhere else blank lines are skipped.
    const bool keepsEmpty = headerRead_ && oneColumn_;
    if (keepsEmpty ? text.empty() : IsBlankLine(text)) {
      if (keepsEmpty && pendingEmpty_++ == 0) pendingFrom_ = lineNumber_;
      continue;
    }
    if (!JoinCsvLines(text, line)) return false;
    if (!headerRead_) {
      headerRead_ = true;
      delimiter_ = CsvDelimiter(line.text, framing_.delimiter);
      oneColumn_ = CsvHasOneColumn(line.text, delimiter_);
      return true;
    }
    if (pendingEmpty_ == 0) return true;
    held_ = line;
    holding_ = true;
    return NextCsvRecord(line);
  }
  return false;
}

bool RecordLines::JoinCsvLines(std::string_view first, Line& line) {
  line.number = lineNumber_;
  // The header is read as its delimiter is detected from it: every quote opens or closes.
  const char delimiter = headerRead_ ? delimiter_ : 0;
  std::string_view current = first;
  CsvLineEnd end = ScanCsvLine(current, false, delimiter);
  if (!end.inQuotes) {
    line.text = first;
    return true;
  }
  record_.assign(first);
  std::size_t quoteLine = 0;
  std::size_t quoteColumn = 0;
  for (;;) {
    if (end.quoteAt != std::string_view::npos) {
      quoteLine = lineNumber_;
      quoteColumn = CharacterColumn(current, end.quoteAt);
    }
    if (!end.inQuotes) break;
    record_.append(droppedCr_ ? "\r\n" : "\n");
    if (!NextAnyLine(current)) {
      if (!failed_) {
        failed_ = true;
        faultRecordLine_ = line.number;
        faultLine_ = quoteLine;
        faultColumn_ = quoteColumn;
      }
      return false;
    }
    if (record_.size() + current.size() > kMaxLineBytes) {
      tooLong_ = failed_ = true;
      faultLine_ = line.number;
      return false;
    }
    record_.append(current);
    end = ScanCsvLine(current, true, delimiter);
  }
  line.text = record_;
  return true;
}

}  // namespace corvane_tool
