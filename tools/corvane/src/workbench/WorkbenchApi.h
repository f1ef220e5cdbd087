// The JSON API behind the formula workbench page (`corvane serve`); docs/workbench-api.md describes it.
//
//   GET  /api/session    the sample records, their fields, the template's formulas, the limits
//   GET  /api/functions  every function with its argument list
//   POST /api/evaluate   every formula on every sample record, with hints beside error values and SVG for barcodes
//   POST /api/explain    how the engine reads one formula: tree, plan, accumulator, likely mistakes
//   POST /api/barcode    one symbol drawn as SVG
//   POST /api/records    replace the sample records with pasted CSV or JSON Lines
//   GET  /api/template   read the template file again, with its version;  PUT /api/template  write it, unless
//                        it changed on disk since the version the page loaded
//
// The API is plain functions of (method, path, body), so tests and benchmarks drive it without a network.
// It serves one author: one engine evaluates every request in turn (a mutex keeps them apart), and its plan
// cache carries over from one keystroke to the next. Every request is bounded: body size (by the server),
// formula length and nesting, formula and record counts, text per cell, drawing bytes and evaluation time.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eval/EvalInputs.h"
#include "formats/CsvRecords.h"
#include "platform/FilePolicy.h"
#include "value/Value.h"

namespace corvane_tool {

inline constexpr std::size_t kMaxRequestBytes = 8u << 20;  // the server refuses longer bodies with 413
inline constexpr std::size_t kMaxFormulaBytes = 4096;
inline constexpr int kMaxFormulaNesting = 64;  // parentheses open at once
inline constexpr std::size_t kMaxFormulasPerRequest = 64;
inline constexpr std::size_t kMaxRecords = 10000;
inline constexpr std::size_t kMaxCellTextBytes = 2000;  // longer results are cut (the cell says so)
inline constexpr std::size_t kMaxSvgBytesPerReply = 8u << 20;
// Every answer is bounded: records whose table would be larger are refused (and not taken), and an evaluation
// whose answer grows past kMaxReplyBytes stops there, as it stops at its time budget.
inline constexpr std::size_t kMaxTableCells = 1000000;  // records x fields
inline constexpr std::size_t kMaxReplyBytes = 32u << 20;
inline constexpr std::size_t kMaxBarcodeContentBytes = 8192;
inline constexpr std::chrono::milliseconds kDefaultWorkBudget{2000};

// A named formula of the page: a template field, or a formula variable (VAR. or SUM.).
struct NamedFormula {
  std::string name;
  std::string formula;
};

struct WorkbenchSetup {
  EvalInputs inputs;                                          // --vars (under every record), --options, --state
  corvane::Value records = corvane::Value::NewArray();        // --records: hashes
  std::vector<NamedFormula> formulas;                         // --template, in file order
  std::string templatePath;                                   // "" when no --template was given
  corvane::FilePolicy files;                                  // LoadFile and cv_MemoRead reach
  std::chrono::milliseconds workBudget = kDefaultWorkBudget;  // evaluation time per request
};

struct ApiReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::string allow;  // a 405's methods that the path answers: "GET, PUT"
};

class WorkbenchApi {
 public:
  explicit WorkbenchApi(WorkbenchSetup setup);
  ~WorkbenchApi();
  WorkbenchApi(const WorkbenchApi&) = delete;
  WorkbenchApi& operator=(const WorkbenchApi&) = delete;

  // Answers one request; never throws. Unknown paths answer 404, wrong methods 405 with the methods allowed.
  [[nodiscard]] ApiReply Handle(std::string_view method, std::string_view path, std::string_view body);
  // The methods an API path answers ("GET, PUT"); "" when there is no such path.
  [[nodiscard]] static std::string AllowedMethods(std::string_view path);
  // Every API path, once each, in the order the routes list them.
  [[nodiscard]] static std::vector<std::string_view> Paths();

  struct Engines;
  struct Routes;

 private:
  ApiReply Session();
  ApiReply Functions();
  ApiReply Evaluate(std::string_view body);
  ApiReply Explain(std::string_view body);
  ApiReply Barcode(std::string_view body);
  ApiReply Records(std::string_view body);
  ApiReply ReadTemplate();
  ApiReply WriteTemplate(std::string_view body);

  std::mutex mutex_;
  WorkbenchSetup setup_;
  std::unique_ptr<Engines> engines_;
  std::size_t lastReplyBytes_ = 0;  // the room the next evaluation's reply starts with
};

// Why a formula cannot be taken: too long or nested too deep; "" when it can.
[[nodiscard]] std::string FormulaRefusal(std::string_view formula);

// The sample records as the page's table, in `json`; false with `problem` when the table would be larger than
// kMaxTableCells cells or kMaxReplyBytes bytes (the records are then refused, by the page and by --records).
bool RecordsJson(const corvane::Value& records, std::string& json, std::string& problem);

// Sample records from CSV (a header row naming the fields, cells written as `format` says) or JSON Lines;
// false with `problem` naming the line and column of the first fault, or the record limit. The CSV reader's
// notices (a detected delimiter, columns of texts that look like numbers) go to `notices` when given.
bool ParseSampleRecords(std::string_view text, bool csv, const std::vector<std::string>& dateColumns,
                        corvane::Value& records, std::string& problem, const CsvFormat& format = {},
                        std::vector<std::string>* notices = nullptr);

// The named formulas of a template file in file order, read as `corvane eval --template` reads it; false with
// `message` naming the file on failure.
bool LoadWorkbenchTemplate(const std::string& path, std::vector<NamedFormula>& formulas, std::string& message);

// The template file's text: a JSON object, one "name": "formula" per line, in the order given.
[[nodiscard]] std::string TemplateFileText(const std::vector<NamedFormula>& formulas);

}  // namespace corvane_tool
