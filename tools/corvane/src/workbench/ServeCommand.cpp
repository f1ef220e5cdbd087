#include "workbench/ServeCommand.h"

#include "formats/CsvRecords.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/ExitCodes.h"
#include "eval/EvalInputs.h"
#include "formats/JsonInput.h"
#include "value/Utf8.h"
#include "workbench/HostGuard.h"
#include "workbench/WorkbenchApi.h"
#include "workbench/WorkbenchServer.h"

namespace corvane_tool {
namespace {

bool LoadRecords(const ServeOptions& options, std::istream& in, WorkbenchSetup& setup, std::ostream& err) {
  if (options.recordsFile.empty()) return true;
  const FileReadResult file = ReadInputFile(options.recordsFile, in);
  std::string problem = file.message;
  const bool csv = options.recordsFile.ends_with(".csv");
  const CsvFormat format{options.csvDelimiter, options.decimalComma, options.dateFormat};
  std::vector<std::string> notices;
  std::string table;
  const bool read =
      file.ok && ParseSampleRecords(file.bytes, csv, options.dateColumns, setup.records, problem, format, &notices) &&
      RecordsJson(setup.records, table, problem);  // records the page cannot show are refused here as there
  const std::string name = "records file '" + corvane::SanitizeUtf8(options.recordsFile) + "'";
  for (const std::string& notice : notices)
    err << "corvane serve: " << name << ": " << corvane::SanitizeUtf8(notice) << '\n';
  if (!read) {
    err << "corvane serve: " << name << ": " << corvane::SanitizeUtf8(problem) << '\n';
    return false;
  }
  return true;
}

// A template file that does not exist yet is made by the page's first save.
bool LoadTemplate(const std::string& path, WorkbenchSetup& setup, std::ostream& err) {
  setup.templatePath = path;
  std::error_code ignored;
  if (path.empty() || !std::filesystem::exists(path, ignored)) return true;
  std::string message;
  if (!LoadWorkbenchTemplate(path, setup.formulas, message)) {
    err << "corvane serve: " << corvane::SanitizeUtf8(message) << '\n';
    return false;
  }
  return true;
}

}  // namespace

int RunServe(const ServeOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  WorkbenchSetup setup;
  if (!LoadEvalInputs("serve", options.varsFile, options.optionsFile, options.stateFile, in, setup.inputs, err) ||
      !LoadRecords(options, in, setup, err) || !LoadTemplate(options.templateFile, setup, err)) {
    return kExitUsage;
  }
  try {
    setup.files = corvane::FilePolicy::Beneath(std::filesystem::current_path().string());
  } catch (const std::exception& e) {
    err << "corvane serve: cannot confine file reads to the working folder: " << corvane::SanitizeUtf8(e.what())
        << '\n';
    return kExitUsage;
  }
  WorkbenchApi api(std::move(setup));
  WorkbenchServer server(api);
  std::string problem;
  if (!server.Bind(options.host, options.port, problem)) {
    err << "corvane serve: " << problem << '\n';
    return kExitUsage;
  }
  if (!HostGuard::IsLoopback(options.host)) {
    err << "corvane serve: warning: listening on " << options.host << ", reachable from other machines\n";
  }
  out << "corvane serve: the formula workbench is at " << server.Address() << " (Ctrl-C stops it)" << std::endl;
  server.Serve();
  return kExitOk;
}

}  // namespace corvane_tool
