#include "ExplainLint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluador/TEvaluadorFormulas.h"

namespace corvane_tool {
namespace {

std::vector<Mistake> Lint(const std::string& formula) {
  auto engine = corvane::TEvaluadorFormulas::New();
  engine->Create();
  FormulaExplanation e = ExplainFormula(*engine, formula, nullptr);
  LintExplanation(e);
  return e.mistakes;
}

// Each formula evaluates without complaint but not as meant: one mistake, at its place, saying what happens.
TEST(ExplainLint, FindsFormulasThatDoNotMeanWhatTheySay) {
  struct Case {
    std::string formula;
    std::size_t offset;
    std::string says;
  };
  const Case cases[] = {
      // Argument counts: too few, too many (ignored), for library and report-context functions alike.
      {"Left(DESC)", 0, "Left takes 2 arguments (text, count), but this call passes 1"},
      {"Sum(QTY * PRICE, CUST)", 0, "the second argument \"CUST\" is ignored"},
      {"Upper(A, B, C)", 0, "the arguments \"B\", \"C\" are ignored"},
      {"Recno(1)", 0, "Recno takes no arguments, but this call passes 1"},
      {"Barcode(CODE)", 0, "Barcode takes 2 to 3 arguments (content, type, options), but this call passes 1"},
      // A decimal comma outside any call's arguments.
      {"QTY * 1,5", 6, "\"1,5\" is written with a decimal comma: the number ends at the comma; write 1.5"},
      {"(QTY * 12,75)", 7, "write 12.75"},
      // A quotient scaled at two decimals, in its own group or in the chain.
      {"1000 * (5.5 / 100)", 8, "the quotient \"5.5 / 100\" is kept with 2 decimals before \"1000 * (5.5 / 100)\""},
      {"1 / 3 * 3", 0, "the quotient in \"1 / 3 * 3\" is kept with 2 decimals"},
      // Record functions over expressions no record can change.
      {"Sum(10)", 0, "Sum(10) sums an expression without any variable"},
      {"GroupChanged(\"C001\")", 0, "GroupChanged(\"C001\") watches an expression without any variable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const std::vector<Mistake> mistakes = Lint(c.formula);
    ASSERT_EQ(mistakes.size(), 1u) << (mistakes.empty() ? "" : mistakes.front().message);
    EXPECT_EQ(mistakes.front().offset, c.offset);
    EXPECT_NE(mistakes.front().message.find(c.says), std::string::npos) << mistakes.front().message;
  }
}

TEST(ExplainLint, LeavesSoundFormulasAlone) {
  for (const char* formula : {"Left(DESC, 2)", "SubStr(DESC, 2)", "Mid$(DESC, 2, 3)", "Round(1,5)", "StrPos(A, B)",
                              "Round(TOTAL / 3, 2)", "TOTAL / 2 + 1", "1000 * 5.5 / 100", "TOTAL / 4 - 1",
                              "Sum(QTY * PRICE)", "GroupChanged(CUST)", "Sum(Recno())", "Page()", "Max(1, 2, 3)",
                              "\"1,5\" + X", "IF(A > 1, \"a,b\", 2)", "Date()"}) {
    SCOPED_TRACE(formula);
    const std::vector<Mistake> mistakes = Lint(formula);
    EXPECT_TRUE(mistakes.empty()) << mistakes.front().message;
  }
}

}  // namespace
}  // namespace corvane_tool
