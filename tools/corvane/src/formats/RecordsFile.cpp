#include "formats/RecordsFile.h"

#include <ostream>

#include "value/Utf8.h"
#include "value/Value.h"

namespace corvane_tool {
namespace {

// The parser of the records; a CSV file's header line is read here, so the records are the lines after it.
bool MakeRecordParser(const RecordsSource& source, const std::string& command, OpenedRecords& opened,
                      std::ostream& err) {
  opened.count = opened.lines->count();
  if (!IsCsvRecords(source)) {
    opened.parser = std::make_unique<JsonRecordParser>();
    return true;
  }
  RecordLines::Line header;
  if (!opened.lines->Next(header)) return true;  // no lines at all: reported as a file without records
  JsonParseResult problem;
  // The parser keeps the notice for the whole run: the command's name is copied, the caller's may be a temporary.
  const auto notice = [&err, command](const std::string& text) {
    err << "corvane " << command << ": " << corvane::SanitizeUtf8(text) << '\n';
  };
  opened.parser = CsvRecordParser::FromHeader(header.text, source.dateColumns, problem, source.csv,
                                              {RecordsFileName(source.path), notice});
  if (opened.parser == nullptr) {
    err << "corvane " << command << ": " << corvane::SanitizeUtf8(RecordsFileName(source.path)) << ": "
        << FaultPlace(header.number, problem) << ": " << corvane::SanitizeUtf8(problem.message) << '\n';
    return false;
  }
  opened.count -= 1;
  return true;
}

}  // namespace

bool IsCsvRecords(const RecordsSource& source) {
  if (!source.format.empty()) return source.format == "csv";
  const std::string& path = source.path;
  return path.size() >= 4 && corvane::UpperAscii(path.substr(path.size() - 4)) == ".CSV";
}

std::string RecordsFileName(const std::string& path) {
  return path == "-" ? std::string("records file (standard input)") : "records file '" + path + "'";
}

bool OpenRecords(const RecordsSource& source, std::istream& in, const std::string& command, OpenedRecords& opened,
                 std::ostream& err) {
  const std::string name = corvane::SanitizeUtf8(RecordsFileName(source.path));
  std::string problem;
  opened.lines = RecordLines::Open(source.path, in, problem, {IsCsvRecords(source), source.csv.delimiter});
  if (opened.lines == nullptr) {
    err << "corvane " << command << ": cannot read " << name << ": " << problem << '\n';
    return false;
  }
  if (!MakeRecordParser(source, command, opened, err)) return false;
  if (opened.count == 0) {
    err << "corvane " << command << ": " << name << " holds no records (it is empty or has only blank lines"
        << (IsCsvRecords(source) ? " or a header" : "") << ")\n";
    return false;
  }
  return true;
}

}  // namespace corvane_tool
