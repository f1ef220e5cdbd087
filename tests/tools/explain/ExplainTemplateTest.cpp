// `explain --template`: one line per formula, the full explanations on request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "tools/ToolTestSupport.h"

namespace corvane_tool {
namespace {

using namespace tool_test;

const char* const kTemplate =
    R"j({"Customer": "Upper(CUST)", "VAR.NET": "QTY * PRICE", "Total": "VAR.NET = 10", "Left part": "Left(CUST)"})j";

TEST(ExplainTemplate, OneLinePerFormula) {
  const std::string templ = WriteTempFile("summary.template.json", kTemplate);
  const Outcome run = RunCli({"explain", "--template", templ});
  EXPECT_EQ(run.code, kExitMistakes);
  EXPECT_EQ(run.err, "");
  // Formula variables first, then the fields in file order, as eval evaluates them.
  EXPECT_EQ(run.out,
            "Template '" + templ +
                "': 4 formulas, 2 with likely mistakes\n"
                "  VAR.NET    plan no   mistakes 0\n"
                "  Customer   plan yes  mistakes 0\n"
                "  Total      plan no   mistakes 1  1:9: a single \"=\" is no operator here: write \"==\" to compare\n"
                "  Left part  plan yes  mistakes 1  1:1: Left takes 2 arguments (text, count), but this call passes 1: "
                "the missing ones are taken as empty, which gives an error value or a wrong answer\n"
                "Each formula in full: --field NAME (or --tree for all of them).\n");

  const Outcome sampled = RunCli({"explain", "--template", templ, "--vars", "-"}, R"({"QTY": 1, "PRICE": 2})");
  EXPECT_NE(sampled.out.find("  Customer   plan yes  mistakes 1  1:7: \"CUST\" is not among the variables"),
            std::string::npos)
      << sampled.out;
}

TEST(ExplainTemplate, FullExplanationsOnRequest) {
  const std::string templ = WriteTempFile("full.template.json", kTemplate);
  const Outcome field = RunCli({"explain", "--template", templ, "--field", "Left part", "--field", "Customer"});
  EXPECT_EQ(field.code, kExitMistakes);
  EXPECT_EQ(field.out.rfind("== Left part ==\nFormula: Left(CUST)\n", 0), 0u) << field.out;
  EXPECT_NE(field.out.find("\n== Customer ==\nFormula: Upper(CUST)\n"), std::string::npos) << field.out;
  EXPECT_EQ(field.out.find("== Total =="), std::string::npos);

  // A field without mistakes explained alone exits 0 whatever the others hold.
  EXPECT_EQ(RunCli({"explain", "--template", templ, "--field", "Customer"}).code, kExitOk);

  for (const char* flag : {"--tree", "--verbose"}) {
    const Outcome tree = RunCli({"explain", "--template", templ, flag});
    for (const char* heading : {"== VAR.NET ==\n", "\n== Customer ==\n", "\n== Total ==\n", "\n== Left part ==\n"}) {
      EXPECT_NE(tree.out.find(heading), std::string::npos) << heading;
    }
  }

  const auto json = JsonLines(RunCli({"explain", "--json", "--template", templ, "--field", "Total"}).out);
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["name"], "Total");
  EXPECT_EQ(json[0]["formula"], "VAR.NET = 10");
  EXPECT_EQ(json[0]["mistakes"][0]["code"], "single-equals");
}

TEST(ExplainTemplate, ChoosingWithoutATemplateOrAnUnknownFieldIsBadUsage) {
  const std::string templ = WriteTempFile("choose.template.json", kTemplate);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"explain", "--template", templ, "--field", "total"},
       "corvane explain: the template has no formula named \"total\"\n"},
      {{"explain", "--tree", "1"},
       "corvane explain: --tree and --field choose among the formulas of --template FILE\n"},
      {{"explain", "--field", "A", "1"},
       "corvane explain: --tree and --field choose among the formulas of --template FILE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunCli(c.args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message);
  }
}

}  // namespace
}  // namespace corvane_tool
