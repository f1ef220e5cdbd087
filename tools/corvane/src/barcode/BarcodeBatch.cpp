#include "barcode/BarcodeBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>

#include "cli/ExitCodes.h"
#include "cli/ProgressBar.h"
#include "formats/CsvRecords.h"
#include "formats/RecordLines.h"
#include "value/Utf8.h"

namespace corvane_tool {
namespace {

using corvane::Value;

constexpr std::size_t kMaxFileStem = 100;

bool UsageProblem(const BarcodeOptions& options, std::ostream& err) {
  const char* problem = nullptr;
  if (options.outDir.empty()) {
    problem = "--batch needs --out-dir";
  } else if (options.contentGiven || !options.contentFile.empty() || !options.svgFile.empty() ||
             !options.pngFile.empty() || options.terminal) {
    problem =
        "--batch takes its contents from the file: leave out --content, --content-file, --svg, --png and "
        "--terminal";
  } else if (options.format != "svg" && options.format != "png") {
    problem = "--format is svg or png";
  } else {
    problem = DrawingSizeProblem(options, options.format);
  }
  if (problem != nullptr) err << "corvane barcode: " << problem << '\n';
  return problem != nullptr;
}

std::string LineStem(std::size_t line) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%06zu", line);
  return digits;
}

std::string TextEntry(const Value& record, std::string_view key, bool& present) {
  const Value* value = record.HashRef()->Find(key);
  present = value != nullptr;
  return present ? corvane::ValorAString(*value) : std::string();
}

// The batch's output folder, open for the life of the batch: every file is made and renamed relative to it,
// so a name is never resolved through a link.
class OutputFolder {
 public:
  explicit OutputFolder(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_(path) {}
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] bool ok() const { return fd_ >= 0; }

  // Writes `bytes` as the file `name`: into a fresh file beside it (made exclusively, never through a link),
  // flushed to the disk, then renamed over the name, so a reader never sees half a drawing. A link at the
  // name is refused, and so is an existing file unless `overwrite`. "" when written, else why not.
  std::string Write(const std::string& name, const std::string& bytes, bool overwrite) {
    const std::string shown = "'" + (std::filesystem::path(path_) / name).string() + "'";
    struct stat existing {};
    if (::fstatat(fd_, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(existing.st_mode)) return shown + " is a link, which the batch never writes through";
      if (!S_ISREG(existing.st_mode)) return shown + " exists and is no regular file";
      if (!overwrite) return shown + " exists (--overwrite replaces it)";
    }
    std::string temporary;
    const int fd = CreateTemporary(name, temporary);
    if (fd < 0) return "cannot write " + shown + ": " + std::strerror(errno);
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written) {
      ::unlinkat(fd_, temporary.c_str(), 0);
      return "cannot write " + shown + ": " + std::strerror(written ? errno : error);
    }
    // Without --overwrite, a file made at the name meanwhile is kept (the rename refuses to replace it).
    if (!MoveInto(temporary, name, overwrite)) {
      const int renameError = errno;
      ::unlinkat(fd_, temporary.c_str(), 0);
      if (renameError == EEXIST) return shown + " exists (--overwrite replaces it)";
      return "cannot write " + shown + ": " + std::strerror(renameError);
    }
    return {};
  }

  // The renames reach the disk too.
  void Sync() const { (void)::fsync(fd_); }

 private:
  // A new file ".NAME.tmp-N" that did not exist before; -1 (errno set) when none can be made.
  int CreateTemporary(const std::string& name, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(next_++);
      const int fd = ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
  }

  // Renames `temporary` to `name`; without `overwrite` only when nothing is there (EEXIST otherwise). A file
  // system that cannot rename so gets a hard link, which refuses an existing name alike.
  bool MoveInto(const std::string& temporary, const std::string& name, bool overwrite) const {
    if (overwrite) return ::renameat(fd_, temporary.c_str(), fd_, name.c_str()) == 0;
    if (::renameat2(fd_, temporary.c_str(), fd_, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::linkat(fd_, temporary.c_str(), fd_, name.c_str(), 0) != 0) return false;
    ::unlinkat(fd_, temporary.c_str(), 0);
    return true;
  }

  static bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  int fd_;
  std::string path_;
  unsigned next_ = 0;
};

}  // namespace

bool IsSafeFileStem(const std::string& name) {
  if (name.empty() || name.size() > kMaxFileStem || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

int RunBarcodeBatch(const BarcodeOptions& options, std::istream& in, std::ostream& err, BatchSummary* summary) {
  if (UsageProblem(options, err)) return kExitUsage;
  const std::string name =
      options.batchFile == "-" ? std::string("batch file (standard input)") : "batch file '" + options.batchFile + "'";
  const bool csv = options.batchFile.size() >= 4 &&
                   corvane::UpperAscii(options.batchFile.substr(options.batchFile.size() - 4)) == ".CSV";
  std::string problem;
  std::unique_ptr<RecordLines> lines = RecordLines::Open(options.batchFile, in, problem, {csv, 0});
  if (lines == nullptr) {
    err << "corvane barcode: cannot read " << corvane::SanitizeUtf8(name) << ": " << problem << '\n';
    return kExitUsage;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  OutputFolder folder(options.outDir);
  if (!folder.ok()) {
    err << "corvane barcode: cannot make the folder '" << corvane::SanitizeUtf8(options.outDir) << "'\n";
    return kExitUsage;
  }

  std::size_t total = lines->count();
  std::unique_ptr<RecordParser> parser;
  if (csv) {
    RecordLines::Line header;
    if (lines->Next(header)) {
      JsonParseResult fault;
      parser = CsvRecordParser::FromHeader(header.text, {}, fault);
      if (parser == nullptr) {
        err << "corvane barcode: " << corvane::SanitizeUtf8(name) << ": line " << header.number << ": "
            << corvane::SanitizeUtf8(fault.message) << '\n';
        return kExitUsage;
      }
      --total;
    }
  } else {
    parser = std::make_unique<JsonRecordParser>();
  }
  if (total == 0 || parser == nullptr) {
    err << "corvane barcode: " << corvane::SanitizeUtf8(name) << " holds no symbols\n";
    return kExitUsage;
  }

  BatchSummary done;
  ProgressBar progress(err, options.progress, total);
  const std::string extension = "." + options.format;
  std::map<std::string, std::size_t> namedBy;  // each output file and the line of the record that names it
  std::string bytes;
  const auto refuse = [&](std::size_t line, const std::string& why) {
    ++done.refused;
    err << "corvane barcode: " << corvane::SanitizeUtf8(name) << ": line " << line << ": " << corvane::SanitizeUtf8(why)
        << '\n';
  };
  RecordLines::Line line;
  for (std::size_t i = 0; i < total && lines->Next(line); ++i) {
    const JsonParseResult parsed = parser->Parse(line.text);
    if (!parsed.ok) {
      // A record over several lines says on which of them the fault is.
      const std::string place = parsed.line > 1
                                    ? "the fault on line " + std::to_string(line.number + parsed.line - 1) + ", column "
                                    : "column ";
      refuse(line.number, place + std::to_string(parsed.column) + ": " + parsed.message);
      continue;
    }
    bool hasContent = false;
    bool hasType = false;
    bool hasFile = false;
    const std::string content = TextEntry(parsed.value, "content", hasContent);
    std::string type = TextEntry(parsed.value, "type", hasType);
    std::string stem = TextEntry(parsed.value, "file", hasFile);
    if (!hasType) type = options.type;
    if (!hasFile) stem = LineStem(line.number);
    if (!hasContent) {
      refuse(line.number, "the record has no \"content\"");
    } else if (type.empty()) {
      refuse(line.number, "the record has no \"type\", and no --type was given");
    } else if (!IsSafeFileStem(stem)) {
      refuse(line.number, "\"file\" must be a plain name (letters, digits, '.', '-', '_'; not starting with '.')");
    } else if (const auto [first, isNew] = namedBy.emplace(stem + extension, line.number); !isNew) {
      refuse(line.number, "the record names the file '" + first->first + "', as the record of line " +
                              std::to_string(first->second) + " does");
    } else if (std::string why; !DrawBarcode(options, type, content, options.format, bytes, why)) {
      refuse(line.number, why);
    } else if (why = folder.Write(stem + extension, bytes, options.overwrite); !why.empty()) {
      refuse(line.number, why);
    } else {
      ++done.written;
      if (const std::string warning = RawGs1Warning(options, content); !warning.empty()) {
        err << "corvane barcode: " << corvane::SanitizeUtf8(name) << ": line " << line.number
            << ": warning: " << warning << '\n';
      }
    }
    progress.Update(i + 1);
  }
  progress.Finish();
  folder.Sync();
  if (summary != nullptr) *summary = done;
  if (lines->Failed()) {
    err << "corvane barcode: cannot read " << corvane::SanitizeUtf8(name) << ": read error\n";
    return kExitUsage;
  }
  if (done.refused > 0) {
    err << "corvane barcode: " << done.written << " written, " << done.refused << " refused\n";
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace corvane_tool
