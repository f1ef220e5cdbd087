#include "workbench/WorkbenchApi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "barcode/TBarcodeUtil.h"
#include "barcode/drawing/BarcodeDrawing.h"
#include "eval/EvalEngine.h"
#include "eval/ReportRun.h"
#include "eval/ResultErrors.h"
#include "evaluador/FunctionCatalogue.h"
#include "evaluador/Scanner.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "explain/ErrorHints.h"
#include "explain/ExplainCommand.h"
#include "explain/FormulaExplanation.h"
#include "formats/CsvOutput.h"
#include "formats/CsvRecords.h"
#include "formats/JsonInput.h"
#include "formats/JsonOutput.h"
#include "formats/RecordLines.h"
#include "formats/TemplateFile.h"
#include "funciones/TFuncFormulas.h"
#include "platform/RuntimeError.h"
#include "platform/RuntimeErrorPolicy.h"

namespace corvane_tool {

using corvane::Value;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Request documents are small tables; nothing the page sends nests deeper than this.
constexpr int kMaxRequestJsonDepth = 16;
// The hints keep what they learnt of every formula text; a long session of typing starts them afresh now and then.
constexpr int kRequestsPerHints = 500;
constexpr int kMatrixModulePixels = 3;
constexpr int kLinearModulePixels = 2;

ApiReply Reply(int status, std::string body) {
  ApiReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

ApiReply Problem(int status, const std::string& message) {
  return Reply(status, "{\"error\":" + JsonString(message) + "}");
}

// True when brackets and braces outside strings nest deeper than `limit`: checked before parsing, so that no
// request can make a parser or a later walk of the document recurse far.
bool NestsTooDeep(std::string_view json, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The request body as a JSON object; false with the reply to send when it is not one.
bool ParseRequest(std::string_view body, Json& request, ApiReply& refusal) {
  if (NestsTooDeep(body, kMaxRequestJsonDepth)) {
    refusal = Problem(400, "the request nests deeper than " + std::to_string(kMaxRequestJsonDepth) + " levels");
    return false;
  }
  request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object()) {
    refusal = Problem(400, "the request body must be a JSON object");
    return false;
  }
  return true;
}

std::string StringField(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

long long IntegerField(const Json& object, const char* key, long long fallback) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return fallback;
  const double value = it->get<double>();
  if (!(value > -1e9 && value < 1e9)) return fallback;
  return static_cast<long long>(value);
}

// The formulas of a request: [{"name": N, "formula": F}, ...]; false with the refusal when malformed.
bool ReadFormulas(const Json& request, std::vector<NamedFormula>& formulas, ApiReply& refusal) {
  const auto it = request.find("formulas");
  if (it == request.end() || !it->is_array()) {
    refusal = Problem(400, "\"formulas\" must be an array of {\"name\", \"formula\"}");
    return false;
  }
  if (it->size() > kMaxFormulasPerRequest) {
    refusal = Problem(413, "at most " + std::to_string(kMaxFormulasPerRequest) + " formulas per request");
    return false;
  }
  for (const Json& entry : *it) {
    if (!entry.is_object() || !entry.contains("formula") || !entry["formula"].is_string()) {
      refusal = Problem(400, "every formula must be an object with a \"formula\" text");
      return false;
    }
    formulas.push_back({StringField(entry, "name"), entry["formula"].get<std::string>()});
  }
  return true;
}

// The variables under every record: the --vars file, then the page's formula variables (VAR. and SUM.).
Value BaseVariables(const Value& variables, const std::vector<NamedFormula>& formulas) {
  Value base = corvane::HashMerge(variables, Value());
  for (const NamedFormula& f : formulas) {
    if (IsFormulaVariableName(f.name) && FormulaRefusal(f.formula).empty())
      base.HashRef()->Set(f.name, Value(f.formula));
  }
  return base;
}

// The text cut to at most `limit` bytes without splitting a UTF-8 character.
std::string_view CutText(std::string_view text, std::size_t limit, bool& cut) {
  cut = text.size() > limit;
  if (!cut) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

const char* KindName(const Value& value) {
  switch (value.kind()) {
    case corvane::Kind::Nil: return "nil";
    case corvane::Kind::Logical: return "logical";
    case corvane::Kind::Number: return "number";
    case corvane::Kind::Text: return "text";
    case corvane::Kind::Date: return "date";
    case corvane::Kind::Timestamp: return "timestamp";
    case corvane::Kind::Array: return "array";
    case corvane::Kind::Hash: return "hash";
    case corvane::Kind::Object: return "object";
  }
  return "nil";
}

// A barcode description hash drawn as SVG; "" when the value is none or is refused.
std::string SymbolSvgOf(const Value& value) {
  if (!value.IsHash() || value.HashRef()->Find("barcodeTipo") == nullptr) return "";
  std::string problem;
  const std::optional<corvane::BarcodeSymbol> symbol = corvane::SymbolFromHash(value, problem);
  if (!symbol) return "";
  return corvane::SymbolSvg(*symbol, symbol->linear ? kLinearModulePixels : kMatrixModulePixels);
}

// One formula on one record, with the error it recorded.
Value EvaluateCell(EvalEngine& engine, const Value& formula, const Value& variables, std::string& lastError) {
  engine.ResetLastError();
  try {
    Value result = engine.Evaluate(formula, variables, false);
    lastError = engine.LastError();
    return result;
  } catch (const corvane::RuntimeError& error) {
    // The run-stopping fault of a report (an ordering of values without order) ends only this cell here.
    Value result(corvane::RuntimeErrorText(error));
    lastError = result.Text();
    return result;
  }
}

// The cell's JSON object: its text (a barcode's `texto`), kind, error and hint when it failed, drawing.
void AppendCell(std::string& cell, const Value& result, const std::string* errorText, const std::string* hint,
                const std::string& svg) {
  // A refused barcode (or any failed hash) reads as its error: the hash itself says nothing to the author.
  const std::string shown = errorText != nullptr && result.IsHash() ? *errorText
                            : result.IsHash() && !svg.empty() ? corvane::ValorAString(corvane::HashGet(result, "texto"))
                                                              : CsvValue(result);
  bool cut = false;
  cell += "{\"v\":";
  cell += JsonString(CutText(shown, kMaxCellTextBytes, cut));
  cell += ",\"k\":\"";
  cell += KindName(result);
  cell += '"';
  if (cut) cell += ",\"cut\":true";
  if (errorText != nullptr) {
    cell += ",\"e\":" + JsonString(CutText(*errorText, kMaxCellTextBytes, cut)) + ",\"h\":" + JsonString(*hint);
  }
  if (!svg.empty()) cell += ",\"svg\":" + JsonString(svg);
  cell += '}';
}

bool ValidTemplateNames(const std::vector<NamedFormula>& formulas, std::string& problem) {
  std::vector<std::string> seen;
  for (const NamedFormula& f : formulas) {
    if (f.name.empty()) {
      problem = "every formula of a template needs a name";
      return false;
    }
    if (std::find(seen.begin(), seen.end(), f.name) != seen.end()) {
      problem = "the name \"" + f.name + "\" is used twice";
      return false;
    }
    seen.push_back(f.name);
    if (const std::string refusal = FormulaRefusal(f.formula); !refusal.empty()) {
      problem = f.name + ": " + refusal;
      return false;
    }
  }
  return true;
}

std::string FormulasJson(const std::vector<NamedFormula>& formulas) {
  std::string json = "[";
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    if (i > 0) json += ',';
    json += "{\"name\":" + JsonString(formulas[i].name) + ",\"formula\":" + JsonString(formulas[i].formula) + "}";
  }
  return json + "]";
}

// The names of the records' fields, in order of first appearance.
std::vector<std::string> RecordFields(const Value& records) {
  std::vector<std::string> fields;
  std::unordered_set<std::string_view> seen;
  for (const Value& record : *records.ArrayRef()) {
    if (!record.IsHash()) continue;
    for (const auto& [name, value] : *record.HashRef()) {
      if (seen.insert(name).second) fields.push_back(name);
    }
  }
  return fields;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(std::size_t(written));
  }
  return true;
}

// A file made here and now beside the target: never one that is already there, and never through a link
// (a stale file or link left at the name is removed first, the link itself and not what it points to).
int CreateFresh(const std::string& path, mode_t mode) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags, mode);
  if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), kFlags, mode);
  return fd;
}

// The rename is durable once the folder that holds the name is synced too.
void SyncFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Written to a fresh file beside the target, synced, then renamed over it, so that a failed write or a crash
// leaves the old file whole; the new file keeps the old one's permissions (a private template stays private).
bool WriteFileWhole(const std::string& path, const std::string& text, std::string& problem) {
  const std::string temporary = path + ".saving";
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  const int fd = CreateFresh(temporary, replacing ? (old.st_mode & 07777) : 0666);
  if (fd < 0) {
    problem = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  // The mode given to open is narrowed by the umask; the old file's own permissions are set as they were.
  const bool written = (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    problem = "cannot write " + temporary + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    problem = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolderOf(path);
  return true;
}

// What the template file holds now, to tell whether it changed since the page loaded it: a hash of its bytes
// (its content decides, not its time) and its modification time for the author. A missing file is "missing".
struct FileVersion {
  std::string version = "missing";
  long long modifiedMs = 0;
  std::string text;
};

FileVersion FileVersionOf(const std::string& path) {
  FileVersion file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return file;
  file.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // 64-bit FNV-1a: a change detector, not a guard against someone forging a file.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : file.text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  file.version = std::to_string(file.text.size()) + "-" + hex;
  struct stat facts {};
  if (::stat(path.c_str(), &facts) == 0) {
    file.modifiedMs = static_cast<long long>(facts.st_mtim.tv_sec) * 1000 + facts.st_mtim.tv_nsec / 1000000;
  }
  return file;
}

std::string FileVersionJson(const FileVersion& file) {
  return "\"version\":" + JsonString(file.version) + ",\"modified\":" + std::to_string(file.modifiedMs);
}

// Why the template file these formulas make would not load again as these formulas, or "" when it would: the
// loader's own reading of the text decides (a lone "$date" is read as a date, not as a formula's name).
std::string ReloadRefusal(const std::string& path, const std::string& text, const std::vector<NamedFormula>& formulas) {
  TemplateFormulas read;
  std::string message;
  if (!ParseTemplateText(text, path, read, message)) return "the template would not load again: " + message;
  const bool same = std::equal(
      read.inFileOrder.begin(), read.inFileOrder.end(), formulas.begin(), formulas.end(),
      [](const auto& loaded, const NamedFormula& f) { return loaded.first == f.name && loaded.second == f.formula; });
  return same ? "" : "the template would not load again as these formulas";
}

// The 409 of a save whose file changed since the page loaded it: the file's state now, and its formulas when
// they load, so that the page can offer them instead of overwriting them.
ApiReply TemplateConflict(const std::string& path, const FileVersion& file) {
  std::string json =
      "{\"error\":" + JsonString("the template file changed on disk since it was loaded; reload it or overwrite it") +
      ",\"conflict\":true,\"templateFile\":" + JsonString(path) + "," + FileVersionJson(file);
  std::vector<NamedFormula> formulas;
  std::string message;
  if (file.version != "missing" && LoadWorkbenchTemplate(path, formulas, message)) {
    json += ",\"formulas\":" + FormulasJson(formulas);
  }
  return Reply(409, json + "}");
}

}  // namespace

bool RecordsJson(const Value& records, std::string& json, std::string& problem) {
  const std::size_t count = records.ArrayRef()->size();
  const std::vector<std::string> fields = RecordFields(records);
  if (!fields.empty() && count > kMaxTableCells / fields.size()) {
    problem = "the records make a table of " + std::to_string(count) + " records by " + std::to_string(fields.size()) +
              " fields; the workbench shows at most " + std::to_string(kMaxTableCells) + " cells";
    return false;
  }
  json = "{\"count\":" + std::to_string(count) + ",\"fields\":[";
  for (std::size_t i = 0; i < fields.size(); ++i) json += (i > 0 ? "," : "") + JsonString(fields[i]);
  json += "],\"rows\":[";
  bool first = true;
  for (const Value& record : *records.ArrayRef()) {
    if (!first) json += ',';
    first = false;
    json += '[';
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (json.size() > kMaxReplyBytes) {
        problem = "the records' table is longer than " + std::to_string(kMaxReplyBytes) + " bytes";
        return false;
      }
      if (i > 0) json += ',';
      const Value* value = record.IsHash() ? record.HashRef()->Find(fields[i]) : nullptr;
      bool cut = false;
      json += JsonString(value == nullptr ? std::string_view() : CutText(CsvValue(*value), kMaxCellTextBytes, cut));
    }
    json += ']';
  }
  json += "]}";
  return true;
}

struct WorkbenchApi::Engines {
  std::unique_ptr<EvalEngine> evaluator;
  std::shared_ptr<corvane::TEvaluadorFormulas> explainer = corvane::TEvaluadorFormulas::New();
  std::unique_ptr<ErrorHints> hints = std::make_unique<ErrorHints>();
  int requestsSinceHints = 0;

  explicit Engines(const corvane::FilePolicy& files) : evaluator(MakeConfinedFormulaEngine(files)) {
    explainer->Create();
    explainer->oFuncFormulas->host.files = files;
  }
};

std::string FormulaRefusal(std::string_view formula) {
  if (formula.size() > kMaxFormulaBytes) {
    return "the formula is longer than " + std::to_string(kMaxFormulaBytes) + " bytes";
  }
  if (corvane::DeepestParentheses(formula) > std::size_t(kMaxFormulaNesting)) {
    return "the formula nests parentheses deeper than " + std::to_string(kMaxFormulaNesting) + " levels";
  }
  return "";
}

bool ParseSampleRecords(std::string_view text, bool csv, const std::vector<std::string>& dateColumns, Value& records,
                        std::string& problem, const CsvFormat& format, std::vector<std::string>* notices) {
  CsvNotices said;
  if (notices != nullptr) said.print = [notices](const std::string& notice) { notices->push_back(notice); };
  // Cut into records as a records file is, so a pasted CSV export reads as the file would.
  std::istringstream in{std::string(text)};
  std::unique_ptr<RecordLines> lines = RecordLines::Open("-", in, problem, {csv, format.delimiter});
  if (lines == nullptr) return false;
  Value parsed = Value::NewArray();
  std::unique_ptr<RecordParser> parser;
  if (!csv) parser = std::make_unique<JsonRecordParser>();
  for (RecordLines::Line line; lines->Next(line);) {
    JsonParseResult result;
    if (!parser) {
      parser = CsvRecordParser::FromHeader(line.text, dateColumns, result, format, said);
      if (!parser) {
        problem = "line " + std::to_string(line.number) + ": " + result.message;
        return false;
      }
      continue;
    }
    if (parsed.ArrayRef()->size() == kMaxRecords) {
      problem = "more than " + std::to_string(kMaxRecords) + " records";
      return false;
    }
    result = parser->Parse(line.text);
    if (!result.ok) {
      problem = FaultPlace(line.number, result) + ": " + result.message;
      return false;
    }
    parsed.ArrayRef()->push_back(std::move(result.value));
  }
  records = std::move(parsed);
  return true;
}

std::string TemplateFileText(const std::vector<NamedFormula>& formulas) {
  std::string text = "{";
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    text += (i > 0 ? ",\n  " : "\n  ") + JsonString(formulas[i].name) + ": " + JsonString(formulas[i].formula);
  }
  return text + "\n}\n";
}

WorkbenchApi::WorkbenchApi(WorkbenchSetup setup)
    : setup_(std::move(setup)), engines_(std::make_unique<Engines>(setup_.files)) {}

WorkbenchApi::~WorkbenchApi() = default;

struct WorkbenchApi::Routes {
  struct Route {
    std::string_view method;
    std::string_view path;
    ApiReply (WorkbenchApi::*get)();
    ApiReply (WorkbenchApi::*post)(std::string_view);
  };
  static constexpr Route kAll[] = {
      {"GET", "/api/session", &WorkbenchApi::Session, nullptr},
      {"GET", "/api/functions", &WorkbenchApi::Functions, nullptr},
      {"POST", "/api/evaluate", nullptr, &WorkbenchApi::Evaluate},
      {"POST", "/api/explain", nullptr, &WorkbenchApi::Explain},
      {"POST", "/api/barcode", nullptr, &WorkbenchApi::Barcode},
      {"POST", "/api/records", nullptr, &WorkbenchApi::Records},
      {"GET", "/api/template", &WorkbenchApi::ReadTemplate, nullptr},
      {"PUT", "/api/template", nullptr, &WorkbenchApi::WriteTemplate},
  };
};

std::string WorkbenchApi::AllowedMethods(std::string_view path) {
  std::string allowed;
  for (const Routes::Route& route : Routes::kAll) {
    if (route.path == path) allowed += (allowed.empty() ? "" : ", ") + std::string(route.method);
  }
  return allowed;
}

std::vector<std::string_view> WorkbenchApi::Paths() {
  std::vector<std::string_view> paths;
  for (const Routes::Route& route : Routes::kAll) {
    if (std::find(paths.begin(), paths.end(), route.path) == paths.end()) paths.push_back(route.path);
  }
  return paths;
}

ApiReply WorkbenchApi::Handle(std::string_view method, std::string_view path, std::string_view body) {
  for (const Routes::Route& route : Routes::kAll) {
    if (route.path != path || route.method != method) continue;
    const std::lock_guard lock(mutex_);
    // The workbench answers a runtime error in its cell, whatever handler the process has installed: an
    // embedder's handler ends its process, and no request may do that.
    const corvane::ScopedRuntimeErrorCapture capture;
    try {
      return route.get != nullptr ? (this->*route.get)() : (this->*route.post)(body);
    } catch (const std::exception& e) {
      return Problem(500, std::string("internal error: ") + e.what());
    }
  }
  const std::string allowed = AllowedMethods(path);
  if (allowed.empty()) return Problem(404, "no such API path");
  ApiReply reply = Problem(405, "method not allowed: " + std::string(path) + " answers " + allowed);
  reply.allow = allowed;
  return reply;
}

ApiReply WorkbenchApi::Session() {
  std::string records;
  std::string problem;
  if (!RecordsJson(setup_.records, records, problem)) return Problem(413, problem);
  std::string json = "{\"records\":" + records + ",\"formulas\":" + FormulasJson(setup_.formulas);
  json += ",\"templateFile\":" + JsonString(setup_.templatePath);
  json += ",\"limits\":{\"formulaBytes\":" + std::to_string(kMaxFormulaBytes) +
          ",\"nesting\":" + std::to_string(kMaxFormulaNesting) +
          ",\"formulas\":" + std::to_string(kMaxFormulasPerRequest) + ",\"records\":" + std::to_string(kMaxRecords) +
          ",\"requestBytes\":" + std::to_string(kMaxRequestBytes) +
          ",\"replyBytes\":" + std::to_string(kMaxReplyBytes) + ",\"tableCells\":" + std::to_string(kMaxTableCells) +
          ",\"workMilliseconds\":" + std::to_string(setup_.workBudget.count()) + "}}";
  return Reply(200, json);
}

ApiReply WorkbenchApi::Functions() {
  std::string json = "[";
  bool first = true;
  for (const corvane::FunctionFacts& f : corvane::FunctionCatalogue()) {
    if (!first) json += ',';
    first = false;
    json += "{\"name\":" + JsonString(f.name) + ",\"arguments\":" + JsonString(f.arguments) +
            ",\"fewest\":" + std::to_string(f.fewest) +
            ",\"most\":" + (f.most == corvane::kAnyArgumentCount ? std::string("null") : std::to_string(f.most)) +
            ",\"route\":" + JsonString(corvane::RouteName(f.route)) + ",\"phrase\":" + JsonString(ArityPhrase(f)) +
            ",\"description\":" + JsonString(f.description) + ",\"example\":" + JsonString(f.example) + "}";
  }
  return Reply(200, json + "]");
}

// One evaluation of every formula on every sample record (or once on the variables alone when there are no
// records), as a report run plays them: the records are the detail records, and each record gets its index,
// the record count and its neighbours in the execution state, with the page controls' page and page count.
ApiReply WorkbenchApi::Evaluate(std::string_view body) {
  Json request;
  ApiReply refusal;
  std::vector<NamedFormula> formulas;
  if (!ParseRequest(body, request, refusal) || !ReadFormulas(request, formulas, refusal)) return refusal;
  const Json state = request.contains("state") && request["state"].is_object() ? request["state"] : Json::object();
  const long long page = IntegerField(state, "page", 1);
  const long long pages = IntegerField(state, "pages", 1);
  const long long chosenRecord = IntegerField(state, "record", -1);

  Engines& engines = *engines_;
  if (++engines.requestsSinceHints > kRequestsPerHints) {
    engines.hints = std::make_unique<ErrorHints>();
    engines.requestsSinceHints = 0;
  }
  EvalEngine& engine = *engines.evaluator;
  const std::size_t count = setup_.records.ArrayRef()->size();
  const EvalInputs inputs{BaseVariables(setup_.inputs.variables, formulas), setup_.inputs.options, setup_.inputs.state};
  ReportRun run(engine, inputs, setup_.records, count);
  run.SetState("nPaginaActual", Value::Integer(double(page)));
  run.SetState("nTotalPaginas", Value::Integer(double(pages)));

  // A formula variable's column evaluates the variable by its name, so that its value is computed once per
  // record and then found in the engine's cache by the formulas that use it.
  std::vector<Value> texts;
  std::vector<bool> refused;
  std::string json;
  json.reserve(lastReplyBytes_);
  json += "{\"columns\":[";
  for (std::size_t f = 0; f < formulas.size(); ++f) {
    const std::string refusal = FormulaRefusal(formulas[f].formula);
    refused.push_back(!refusal.empty());
    const bool variable = IsFormulaVariableName(formulas[f].name) && refusal.empty();
    texts.emplace_back(variable ? formulas[f].name : formulas[f].formula);
    json += (f > 0 ? "," : "") + std::string("{\"name\":") + JsonString(formulas[f].name) +
            ",\"refused\":" + JsonString(refusal) + "}";
  }
  json += "],\"rows\":[";

  // Formula variables are evaluated first on every record, so that each is computed there, with its own last
  // error, and the formulas that use it find it in the engine's cache; the reply keeps the page's order.
  std::vector<std::size_t> order;
  for (std::size_t f = 0; f < formulas.size(); ++f) {
    if (IsFormulaVariableName(formulas[f].name)) order.push_back(f);
  }
  for (std::size_t f = 0; f < formulas.size(); ++f) {
    if (!IsFormulaVariableName(formulas[f].name)) order.push_back(f);
  }
  std::vector<std::string> cells(formulas.size());  // one record's cells, their room kept from record to record
  const Clock::time_point deadline = Clock::now() + setup_.workBudget;
  // A formula still running at the deadline stops there, so the budget holds inside one cell too.
  engine.StopAt(deadline);
  struct NoDeadline {
    EvalEngine& engine;
    ~NoDeadline() { engine.StopAt(Clock::time_point::max()); }
  } noDeadline{engine};
  std::map<std::pair<std::size_t, std::string>, std::string> hints;  // (formula, error) -> hint, this request
  std::size_t svgBytes = 0;
  std::size_t evaluated = 0;
  bool outOfTime = false;
  bool outOfRoom = false;
  const std::size_t rows = std::max<std::size_t>(count, 1);
  for (std::size_t i = 0; i < rows && !outOfTime && !outOfRoom; ++i) {
    const Value variables = run.Enter(count > 0 ? static_cast<long long>(i) : chosenRecord);
    std::size_t rowBytes = 0;
    for (const std::size_t f : order) {
      std::string& cell = cells[f];
      cell.clear();
      if (refused[f]) {
        cell = "null";
        continue;
      }
      if (Clock::now() > deadline || json.size() + rowBytes > kMaxReplyBytes) {
        (Clock::now() > deadline ? outOfTime : outOfRoom) = true;
        cell = "null";
        continue;
      }
      std::string lastError;
      const Value result = EvaluateCell(engine, texts[f], variables, lastError);
      ++evaluated;
      std::string svg = SymbolSvgOf(result);
      if (svgBytes + svg.size() > kMaxSvgBytesPerReply) svg.clear();
      svgBytes += svg.size();
      std::string errorText;
      const std::string* hint = nullptr;
      if (errorText = FailureOf(result, lastError); !errorText.empty()) {
        const auto key = std::make_pair(f, errorText);
        auto found = hints.find(key);
        if (found == hints.end()) {
          found = hints.emplace(key, engines.hints->For(formulas[f].formula, errorText, variables)).first;
        }
        hint = &found->second;
      }
      AppendCell(cell, result, hint != nullptr ? &errorText : nullptr, hint, svg);
      rowBytes += cell.size();
    }
    json += i > 0 ? ",[" : "[";
    for (std::size_t f = 0; f < cells.size(); ++f) {
      if (f > 0) json += ',';
      json += cells[f];
    }
    json += ']';
  }
  json +=
      "],\"evaluated\":" + std::to_string(evaluated) + ",\"complete\":" + (outOfTime || outOfRoom ? "false" : "true");
  if (outOfTime) {
    json += ",\"reason\":" + JsonString("stopped after " + std::to_string(setup_.workBudget.count()) +
                                        " ms of evaluation; the cells left empty were not evaluated");
  } else if (outOfRoom) {
    json += ",\"reason\":" + JsonString("stopped at an answer of " + std::to_string(kMaxReplyBytes) +
                                        " bytes; the cells left empty were not evaluated");
  }
  json += '}';
  lastReplyBytes_ = json.size();
  return Reply(200, std::move(json));
}

ApiReply WorkbenchApi::Explain(std::string_view body) {
  Json request;
  ApiReply refusal;
  if (!ParseRequest(body, request, refusal)) return refusal;
  const std::string formula = StringField(request, "formula");
  if (const std::string refused = FormulaRefusal(formula); !refused.empty()) return Problem(422, refused);
  std::vector<NamedFormula> formulas;
  if (request.contains("formulas") && !ReadFormulas(request, formulas, refusal)) return refusal;
  // The sample the explanation checks names against: the variables, the formula variables and the chosen
  // record's fields; with none of them there is no sample and no name is called missing.
  Value sample = BaseVariables(setup_.inputs.variables, formulas);
  const std::size_t count = setup_.records.ArrayRef()->size();
  if (count > 0) {
    const long long chosen = std::clamp<long long>(IntegerField(request, "record", 0), 0, (long long)count - 1);
    sample = RecordVariables(sample, (*setup_.records.ArrayRef())[std::size_t(chosen)]);
  }
  const bool hasSample = !sample.HashRef()->empty();
  const FormulaExplanation explanation = ExplainFormula(*engines_->explainer, formula, hasSample ? &sample : nullptr);
  return Reply(200, ExplanationJson(explanation));
}

ApiReply WorkbenchApi::Barcode(std::string_view body) {
  Json request;
  ApiReply refusal;
  if (!ParseRequest(body, request, refusal)) return refusal;
  const std::string content = StringField(request, "content");
  const std::string type = StringField(request, "type");
  if (content.size() > kMaxBarcodeContentBytes) {
    return Problem(413, "the content is longer than " + std::to_string(kMaxBarcodeContentBytes) + " bytes");
  }
  const Value hash = corvane::TBarcodeUtil::New()->Crear(Value(content), Value(type));
  std::string problem;
  const std::optional<corvane::BarcodeSymbol> symbol = corvane::SymbolFromHash(hash, problem);
  if (!symbol) {
    return Reply(200,
                 "{\"error\":" + JsonString(problem) + ",\"hint\":" + JsonString(BarcodeHint(problem, content)) + "}");
  }
  const std::string svg = corvane::SymbolSvg(*symbol, symbol->linear ? kLinearModulePixels : kMatrixModulePixels);
  return Reply(200, "{\"type\":" + JsonString(symbol->type) + ",\"text\":" + JsonString(symbol->text) +
                        ",\"svg\":" + JsonString(svg) + "}");
}

ApiReply WorkbenchApi::Records(std::string_view body) {
  Json request;
  ApiReply refusal;
  if (!ParseRequest(body, request, refusal)) return refusal;
  const std::string format = StringField(request, "format");
  if (format != "csv" && format != "jsonl") return Problem(400, "\"format\" is \"csv\" or \"jsonl\"");
  std::vector<std::string> dateColumns;
  if (const auto it = request.find("dateColumns"); it != request.end() && it->is_array()) {
    for (const Json& name : *it) {
      if (name.is_string()) dateColumns.push_back(name.get<std::string>());
    }
  }
  CsvFormat cells;
  if (const std::string delimiter = StringField(request, "delimiter");
      !delimiter.empty() && !ParseCsvDelimiter(delimiter, cells.delimiter)) {
    return Problem(400, "\"delimiter\" is \",\", \";\", \"|\" or a tab");
  }
  cells.decimalComma = request.value("decimalComma", false) == true;
  cells.dateFormat = StringField(request, "dateFormat");
  Value records;
  std::string problem;
  std::vector<std::string> notices;
  if (!ParseSampleRecords(StringField(request, "text"), format == "csv", dateColumns, records, problem, cells,
                          &notices)) {
    return Problem(422, problem);
  }
  // The answer is made before the records are taken, so that records it cannot show leave the session as it was.
  std::string json;
  if (!RecordsJson(records, json, problem)) return Problem(413, problem);
  json.pop_back();
  json += ",\"notices\":[";
  for (std::size_t i = 0; i < notices.size(); ++i) json += (i > 0 ? "," : "") + JsonString(notices[i]);
  json += "]}";
  setup_.records = std::move(records);
  return Reply(200, std::move(json));
}

ApiReply WorkbenchApi::ReadTemplate() {
  if (setup_.templatePath.empty()) return Problem(409, "the server was started without --template");
  // The version is taken before the file is read, so that a change in between shows as a conflict at the
  // next save rather than being lost.
  const FileVersion file = FileVersionOf(setup_.templatePath);
  std::vector<NamedFormula> formulas;
  std::string message;
  if (!LoadWorkbenchTemplate(setup_.templatePath, formulas, message)) return Problem(422, message);
  std::string json = "{\"templateFile\":" + JsonString(setup_.templatePath) +
                     ",\"formulas\":" + FormulasJson(formulas) + "," + FileVersionJson(file) + "}";
  setup_.formulas = std::move(formulas);
  return Reply(200, std::move(json));
}

ApiReply WorkbenchApi::WriteTemplate(std::string_view body) {
  if (setup_.templatePath.empty()) return Problem(409, "the server was started without --template");
  Json request;
  ApiReply refusal;
  std::vector<NamedFormula> formulas;
  if (!ParseRequest(body, request, refusal) || !ReadFormulas(request, formulas, refusal)) return refusal;
  std::string problem;
  if (formulas.empty()) return Problem(422, "a template holds at least one formula");
  if (!ValidTemplateNames(formulas, problem)) return Problem(422, problem);
  const std::string text = TemplateFileText(formulas);
  if (problem = ReloadRefusal(setup_.templatePath, text, formulas); !problem.empty()) return Problem(422, problem);
  // A save that names the version it loaded overwrites only that version; one without a version (a script's)
  // writes unconditionally.
  if (const auto loaded = request.find("version"); loaded != request.end() && loaded->is_string()) {
    const FileVersion now = FileVersionOf(setup_.templatePath);
    if (now.version != loaded->get<std::string>()) return TemplateConflict(setup_.templatePath, now);
  }
  if (!WriteFileWhole(setup_.templatePath, text, problem)) return Problem(500, problem);
  setup_.formulas = formulas;
  return Reply(200, "{\"templateFile\":" + JsonString(setup_.templatePath) +
                        ",\"saved\":" + std::to_string(formulas.size()) + "," +
                        FileVersionJson(FileVersionOf(setup_.templatePath)) + "}");
}

bool LoadWorkbenchTemplate(const std::string& path, std::vector<NamedFormula>& formulas, std::string& message) {
  std::istringstream noInput;
  TemplateFormulas loaded;
  if (!LoadTemplateFile(path, noInput, loaded, message)) return false;
  formulas.clear();
  for (auto& [name, formula] : loaded.inFileOrder) formulas.push_back({std::move(name), std::move(formula)});
  return true;
}

}  // namespace corvane_tool
