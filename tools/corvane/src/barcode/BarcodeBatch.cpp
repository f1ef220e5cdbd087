#include "barcode/BarcodeBatch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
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
    problem = DrawingSizeProblem(options);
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

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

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
  std::string problem;
  std::unique_ptr<RecordLines> lines = RecordLines::Open(options.batchFile, in, problem);
  if (lines == nullptr) {
    err << "corvane barcode: cannot read " << corvane::SanitizeUtf8(name) << ": " << problem << '\n';
    return kExitUsage;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  if (!std::filesystem::is_directory(options.outDir, ec)) {
    err << "corvane barcode: cannot make the folder '" << corvane::SanitizeUtf8(options.outDir) << "'\n";
    return kExitUsage;
  }

  std::size_t total = lines->count();
  std::unique_ptr<RecordParser> parser;
  const bool csv = options.batchFile.size() >= 4 &&
                   corvane::UpperAscii(options.batchFile.substr(options.batchFile.size() - 4)) == ".CSV";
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
  const std::filesystem::path folder(options.outDir);
  const std::string extension = "." + options.format;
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
      refuse(line.number, "column " + std::to_string(parsed.column) + ": " + parsed.message);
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
    } else if (std::string why; !DrawBarcode(options, type, content, options.format, bytes, why)) {
      refuse(line.number, why);
    } else if (!WriteFile(folder / (stem + extension), bytes)) {
      refuse(line.number, "cannot write '" + (folder / (stem + extension)).string() + "'");
    } else {
      ++done.written;
    }
    progress.Update(i + 1);
  }
  progress.Finish();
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
