#include "explain/ExplainCommand.h"

#include <gtest/gtest.h>

#include "tools/ToolTestSupport.h"

namespace corvane_tool {
namespace {

using namespace tool_test;

nlohmann::ordered_json Explain(const std::vector<std::string>& extra, const std::string& formula, int expectedCode,
                               const std::string& standardInput = "") {
  std::vector<std::string> args{"explain", "--json"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("--");
  args.push_back(formula);
  const Outcome run = RunCli(args, standardInput);
  EXPECT_EQ(run.code, expectedCode) << formula << "\n" << run.err;
  EXPECT_EQ(run.err, "");
  return nlohmann::ordered_json::parse(run.out);
}

TEST(Explain, TreeLevelByLevelWithPositions) {
  const auto e = Explain({}, "  IF(TOTAL > 1000, \"VIP\", \"Normal\")", 0);
  const auto& root = e["tree"];
  EXPECT_EQ(root["classification"]["tipo"], "funcion");
  EXPECT_EQ(root["classification"]["clave"], "IF");
  EXPECT_EQ(root["column"], 3);
  ASSERT_EQ(root["children"].size(), 3u);
  const auto& condition = root["children"][0];
  EXPECT_EQ(condition["role"], "condition");
  EXPECT_EQ(condition["classification"]["tipo"], "comparacion");
  EXPECT_EQ(condition["column"], 6);
  EXPECT_EQ(condition["children"][0]["text"], "TOTAL");
  EXPECT_EQ(condition["children"][0]["leaf"], "a name, read from the variables");
  EXPECT_EQ(condition["children"][1]["column"], 14);
  EXPECT_EQ(root["children"][2]["text"], "\"Normal\"");
  EXPECT_EQ(root["children"][2]["column"], 27);
  EXPECT_TRUE(e["complete"]);
}

TEST(Explain, WhyPlusConcatenates) {
  const auto e = Explain({}, "\"5\" + 3", 0);
  EXPECT_EQ(e["tree"]["classification"]["tipo"], "suma");
  EXPECT_EQ(e["tree"]["children"][0]["leaf"], "a text literal");
  EXPECT_EQ(e["tree"]["children"][1]["leaf"], "a number");
  EXPECT_NE(e["tree"]["detail"].get<std::string>().find("else their concatenation"), std::string::npos);
}

TEST(Explain, PlanAndTheFirstPartPreventingOne) {
  struct Case {
    const char* formula;
    const char* planTipo;  // "" when there is no plan
    const char* blocker;   // the part that prevents one
    int blockerColumn;
    const char* reasonPart;
    int code = 0;  // explain's exit code: 3 when the lint finds a mistake
  };
  const Case cases[] = {
      {"IF(TOTAL > 1000, \"VIP\", \"Normal\")", "if", "", 0, ""},
      {"Transform(TOTAL,\"999\")", "function", "", 0, ""},
      {"PageBy(A - B)", "engine_function", "", 0, ""},
      {"TOTAL-234.56", "", "TOTAL-234.56", 1, "subtraction"},
      {"IF(A.X==1, A.Y*2, 0)", "", "A.Y*2", 12, "subtraction, multiplication and division"},
      {"IF(A, B)", "", "IF(A, B)", 1, "exactly three arguments", 3},
      {"X + @isNulo", "", "@isNulo", 5, "\"@\" reference"},
      {"(A .AND. B) .OR. C", "", "(A .AND. B)", 1, "group in its own parentheses"},
      {"IF(A.X==1, (B), 0)", "", "(B)", 12, "group in its own parentheses"},
      {"X + -Y", "", "-Y", 5, "neither a literal", 3},
      {"X + IF(A, B)", "", "IF(A, B)", 5, "exactly three arguments", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const auto e = Explain({}, c.formula, c.code);
    const auto& plan = e["plan"];
    EXPECT_EQ(plan["compiled"], *c.planTipo != '\0');
    if (*c.planTipo != '\0') {
      EXPECT_EQ(plan["tipo"], c.planTipo);
      continue;
    }
    EXPECT_EQ(plan["blocker"]["text"], c.blocker);
    EXPECT_EQ(plan["blocker"]["column"], c.blockerColumn);
    EXPECT_NE(plan["blocker"]["reason"].get<std::string>().find(c.reasonPart), std::string::npos)
        << plan["blocker"]["reason"];
  }
}

TEST(Explain, SimpleAccumulatorReduction) {
  const auto reduced = Explain({}, "IF(OMEMQUERY.iva==21 .AND. OMEMQUERY.rec==\"S\",OMEMQUERY.base,0)", 0);
  EXPECT_TRUE(reduced["accumulator"]["reduces"]);
  EXPECT_EQ(reduced["accumulator"]["accumulator"].dump(),
            R"([[[[2,"OMEMQUERY.iva"],"==",[1,21]],[[2,"OMEMQUERY.rec"],"==",[1,"S"]]],[2,"OMEMQUERY.base"],[1,0]])");
  EXPECT_TRUE(reduced["accumulator"]["falseIsZero"]);
  EXPECT_FALSE(Explain({}, "IF(OMEMQUERY.iva==21,OMEMQUERY.base,1)", 0)["accumulator"]["falseIsZero"]);

  struct Case {
    const char* formula;
    const char* reasonPart;
  };
  const Case refused[] = {
      {"IF(TOTAL > 1000, \"VIP\", \"Normal\")", "\"TOTAL\" has no \".\""},
      {"IF(VAR.TIPO==21,VAR.IMPORTE,0)", "formula variable"},
      {"IF(A.X == 1 .OR. A.Y == 2, A.Z, 0)", "the condition is a or plan node"},
      {"IF(A.X == 1, A.Z + 1, 0)", "the value if true is computed (a sum plan node)"},
      {"IF(A.X==1,A.Y*2,0)", "has no plan"},
      {"Transform(TOTAL,\"999\")", "only an IF"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.formula);
    const auto e = Explain({}, c.formula, 0);
    EXPECT_FALSE(e["accumulator"]["reduces"]);
    EXPECT_NE(e["accumulator"]["reason"].get<std::string>().find(c.reasonPart), std::string::npos)
        << e["accumulator"]["reason"];
  }
}

TEST(Explain, LikelyMistakesWithPositions) {
  struct Case {
    std::string formula;
    std::vector<std::pair<int, std::string>> mistakes;  // column, part of the message
  };
  const Case cases[] = {
      {"Foo(1) + NOT(x)", {{1, "\"Foo\" is no function"}, {10, "NOT followed by a blank"}}},
      {"a = b", {{3, "single \"=\""}}},
      {"A >= 1 .AND. B <= 2 .AND. C != 3 .AND. D == 4", {}},
      {"Left(\"abc, 2", {{6, "never closed: everything after it"}}},
      {"Len(X))", {{7, "closes no \"(\""}}},
      {"LL.Color.Pink + LL.Color.Red", {{1, "not one of the 16 LL.Color constants"}}},
      {"IIF(A, B)", {{1, "takes exactly three arguments"}}},
      {"Cond(A, B, C, D)", {{1, "this one has 4"}}},
      {"10 + -TOTAL", {{6, "a minus sign before a name is no sign"}}},
      {"Mid$(\"Vesmora\",2,3) + Page() + Date$(X) + \"it's = fine\"", {}},
      {"Upper(\"a\")\n + Nada(1)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const bool expectNone = c.mistakes.empty() && c.formula.find("Nada") == std::string::npos;
    const auto e = Explain({}, c.formula, expectNone ? 0 : 3);
    if (c.formula.find("Nada") != std::string::npos) {
      // Lines count too: the unknown call stands on line 2, column 4. And the engine trims only blanks at the
      // end of a part, so the line break left before "+" makes Upper("a") an invalid expression.
      ASSERT_EQ(e["mistakes"].size(), 2u);
      EXPECT_EQ(e["mistakes"][0]["line"], 2);
      EXPECT_EQ(e["mistakes"][0]["code"], "line-break-before-operator");
      EXPECT_EQ(e["mistakes"][1]["line"], 2);
      EXPECT_EQ(e["mistakes"][1]["column"], 4);
      continue;
    }
    ASSERT_EQ(e["mistakes"].size(), c.mistakes.size()) << e["mistakes"].dump();
    for (std::size_t i = 0; i < c.mistakes.size(); ++i) {
      EXPECT_EQ(e["mistakes"][i]["column"], c.mistakes[i].first) << e["mistakes"][i];
      EXPECT_NE(e["mistakes"][i]["message"].get<std::string>().find(c.mistakes[i].second), std::string::npos)
          << e["mistakes"][i];
    }
  }
}

TEST(Explain, WithSampleVariablesMissingNamesAreMistakes) {
  const std::string vars = R"({"TOTAL": 1, "VAR.ISNULO": ".T.", "LL.Color.Mine": "#123456"})";
  const auto e = Explain({"--vars", "-"}, "TOTAL + TOTL + @isNulo + @nada + LL.Color.Mine + Sum(IMPORTE)", 3, vars);
  ASSERT_EQ(e["mistakes"].size(), 3u) << e["mistakes"].dump();
  EXPECT_EQ(e["mistakes"][0]["column"], 9);
  EXPECT_NE(
      e["mistakes"][0]["message"].get<std::string>().find("\"TOTL\" is not among the variables; did you mean TOTAL?"),
      std::string::npos);
  EXPECT_EQ(e["mistakes"][1]["column"], 26);
  EXPECT_NE(e["mistakes"][1]["message"].get<std::string>().find("hold neither"), std::string::npos);
  EXPECT_NE(e["mistakes"][2]["message"].get<std::string>().find("\"IMPORTE\""), std::string::npos);
  // Without a sample, names cannot be judged.
  EXPECT_TRUE(Explain({}, "TOTAL + TOTL", 0)["mistakes"].empty());
}

TEST(Explain, HugeFormulasAreBounded) {
  std::string wide = "X0";
  for (int i = 1; i < 20000; ++i) wide += " + X" + std::to_string(i);
  const auto e = Explain({}, wide, 0);
  EXPECT_FALSE(e["complete"]);
  EXPECT_TRUE(e["plan"]["compiled"]);

  std::string deep = "1";
  for (int i = 0; i < 150; ++i) deep = "Len(" + deep + ")";
  const auto d = Explain({}, deep, 0);
  EXPECT_FALSE(d["complete"]);

  std::string equals;
  for (int i = 0; i < 200; ++i) equals += "a = ";
  const auto m = Explain({}, equals + "b", 3);
  EXPECT_EQ(m["mistakes"].size(), kMaxMistakes);
  EXPECT_GT(m["mistakesNotShown"].get<int>(), 0);
}

TEST(Explain, ReadableOutputAndUsage) {
  const Outcome run = RunCli({"explain", "IF(A, B)"});
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.out.find("How the engine reads it"), std::string::npos);
  EXPECT_NE(run.out.find("Plan: no;"), std::string::npos);
  EXPECT_NE(run.out.find("Likely mistakes: 1\n  1:1: IF takes exactly three arguments"), std::string::npos) << run.out;

  const Outcome help = RunCli({"explain", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("3  likely mistakes were listed"), std::string::npos);

  const Outcome badVars = RunCli({"explain", "--vars", "-", "A"}, "{");
  EXPECT_EQ(badVars.code, 2);
  EXPECT_EQ(badVars.err.rfind("corvane explain: variables file (standard input): line 1, column 2:", 0), 0u)
      << badVars.err;
  EXPECT_EQ(RunCli({"explain"}).code, 2);
}

}  // namespace
}  // namespace corvane_tool
