#include "formats/TemplateFile.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/ExitCodes.h"
#include "tools/ToolTestSupport.h"

namespace corvane_tool {
namespace {

using namespace tool_test;

const char* const kInvoiceTemplate =
    R"j({"VAR.NETO": "QTY * PRICE", "VAR.IVA": "VAR.NETO * 0.21", "Line total": "VAR.NETO + VAR.IVA",
        "Customer": "Upper(CUST)"})j";

TEST(TemplateFile, EvalRunsTheFieldsWithTheFormulaVariables) {
  const std::string templ = WriteTempFile("invoice.template.json", kInvoiceTemplate);
  const Outcome run =
      RunCli({"eval", "--template", templ, "--records", "-", "Recno()"},
             "{\"QTY\": 2, \"PRICE\": 10.00, \"CUST\": \"acme\"}\n{\"QTY\": 1, \"PRICE\": 5, \"CUST\": \"x\"}\n");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "record 1 of 2 (line 1)\n"
            "  Recno() => number 1\n"
            "  Line total: VAR.NETO + VAR.IVA => number 24.20\n"
            "  Customer: Upper(CUST) => text \"ACME\"\n"
            "record 2 of 2 (line 2)\n"
            "  Recno() => number 2\n"
            "  Line total: VAR.NETO + VAR.IVA => number 6.05\n"
            "  Customer: Upper(CUST) => text \"X\"\n");

  // CSV columns carry the fields' names.
  const Outcome csv =
      RunCli({"eval", "--csv", "--template", templ, "--vars", "-"}, "{\"QTY\": 1, \"PRICE\": 1, \"CUST\": \"a\"}");
  EXPECT_EQ(csv.out, "Line total,Customer\n1.21,A\n");
}

// The engine evaluates a formula variable only when the formula writes VAR. or SUM. in capitals; a key in small
// letters is taken as the engine takes it, a field of its own, and a formula that writes it so is told why.
TEST(TemplateFile, KeysAreFormulaVariablesAsTheEngineReadsThem) {
  const std::string templ =
      WriteTempFile("case.template.json", R"j({"var.neto": "QTY * PRICE", "Total": "var.neto + 1"})j");
  const Outcome run = RunCli({"eval", "--template", templ, "--vars", "-"}, "{\"QTY\": 2, \"PRICE\": 3}");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("var.neto: QTY * PRICE => number 6\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Total: var.neto + 1 => text \"[Variable no encontrada: var.neto]1\""), std::string::npos)
      << run.out;
  const Outcome explain = RunCli({"explain", "--template", templ});
  EXPECT_NE(explain.out.find("\"var.neto\" is read as a plain variable"), std::string::npos) << explain.out;
}

TEST(TemplateFile, ExplainTakesEveryNamedFormula) {
  const std::string templ =
      WriteTempFile("explain.template.json", R"j({"VAR.NETO": "QTY * PRICE", "Label": "Left(CUST)"})j");
  const Outcome run = RunCli({"explain", "--template", templ, "--tree"});
  EXPECT_EQ(run.code, kExitMistakes);
  EXPECT_EQ(run.out.rfind("== VAR.NETO ==\nFormula: QTY * PRICE\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\n== Label ==\nFormula: Left(CUST)\n"), std::string::npos);
  EXPECT_NE(run.out.find("Left takes 2 arguments"), std::string::npos);

  // With a sample, the template's formula variables count as present.
  const Outcome sampled =
      RunCli({"explain", "--template", templ, "--vars", "-"}, R"({"QTY": 1, "PRICE": 2, "CUST": "c"})");
  EXPECT_EQ(sampled.out.find("is not among the variables"), std::string::npos) << sampled.out;
}

TEST(TemplateFile, BadTemplatesAreInputErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {{"eval", "--template", "-"},
       R"({"A": 1})",
       "corvane eval: template file (standard input): \"A\" must be a formula text in double quotes\n"},
      {{"eval", "--template", "-"}, "{}", "corvane eval: template file (standard input) holds no formulas\n"},
      {{"eval", "--template", "-"},
       R"({"VAR.A": "1"})",
       "corvane eval: the template has formula variables only; give the formulas to evaluate\n"},
      {{"explain", "--template", "-", "1"}, "{}", "corvane explain: give either a FORMULA or --template FILE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome run = RunCli(c.args, c.input);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.err, c.message);
  }
}

}  // namespace
}  // namespace corvane_tool
