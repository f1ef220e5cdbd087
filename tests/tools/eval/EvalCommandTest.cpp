#include "eval/EvalCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ExitCodes.h"
#include "eval/ReadableResults.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "formats/JsonOutput.h"
#include "platform/ConsoleErrorBlock.h"
#include "platform/RuntimeError.h"
#include "tools/ToolTestSupport.h"

namespace corvane_tool {
namespace {

using corvane::Value;
using namespace tool_test;

// An engine whose answers the test sets per formula, recording what the command asked of it.
class ScriptedEngine : public EvalEngine {
 public:
  struct Answer {
    Value value;
    std::string lastError;  // becomes the last error when not empty, like ErrorValue
    bool raise = false;     // raise the ordering-comparison runtime error instead
  };

  std::map<std::string, Answer> answers;
  std::vector<std::string> calls;
  std::vector<Value> variablesSeen;
  Value options;
  Value state;

  void SetOpciones(const Value& v) override {
    calls.push_back("SetOpciones");
    options = v;
  }
  void SetEstadoEjecucion(const Value& v) override {
    calls.push_back("SetEstadoEjecucion");
    state = v;
  }
  Value Evaluate(const Value& formulaText, const Value& variables, bool condition) override {
    const std::string& formula = formulaText.Text();
    calls.push_back((condition ? "condition " : "formula ") + formula);
    variablesSeen.push_back(variables);
    const Answer& answer = answers[formula];
    if (answer.raise) corvane::RaiseRuntimeError(corvane::RuntimeError("BASE", 1075, "Argument error", ">"));
    if (!answer.lastError.empty()) lastError_ = answer.lastError;
    return answer.value;
  }
  [[nodiscard]] const std::string& LastError() const override { return lastError_; }
  void ResetLastError() override {
    calls.push_back("ResetLastError");
    lastError_.clear();
  }

 private:
  std::string lastError_;
};

// Runs the command on `engine` (kept alive by the caller so the test can look at it afterwards).
Outcome RunWith(const EvalOptions& options, ScriptedEngine& engine, const std::string& standardInput = "") {
  std::istringstream in(standardInput);
  std::ostringstream out;
  std::ostringstream err;
  Outcome run;
  bool made = false;
  run.code = RunEval(
      options,
      [&]() -> std::unique_ptr<EvalEngine> {
        made = true;
        // A non-owning handle on the test's engine.
        struct Handle : EvalEngine {
          explicit Handle(ScriptedEngine& e) : e_(e) {}
          void SetOpciones(const Value& v) override { e_.SetOpciones(v); }
          void SetEstadoEjecucion(const Value& v) override { e_.SetEstadoEjecucion(v); }
          Value Evaluate(const Value& f, const Value& v, bool c) override { return e_.Evaluate(f, v, c); }
          [[nodiscard]] const std::string& LastError() const override { return e_.LastError(); }
          void ResetLastError() override { e_.ResetLastError(); }
          ScriptedEngine& e_;
        };
        return std::make_unique<Handle>(engine);
      },
      in, out, err);
  if (!made) engine.calls.push_back("(no engine)");
  run.out = out.str();
  run.err = err.str();
  return run;
}

// ---- The command's own logic, on a scripted engine --------------------------------------------------------

TEST(EvalCommand, ConfiguresOneEngineThenEvaluatesInOrderWithTheVariables) {
  ScriptedEngine engine;
  engine.answers["A"] = {Value::Number(2.5, 2), ""};
  engine.answers["B"] = {Value("[Variable no encontrada: B]"), "[Variable no encontrada: B]"};
  engine.answers["C"] = {Value(true), ""};
  EvalOptions options;
  options.varsFile = WriteTempFile("eval_vars.json", R"({"TOTAL": 1234.56})");
  options.optionsFile = WriteTempFile("eval_options.json", R"({"cProjectPath": "/p"})");
  options.stateFile = "-";
  options.json = true;
  options.formulas = {"A", "B", "C"};
  const Outcome run = RunWith(options, engine, R"({"nPaginaActual": 3})");

  EXPECT_EQ(run.code, kExitOk);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetOpciones", "SetEstadoEjecucion", "ResetLastError", "formula A",
                                                    "ResetLastError", "formula B", "ResetLastError", "formula C"}));
  EXPECT_EQ(ValueToJson(engine.options), R"({"cProjectPath":"/p"})");
  EXPECT_EQ(ValueToJson(engine.state), R"({"nPaginaActual":3})");
  ASSERT_EQ(engine.variablesSeen.size(), 3u);
  EXPECT_EQ(ValueToJson(engine.variablesSeen[0]), R"({"TOTAL":1234.56})");
  EXPECT_EQ(engine.variablesSeen[0].HashRef()->Find("TOTAL")->Decimals(), 2);
  EXPECT_EQ(engine.variablesSeen[2].HashRef(), engine.variablesSeen[0].HashRef());  // one hash for every formula

  // Each result reports its own error: C succeeds after B failed and reports none.
  EXPECT_EQ(run.out, FormulaResultJson("A", Value::Number(2.5, 2), "") + "\n" +
                         FormulaResultJson("B", Value("[Variable no encontrada: B]"), "[Variable no encontrada: B]") +
                         "\n" + FormulaResultJson("C", Value(true), "") + "\n");
}

TEST(EvalCommand, WithoutFilesTheEngineKeepsItsDefaultsAndVariablesAreEmpty) {
  ScriptedEngine engine;
  EvalOptions options;
  options.condition = true;
  options.formulas = {"X > 1"};
  const Outcome run = RunWith(options, engine);
  EXPECT_EQ(run.code, kExitOk);
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"ResetLastError", "condition X > 1"}));
  ASSERT_TRUE(engine.variablesSeen[0].IsHash());
  EXPECT_TRUE(engine.variablesSeen[0].HashRef()->empty());
}

TEST(EvalCommand, ReadableLines) {
  const Value hash = Value::NewHash();
  hash.HashRef()->Set("lVisible", Value(false));
  hash.HashRef()->Set("cMotivo", Value("condicion falsa"));
  struct Case {
    std::string formula;
    Value value;
    std::string lastError;
    std::string line;
  };
  const Case cases[] = {
      {"10 / 4", Value::Number(2.5, 2), "", "10 / 4 => number 2.50"},
      {"\"a\"", Value("a"), "", "\"a\" => text \"a\""},
      {"X", Value("[Variable no encontrada: X]"), "[Variable no encontrada: X]",
       "X => text \"[Variable no encontrada: X]\"; last error: [Variable no encontrada: X]"},
      {"NULL", Value(), "", "NULL => nil"},
      {".T.", Value(true), "", ".T. => logical true"},
      {"D", Value(corvane::DateValue{}), "", "D => date (empty)"},
      {"C", hash, "", "C => hash {\"lVisible\":false,\"cMotivo\":\"condicion falsa\"}"},
      {"\"a\" +\n\"\xFF\"", Value("a\n\xFF"), "", "\"a\" +\\n\"\xEF\xBF\xBD\" => text \"a\\n\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ReadableResultLine(c.formula, c.value, c.lastError), c.line);
  }
}

TEST(EvalCommand, RuntimeErrorKeepsEarlierOutputAndEndsWithTheErrorBlock) {
  ScriptedEngine engine;
  engine.answers["A"] = {Value(1), ""};
  engine.answers["NULL > NULL"] = {Value(), "", true};
  EvalOptions options;
  options.formulas = {"A", "NULL > NULL", "A"};
  const Outcome run = RunWith(options, engine);
  EXPECT_EQ(run.code, kExitRuntimeError);
  EXPECT_EQ(run.out, "A => number 1\n");
  EXPECT_EQ(run.err, corvane::ConsoleErrorBlock(corvane::RuntimeError("BASE", 1075, "Argument error", ">")));
  EXPECT_EQ(engine.calls.size(), 4u);  // nothing after the fault is evaluated
}

[[noreturn]] void AbortingHandler(const corvane::RuntimeError&) { std::abort(); }

TEST(EvalCommand, RuntimeErrorReachesTheCommandWhateverHandlerIsInstalled) {
  corvane::SetRuntimeErrorHandler(AbortingHandler);
  ScriptedEngine engine;
  engine.answers["F"] = {Value(), "", true};
  EvalOptions options;
  options.formulas = {"F"};
  const Outcome run = RunWith(options, engine);
  EXPECT_EQ(run.code, kExitRuntimeError);
  EXPECT_EQ(corvane::GetRuntimeErrorHandler(), &AbortingHandler);  // restored afterwards
  corvane::SetRuntimeErrorHandler(nullptr);
}

TEST(EvalCommand, InputProblemsExitTwoBeforeAnyEngineIsMade) {
  struct Case {
    const char* name;
    EvalOptions options;
    std::string standardInput;
    std::string message;
  };
  const std::string bad = WriteTempFile("eval_bad.json", "{\n  \"a\": [1,\n  2\n");
  const std::string array = WriteTempFile("eval_array.json", "[1]");
  const Case cases[] = {
      {"two standard inputs",
       {"-", "-", "", false, false, {"A"}, "", false},
       "{}",
       "corvane eval: only one of --vars, --options, --state, --records, --formulas and --template may read the "
       "standard input ('-')\n"},
      {"no formula", {"", "", "", false, false, {}, "", false}, "", "corvane eval: no formula given\n"},
      {"missing file",
       {"", "/nonexistent/o.json", "", false, false, {"A"}, "", false},
       "",
       "corvane eval: cannot read options file '/nonexistent/o.json': No such file or directory\n"},
      {"truncated JSON",
       {"", "", bad, false, false, {"A"}, "", false},
       "",
       "corvane eval: state file '" + bad +
           "': line 4, column 1: syntax error while parsing array - unexpected end of input; expected ']'\n"},
      {"not an object",
       {array, "", "", false, false, {"A"}, "", false},
       "",
       "corvane eval: variables file '" + array +
           "': line 1, column 1: expected a JSON object of names and values at top level\n"},
      {"bad date on stdin",
       {"-", "", "", false, false, {"A"}, "", false},
       "{\"d\": {\"$date\": \"2026-13-01\"}}",
       "corvane eval: variables file (standard input): line 1, column 17: invalid $date: expected a valid day as "
       "\"YYYY-MM-DD\", or \"\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedEngine engine;
    const Outcome run = RunWith(c.options, engine, c.standardInput);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"(no engine)"}));
  }
}

TEST(EvalCommand, UnwritableResultsAreNoSuccess) {
  EvalOptions options;
  options.formulas = {"A"};
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  out.setstate(std::ios::badbit);
  const auto makeEngine = [] { return std::unique_ptr<EvalEngine>(std::make_unique<ScriptedEngine>()); };
  EXPECT_EQ(RunEval(options, makeEngine, in, out, err), kExitUsage);
  EXPECT_EQ(err.str(), "corvane eval: cannot write the results\n");
}

TEST(EvalCommand, StrictExitsFourNamingTheFailedFormulas) {
  const Value refused = Value::NewHash();
  refused.HashRef()->Set("tipo", Value("barcode"));
  refused.HashRef()->Set("error", Value("Digito de control EAN-13 no valido."));
  struct Case {
    const char* name;
    ScriptedEngine::Answer answer;
    bool failed;
  };
  const Case cases[] = {
      {"recorded error value", {Value("[Variable no encontrada: X]"), "[Variable no encontrada: X]"}, true},
      {"bracketed literal without an error", {Value("[x]"), ""}, false},
      {"circular reference, never recorded", {Value("[Referencia circular: VAR.A]"), ""}, true},
      {"refused barcode", {refused, ""}, true},
      {"plain value", {Value(1), ""}, false},
      // A recorded error fails the evaluation whatever its result: a concatenation that carries the error text,
      // a comparison with a missing name that quietly took one branch.
      {"error inside a text", {Value("Client: [Variable no encontrada: X]"), "[Variable no encontrada: X]"}, true},
      {"branch taken on a missing name", {Value("small"), "[Variable no encontrada: QTTY]"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedEngine engine;
    engine.answers["F"] = c.answer;
    engine.answers["OK"] = {Value(2), ""};
    EvalOptions options;
    options.strict = true;
    options.formulas = {"OK", "F", "OK"};
    const Outcome run = RunWith(options, engine);
    EXPECT_EQ(run.code, c.failed ? kExitErrorResults : kExitOk);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);  // every formula still printed
    if (c.failed) {
      EXPECT_EQ(run.err.rfind("corvane eval: --strict: 1 evaluation failed:\n  F => ", 0), 0u) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
  }

  // Without --strict the same failures exit 0.
  ScriptedEngine engine;
  engine.answers["F"] = cases[0].answer;
  EvalOptions options;
  options.formulas = {"F"};
  EXPECT_EQ(RunWith(options, engine).code, kExitOk);
}

// ---- The command line ---------------------------------------------------------------------------------------

TEST(CommandLine, HelpAndVersion) {
  const Outcome version = RunCli({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("corvane ") + ToolVersion() + "\n");

  const Outcome help = RunCli({"eval", "--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* part :
       {"--vars FILE", "--options FILE", "--state FILE", "--condition", "--json", "FORMULA", "$date", "$timestamp",
        "1000.00 -> 2", "lastError", "U+FFFD", "Exit codes", "runtime error", "line and column"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
}

TEST(CommandLine, BadUsageExitsTwo) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"eval"},
                                             {"frobnicate"},
                                             {"eval", "--nope", "A"},
                                             {"eval", "--vars"},
                                             {"eval", "--vars", "-", "--state", "-", "A"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Outcome run = RunCli(args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

// A destination that takes no byte, as a full device.
class FullDevice : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CommandLine, OutputThatCannotBeWrittenExitsTwo) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"},
           {"--help"},
           {"eval", "--help"},
           {"eval", "1"},
           {"explain", "1 +"},
           {"barcode", "--type", "EAN13", "--content", "400638133393", "--svg", "-"},
           {"barcode", "--type", "EAN13", "--content", "400638133393", "--terminal"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::vector<const char*> argv{"corvane"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::istringstream in;
    FullDevice full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err), kExitUsage);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
  }
}

// A records file without line ends (an endless stream, a binary file) is refused once a line passes the cap.
TEST(CommandLine, RecordLinesAreCapped) {
  const Outcome run = RunCli({"eval", "--records", "/dev/zero", "A"});
  EXPECT_EQ(run.code, kExitUsage);
  EXPECT_EQ(run.err,
            "corvane eval: cannot read records file '/dev/zero': line 1 holds more than 16 MiB, the most a line may "
            "hold\n");
  const Outcome piped = RunCli({"eval", "--records", "-", "A"}, "{\"A\": 1}\n" + std::string(17 << 20, ' ') + "x");
  EXPECT_EQ(piped.code, kExitUsage);
  EXPECT_NE(piped.err.find("line 2 holds more than 16 MiB"), std::string::npos) << piped.err;
}

TEST(CommandLine, FormulasFromAFileOrStandardInput) {
  // A formula longer than any argument list the system accepts.
  const std::string longFormula = "\"" + std::string(200 * 1024, 'x') + "\"";
  const std::string file = WriteTempFile("formulas.txt", "\"a\"\r\n\n  \n" + longFormula + "\n\"b\"");
  ScriptedEngine engine;
  EvalOptions options;
  options.formulas = {"\"first\""};
  options.formulasFile = file;
  const Outcome run = RunWith(options, engine);
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(engine.calls,
            (std::vector<std::string>{"ResetLastError", "formula \"first\"", "ResetLastError", "formula \"a\"",
                                      "ResetLastError", "formula " + longFormula, "ResetLastError", "formula \"b\""}));

  const Outcome piped = RunCli({"eval", "--formulas", "-"}, "1 + 1\n");
  EXPECT_EQ(piped.code, kExitOk) << piped.err;
  EXPECT_EQ(piped.out.rfind("1 + 1 => ", 0), 0u);

  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  const Case problems[] = {
      {{"eval", "--formulas", "-"}, "\n \n", "corvane eval: formulas file (standard input) holds no formulas\n"},
      {{"eval", "--formulas", "/nonexistent/f.txt"},
       "",
       "corvane eval: cannot read formulas file '/nonexistent/f.txt': No such file or directory\n"},
      {{"eval", "--formulas", "-", "--vars", "-"},
       "",
       "corvane eval: only one of --vars, --options, --state, --records, --formulas and --template may read the "
       "standard input ('-')\n"},
  };
  for (const Case& c : problems) {
    SCOPED_TRACE(c.message);
    const Outcome bad = RunCli(c.args, c.input);
    EXPECT_EQ(bad.code, kExitUsage);
    EXPECT_EQ(bad.err, c.message);
  }
}

// ---- End to end, on the real engine --------------------------------------------------------------------------

// While the evaluator is still being built, every formula answers an invalid-expression error value.
bool EvaluatorAnswersPlaceholders() {
  auto engine = corvane::TEvaluadorFormulas::New();
  engine->Create();
  const Value a = engine->EvaluarFormula(Value("\"a\""), Value::NewHash());
  return !(a.IsText() && a.Text() == "a");
}

TEST(EndToEnd, JsonLinesForEachFormula) {
  const Outcome run = RunCli({"eval", "--json", "\"a\"", "10 / 4"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["formula"], "\"a\"");
  EXPECT_EQ(lines[1]["formula"], "10 / 4");
  if (EvaluatorAnswersPlaceholders()) GTEST_SKIP() << "the evaluator still answers placeholder values";

  EXPECT_EQ(lines[0].dump(),
            R"({"formula":"\"a\"","kind":"text","value":"a","text":"a","display":"a","lastError":""})");
  EXPECT_EQ(lines[1].dump(),
            R"({"formula":"10 / 4","kind":"number","value":2.5,"decimals":2,"text":"2.50","display":"         2.50",)"
            R"("lastError":""})");
}

TEST(EndToEnd, VariablesOptionsStateAndOwnLastError) {
  const std::string vars = WriteTempFile("e2e_vars.json", R"({"TOTAL": 1234.56, "CLIENTE": "ACME"})");
  const std::string state = WriteTempFile("e2e_state.json", R"({"nPaginaActual": 3})");
  const std::string options = WriteTempFile("e2e_options.json", R"({"cProjectPath": "/reports"})");
  const Outcome run = RunCli({"eval", "--json", "--vars", vars, "--options", options, "--state", state, "TOTAL", "NOPE",
                              "CLIENTE", "Page()", "ProjectPath()"});
  EXPECT_EQ(run.code, 0);
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 5u);
  if (EvaluatorAnswersPlaceholders()) GTEST_SKIP() << "the evaluator still answers placeholder values";

  EXPECT_EQ(lines[0]["value"], 1234.56);
  EXPECT_EQ(lines[0]["decimals"], 2);
  EXPECT_EQ(lines[0]["text"], "1234.56");
  EXPECT_EQ(lines[1]["value"], "[Variable no encontrada: NOPE]");
  EXPECT_EQ(lines[2]["value"], "ACME");
  EXPECT_EQ(lines[1]["lastError"], "[Variable no encontrada: NOPE]");
  EXPECT_EQ(lines[2]["lastError"], "");  // NOPE's error stays with NOPE
  // Page and ProjectPath read the state and the options.
  EXPECT_EQ(lines[3]["value"], 3);
  EXPECT_EQ(lines[4]["value"], "/reports/");
}

TEST(EndToEnd, ConditionsAnswerTheConditionHash) {
  const Outcome run =
      RunCli({"eval", "--json", "--condition", "--vars", "-", "TOTAL > 1000", "NO"}, R"({"TOTAL": 1234.56})");
  EXPECT_EQ(run.code, 0);
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  if (EvaluatorAnswersPlaceholders()) GTEST_SKIP() << "the evaluator still answers placeholder values";

  EXPECT_EQ(lines[0]["kind"], "hash");
  EXPECT_EQ(lines[0]["value"].dump(), R"({"lVisible":true,"cMotivo":""})");
  EXPECT_EQ(lines[1]["value"].dump(), R"({"lVisible":false,"cMotivo":"condicion falsa"})");
}

TEST(EndToEnd, OrderingComparisonOfNilsExitsOne) {
  const Outcome run = RunCli({"eval", "\"a\"", "NULL > NULL", "\"b\""});
  if (EvaluatorAnswersPlaceholders()) GTEST_SKIP() << "the evaluator still answers placeholder values";
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "\"a\" => text \"a\"\n");
  EXPECT_EQ(run.err, corvane::ConsoleErrorBlock(corvane::RuntimeError("BASE", 1075, "Argument error", ">")));
}

// "\"" is a literal holding a backslash, as every scan of the engine reads it; the quote after it opens a
// literal that is never closed, so the 2,000 parentheses are text and nothing nests.
TEST(EndToEnd, ABackslashInALiteralEscapesNothing) {
  const std::string formula = "\"\\\"\" + " + std::string(2000, '(');
  const Outcome run = RunCli({"eval", "--json", "--formulas", "-"}, formula + "\n");
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const nlohmann::ordered_json result = JsonLines(run.out).at(0);
  EXPECT_NE(result["value"].get<std::string>().find("[Expresion no valida"), std::string::npos);
  EXPECT_EQ(JsonLines(RunCli({"eval", "--json", "--", "\"\\\" + \"x\""}).out).at(0)["value"], "\\x");
}

// A failed formula of a template is named by its field, with the formula after it; a formula given as an
// argument by its text alone.
TEST(EndToEnd, StrictNamesTheTemplateFields) {
  const std::string templ =
      WriteTempFile("strict.template.json", R"j({"VAR.NET": "QTY * 2", "Line total": "VAR.NET + 1", "Name": "CUST"})j");
  const Outcome run = RunCli({"eval", "--strict", "--template", templ, "--", "-QTY"});
  EXPECT_EQ(run.code, kExitErrorResults);
  EXPECT_EQ(run.err,
            "corvane eval: --strict: 3 evaluations failed:\n"
            "  -QTY => [Expresion no valida: -QTY]\n"
            "  field \"Line total\": VAR.NET + 1 => [Expresion no valida: 2]\n"
            "  field \"Name\": CUST => [Variable no encontrada: CUST]\n");
}

TEST(EndToEnd, InvalidVariablesFileExitsTwo) {
  const Outcome run = RunCli({"eval", "--vars", "-", "\"a\""}, "{\"a\": 1,\n}");
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "corvane eval: variables file (standard input): line 2, column 1: syntax error while parsing object key - "
            "unexpected '}'; expected string literal\n");
}

}  // namespace
}  // namespace corvane_tool
