#include "CommandLine.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <ostream>
#include <string>

#include "EvalCommand.h"

#ifndef CORVANE_VERSION
#define CORVANE_VERSION "unknown"
#endif

namespace corvane_tool {
namespace {

constexpr const char* kEvalDescription = "Evaluate formulas on one engine and print each result";

constexpr const char* kEvalFooter = R"(Each FORMULA is evaluated, in the order given, on one formula engine (New, Create).
--options is applied with SetOpciones, then --state with SetEstadoEjecucion; every
formula is evaluated (EvaluarFormula, or EvaluarCondicion with --condition) with the
variables of --vars, so the last error and the caches carry over from one to the next.

Input files (--vars, --options, --state) hold a JSON object at top level;
'-' reads the file from standard input (at most one of the three). JSON maps to values:
  null -> nil; true/false -> logical; a string -> text; an array -> array;
  a number without "." or exponent -> integer (0 decimals);
  a number with "." -> a number with as many decimals as digits follow the "." (1000.00 -> 2);
  a number with an exponent -> decimals as digits after "." if any, else 0;
  {"$date": "YYYY-MM-DD"} or {"$date": ""} -> date (empty date for "");
  {"$timestamp": "YYYY-MM-DDTHH:MM:SS[.mmm]"} -> timestamp;
  any other object -> hash, keys in file order.

Output: one readable line per formula, or with --json one JSON object per line:
  {"formula": F, "kind": K, "value": V, "decimals": D, "text": T, "display": S, "lastError": E}
  K: nil, logical, number, text, date, timestamp, array, hash or object.
  V: the value as JSON (null, true/false, number, string, date "YYYY-MM-DD" or "",
     timestamp "YYYY-MM-DDTHH:MM:SS.mmm", array, object in key order; an object value is null).
  D: the number's decimal count (numbers only). T: the text form. S: the display text.
  E: the engine's last error after that formula. Bytes that are not UTF-8 print as U+FFFD.
With --condition each formula is a condition and the value is the hash {lVisible, cMotivo}.

Exit codes:
  0  every formula was evaluated
  1  a runtime error (an ordering comparison of values without order) ended the run; the
     error block is on standard error and the results printed before it stay
  2  bad usage, or an input file that cannot be read or is not valid JSON (the message
     names the file and, for JSON, the line and column)
  3  the results could not be written (or the tool itself failed)

A formula that begins with '-' must follow '--':  corvane eval --json -- '-5 + 3')";

void AddEvalCommand(CLI::App& app, EvalOptions& options) {
  CLI::App* eval = app.add_subcommand("eval", kEvalDescription);
  eval->add_option("--vars", options.varsFile, "JSON object of variables, the variable hash of every formula")
      ->option_text("FILE");
  eval->add_option("--options", options.optionsFile, "JSON object applied with SetOpciones")->option_text("FILE");
  eval->add_option("--state", options.stateFile, "JSON object applied with SetEstadoEjecucion")->option_text("FILE");
  eval->add_flag("--condition", options.condition, "evaluate each formula as a condition (EvaluarCondicion)");
  eval->add_flag("--json", options.json, "print one JSON object per formula");
  eval->add_option("FORMULA", options.formulas, "formula text; one result per formula")->required();
  eval->footer(kEvalFooter);
}

int Parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);  // prints the help, the version or the usage message
    return code == 0 ? kExitOk : kExitUsage;
  }
  return -1;
}

}  // namespace

const char* ToolVersion() { return CORVANE_VERSION; }

int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    CLI::App app("corvane: command-line tool for report-formula authors", "corvane");
    app.set_version_flag("--version", std::string("corvane ") + ToolVersion());
    app.require_subcommand(1);
    app.footer("Run 'corvane eval --help' for the formats and the exit codes.");
    EvalOptions evalOptions;
    AddEvalCommand(app, evalOptions);
    if (const int code = Parse(app, argc, argv, out, err); code >= 0) return code;
    return RunEval(evalOptions, in, out, err);
  } catch (const std::exception& e) {
    err << "corvane: internal error: " << e.what() << '\n';
    return kExitOutputFailure;
  }
}

}  // namespace corvane_tool
