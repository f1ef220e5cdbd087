#include "formats/RecordLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <string>
#include <system_error>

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

}  // namespace

bool IsBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::unique_ptr<RecordLines> RecordLines::Open(const std::string& path, std::istream& standardInput,
                                               std::string& problem) {
  std::unique_ptr<RecordLines> lines(new RecordLines());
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
  std::string_view text;
  while (NextAnyLine(text)) {
    if (!IsBlankLine(text)) ++count_;
  }
  if (tooLong_) {
    problem = "line " + std::to_string(lineNumber_ + 1) + " holds more than " + std::to_string(kMaxLineBytes >> 20) +
              " MiB, the most a line may hold";
    return false;
  }
  if (failed_) {
    problem = "read error";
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
  return true;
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
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  ++lineNumber_;
  return true;
}

bool RecordLines::Next(Line& line) {
  std::string_view text;
  while (NextAnyLine(text)) {
    if (IsBlankLine(text)) continue;
    line.number = lineNumber_;
    line.text = text;
    return true;
  }
  return false;
}

}  // namespace corvane_tool
