#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "tools/ToolTestSupport.h"

namespace corvane_tool {
namespace {

using namespace tool_test;

// Every argument after "--" is a formula, whatever it begins with and however many formulas come before it.
TEST(CommandLine, EveryArgumentAfterTheMarkIsAFormula) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> formulas;  // as the results name them, in order
  };
  const Case cases[] = {
      {{"eval", "--json", "1", "--", "-LIN.QTY"}, {"1", "-LIN.QTY"}},
      {{"eval", "--json", "--", "-5 + 3", "--vars"}, {"-5 + 3", "--vars"}},
      {{"eval", "--json", "1", "2", "--", "-1", "--", "-2"}, {"1", "2", "-1", "--", "-2"}},
      {{"eval", "--json", "--", "-1"}, {"-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunCli(c.args);
    EXPECT_EQ(run.code, kExitOk) << run.err;
    const auto results = JsonLines(run.out);
    ASSERT_EQ(results.size(), c.formulas.size());
    for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i]["formula"], c.formulas[i]);
  }
  // Before the mark an argument that begins with '-' is still an option, and an unknown one is refused.
  EXPECT_EQ(RunCli({"eval", "1", "-LIN.QTY"}).code, kExitUsage);
  // Options still apply when formulas follow the mark.
  const Outcome withVars = RunCli({"eval", "--vars", "-", "QTY", "--", "-QTY * 1", "0 - QTY"}, R"({"QTY": 4})");
  EXPECT_NE(withVars.out.find("0 - QTY => number -4"), std::string::npos) << withVars.out;
}

// The help speaks of what a template author sets, never of the engine's own members and methods.
TEST(CommandLine, HelpTextsUseTheAuthorsWords) {
  const char* const internalNames[] = {
      "SetOpciones",        "SetEstadoEjecucion",       "EvaluarFormula",  "EvaluarCondicion",
      "ResetLastError",     "nIndiceRegistro",          "nTotalRegistros", "hRegistroAnterior",
      "hRegistroSiguiente", "aRegistrosDetalleRuntime", "(New, Create)"};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> kept;  // option names that must still be offered
  };
  const Case cases[] = {
      {{"--help"}, {"eval", "explain"}},
      {{"eval", "--help"},
       {"--options FILE", "--state FILE", "--condition", "--records FILE", "--strict", "the report's options",
        "the page and record state"}},
      {{"explain", "--help"},
       {"--vars FILE", "--records FILE", "--records-format", "--date-columns", "--delimiter", "--decimal-comma",
        "--date-format", "--template FILE", "--tree", "--field NAME"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunCli(c.args);
    EXPECT_EQ(run.code, kExitOk);
    for (const char* name : internalNames) EXPECT_EQ(run.out.find(name), std::string::npos) << name;
    for (const std::string& part : c.kept) EXPECT_NE(run.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace corvane_tool
