// What each surface says about a mistaken formula comes from the engine's one lint: `corvane explain`, the hint
// beside an `eval` result, the workbench's explain pane and its cells, and Formula::check() of the library list
// the same diagnostics, and a hint is the diagnostic that explains the error the formula answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "corvane/corvane.hpp"
#include "formats/JsonInput.h"
#include "workbench/WorkbenchApi.h"

namespace corvane_tool {
namespace {

using namespace tool_test;
using nlohmann::json;

const char* const kSample =
    R"({"QTY": 3, "PRICE": 1.50, "X": 10, "FAC.DATE": {"$date": "2026-03-02"}, "FAC.NAME": "Vesmora",)"
    R"( "var.neto": "QTY * PRICE", "TOTAL": 100})";

// One diagnostic as every surface can print it.
std::string Line(const std::string& code, long line, long column, const std::string& message) {
  return code + " " + std::to_string(line) + ":" + std::to_string(column) + " " + message;
}

std::vector<std::string> FromJson(const json& mistakes) {
  std::vector<std::string> lines;
  for (const json& m : mistakes) {
    lines.push_back(Line(m["code"], m["line"], m["column"], m["message"]));
  }
  return lines;
}

// The hint `eval` prints after "hint: ", or "".
std::string HintOf(const std::string& output) {
  const std::size_t at = output.find("; hint: ");
  if (at == std::string::npos) return "";
  return output.substr(at + 8, output.find('\n', at) - at - 8);
}

TEST(SurfacesAgree, EveryMistakeIsReportedAlikeEverywhere) {
  const corvane::Value sample = ParseJsonObject(kSample).value;
  ASSERT_TRUE(sample.IsHash());
  corvane::Engine engine;
  WorkbenchSetup setup;
  setup.inputs.variables = sample;
  WorkbenchApi workbench(std::move(setup));

  const char* const formulas[] = {
      "LIN.QTY = 10",
      "QTY = 10",
      "QTY * PRICE * -1",
      "2 * 3 * -1",
      "Round(X * 0,21, 2)",
      "FAC.DATE + 30",
      "FAC.DATE - 30",
      "var.neto + 1",
      "Redondear(X, 2)",
      "SI(X > 1, \"a\", \"b\")",
      "Hoy()",
      "Today()",
      "Trim(FAC.NAME)",
      "Concat(FAC.NAME, \"x\")",
      "Day(FAC.DATE)",
      "\"Client: \" + FAC.NAM",
      "IF(QTTY > 5, \"big\", \"small\")",
      "Left(\"abc, 2)",
      "QTY * 1,5",
      "TOTAL\n- QTY",
      "Sum(X, FAC.NAME)",
      "1000 * (5.5 / 100)",
      "IIF(QTY > 1, 2)",
      "-TOTAL",
      "Len(X))",
  };
  for (const char* formula : formulas) {
    SCOPED_TRACE(formula);
    // The library's check.
    const std::vector<corvane::Diagnostic> checked = engine.compile(formula).check(sample);
    std::vector<std::string> fromCheck;
    for (const corvane::Diagnostic& d : checked)
      fromCheck.push_back(Line(d.code, long(d.line), long(d.column), d.message));

    // corvane explain.
    const Outcome explained = RunCli({"explain", "--json", "--vars", "-", "--", formula}, kSample);
    EXPECT_EQ(FromJson(json::parse(explained.out)["mistakes"]), fromCheck);

    // The workbench's explain pane.
    const ApiReply pane = workbench.Handle("POST", "/api/explain", json{{"formula", formula}}.dump());
    ASSERT_EQ(pane.status, 200) << pane.body;
    EXPECT_EQ(FromJson(json::parse(pane.body)["mistakes"]), fromCheck);

    // The hint of eval and of the workbench's cell: the diagnostic that explains the error, when there is one.
    const Outcome evaluated = RunCli({"eval", "--vars", "-", "--", formula}, kSample);
    const corvane::Result result = engine.evaluate(formula, sample);
    const corvane::Diagnostic* explains = corvane::DiagnosticForError(checked, result.error());
    if (explains != nullptr) {
      EXPECT_EQ(HintOf(evaluated.out), explains->message) << evaluated.out;
    }
    const ApiReply cells =
        workbench.Handle("POST", "/api/evaluate", json{{"formulas", {{{"name", "f"}, {"formula", formula}}}}}.dump());
    ASSERT_EQ(cells.status, 200) << cells.body;
    const json cell = json::parse(cells.body)["rows"][0][0];
    EXPECT_EQ(cell.value("h", ""), HintOf(evaluated.out)) << cells.body;
    // A formula that answers an error is explained by one of its diagnostics (every formula here does).
    if (!result.ok()) {
      EXPECT_NE(explains, nullptr) << result.error();
    }
    EXPECT_FALSE(checked.empty());
  }
}

}  // namespace
}  // namespace corvane_tool
