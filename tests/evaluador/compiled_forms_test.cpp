// Every formula runs one compiled form: its plan when it has one, otherwise the compiled form of its walk.
// These tests hold the three routes to one another (the direct walk with no plan anywhere, EvaluarFormula and
// a held plan) and to the definition of arithmetic, operand by operand.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "evaluador/Routes.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "formula_test_support.h"

namespace corvane {
namespace {

using testing::ExpectRoutesAgree;
using testing::RouteOutcome;
using testing::SameValue;
using testing::Through;
using testing::Vars;

// A negation keeps the blanks after its "!" or "NOT"; the text it negates is still read trimmed, by the plan as
// by the walk, so "! ! 1 == 2" is the negation of a negation, not a comparison of "! 1" with 2.
TEST(CompiledForms, NegationsWithBlanksReadAlikeOnEveryRoute) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value vars = Vars({{"NUM", Value(4)}});
  const struct {
    const char* formula;
    Value expected;
  } cases[] = {
      {"! ! 1 == 2", Value(false)},   {"! NOT 1 == 2", Value(false)},
      {"NOT  !1 == 2", Value(false)}, {R"(IF(! ! 1 == 2, "t", "f"))", Value("f")},
      {"! !4+0", Value(true)},        {"! !NUM+0", Value(true)},
      {"! !4 + 5", Value(true)},      {"! .NOT. 4+0", Value(true)},
      {"! ! 1 == (2)", Value(false)}, {"NOT   NOT   NUM == 4", Value(true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_TRUE(SameValue(c.expected, engine->EvaluarFormula(Value(c.formula), vars)));
    ExpectRoutesAgree(*engine, c.formula, vars);
  }
}

// Formulas with and without plans, mixing every kind of node, over records with missing, nil and odd values.
TEST(CompiledForms, RoutesAgreeAcrossKindsOfNodeAndRecord) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const std::vector<std::string> formulas = {
      "TOTAL*2-1",
      "QTY*PRICE*(1+VAT/100)",
      "Round(QTY*PRICE*(1+VAT/100),2)",
      R"(IIF(QTY>0, Transform(QTY*PRICE,"@E 999,999.99"), ""))",
      "A - B - C",
      "A/B*C",
      "-A*B",
      "A*-1 + B",
      "(A+B)*C",
      "A*B/0",
      "D1-D2",
      "IF(A > B, A - B, B - A)",
      "IF(A, B)",
      "@X*2",
      "VAR.F*2",
      "NOT A - B == 0 .AND. C",
      "Len(NAME) * 2 - 1",
      "Str(A-B) + NAME",
      "Recno() * 2",
      "A + B + C",
      "VAR.F + A + VAR.X",
      "Max(A, B) * C - Str(A, B)",
      "A > B",
      "VAR.F == A .OR. NAME <> b",
      "IF(A >= VAR.X, A, B)",
      R"(IF(A > 1, "a", "b") + IF(2 <= b, 1, 2))",
      R"(IF(VAR.F != 0, "f", 0) + NAME)",
  };
  std::mt19937 random(7);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto randomValue = [&]() -> Value {
    switch (pick(9)) {
      case 0: return Value::Number(pick(200000) / 100.0 - 500, pick(4));
      case 1: return Value(pick(50) - 10);
      case 2: return Value(std::to_string(pick(100)));
      case 3: return Value("abc");
      case 4: return Value();
      case 5: return Value(pick(2) == 0);
      case 6: return Value(DateValue{2460000 + pick(400)});
      case 7: return Value(0);
      default: return Value(" 12.50");
    }
  };
  for (int record = 0; record < 300; ++record) {
    Value vars = Value::NewHash();
    for (const char* name : {"TOTAL", "QTY", "PRICE", "VAT", "A", "B", "C", "D1", "D2", "NAME"}) {
      if (pick(8) == 0) continue;                                                  // missing now and then
      vars.HashRef()->Set(pick(6) == 0 ? LowerAscii(name) : name, randomValue());  // or in another case
    }
    vars.HashRef()->Set("VAR.X", Value("A+1"));
    vars.HashRef()->Set("VAR.F", Value(pick(2) == 0 ? "A-B" : "QTY*2"));
    engine->ClearResolvedVariableCache();
    for (const std::string& formula : formulas) {
      engine->ClearResolvedVariableCache();
      ExpectRoutesAgree(*engine, formula, vars);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The compiled arithmetic answers what evaluating each operand on its own and combining the readings gives:
// value, decimal count, the last error and the error text naming the failing operand.
TEST(CompiledForms, ArithmeticMatchesOperandByOperandEvaluation) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  std::mt19937 random(11);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Constants come first, between and last, and as numeric texts.
  const std::vector<std::string> formulas = {
      "TOTAL*2-1", "QTY*PRICE*(1+VAT/100)", "A-B-C",     "A/B*C",           "D1-D2",
      "A*B-C/A",   "TOTAL-1.005",           "100-A/4*B", "\"7\"*A-\"0.5\"", "D1-3"};
  for (int record = 0; record < 2000; ++record) {
    Value vars = Value::NewHash();
    for (const char* name : {"TOTAL", "QTY", "PRICE", "VAT", "A", "B", "C"}) {
      if (pick(20) == 0) continue;
      vars.HashRef()->Set(name, pick(10) == 0 ? Value(std::to_string(pick(99)))
                                              : Value::Number(pick(2000000) / 1000.0 - 1000, pick(5)));
    }
    vars.HashRef()->Set("D1", pick(3) == 0 ? Value("20260730") : Value(DateValue{2460000 + pick(90)}));
    vars.HashRef()->Set("D2", Value(DateValue{2460000 + pick(90)}));
    for (const std::string& formula : formulas) {
      SCOPED_TRACE(formula);
      const ClassificationNodePtr node = engine->PlanFormula(formula);
      ASSERT_EQ(node->kind, ClassificationNode::Kind::Arithmetic);
      const RouteOutcome reference =
          Through(*engine, [&] { return engine->EvaluarOperacionAritmetica(node->pairs, vars); });
      const RouteOutcome compiled = Through(*engine, [&] { return engine->EvaluarFormula(Value(formula), vars); });
      ASSERT_TRUE(SameValue(reference.value, compiled.value));
      ASSERT_EQ(reference.lastError, compiled.lastError);
    }
  }
  // The failing step names its own operand, not the formula.
  EXPECT_EQ(ValorAString(engine->EvaluarFormula(Value("QTY * PRICE"), Vars({{"QTY", Value(2)}}))),
            "[Expresion no valida: PRICE]");
  EXPECT_EQ(ValorAString(engine->EvaluarFormula(Value("\"a\" * 2"), Value())), "[Expresion no valida: 2]");
}

// Arithmetic whose every part reads as a number is computed on numbers alone; it must answer exactly what the
// general route answers (the walk evaluates every part as a value), decimal count and last error included, and
// give way to the general route whenever a part turns out not to be a number.
TEST(CompiledForms, NumericRouteAnswersAsTheGeneralRouteOverManyValues) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const std::vector<std::string> formulas = {
      "A*2-1",       "A-B*C",           "(A+B)*C",     "A*(B+C)-1.25", "1+A/100",
      "A/B/C",       "A/0*B",           "-A*B",        "A*-1 + B - C", "Round(A*B*(1+C/100),2)",
      "(A*2)*(B*3)", "A - B - C - 1.5", "A*VAR.N - B", "100-A/4*B",    "(A+B+C)/3",
  };
  std::mt19937 random(23);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto randomValue = [&]() -> Value {
    switch (pick(12)) {
      case 0: return Value::Number(static_cast<double>(pick(1000)) * 1e15 + pick(7), pick(3));  // 10^15 and more
      case 1: return Value::Number(-0.0, pick(3));
      case 2: return Value::Number(pick(5000), 1 + pick(3));   // whole, kept with decimals
      case 3: return Value(std::to_string(pick(100)) + ".5");  // a numeric text: the general route only
      case 4: return Value();
      default: {
        const int decimals = pick(7);
        return Value::Number((pick(2000001) - 1000000) / std::pow(10.0, decimals), decimals);
      }
    }
  };
  for (int record = 0; record < 3000; ++record) {
    Value vars = Value::NewHash();
    for (const char* name : {"A", "B", "C"}) {
      if (pick(40) == 0) continue;                                                  // missing now and then
      vars.HashRef()->Set(pick(10) == 0 ? LowerAscii(name) : name, randomValue());  // or in another case
    }
    vars.HashRef()->Set("VAR.N", pick(4) == 0 ? Value("A+1") : randomValue());  // a formula or a number
    for (const std::string& formula : formulas) {
      engine->ClearResolvedVariableCache();
      ExpectRoutesAgree(*engine, formula, vars);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// With NUM = 2 no condition holds and a nest of IFs answers its innermost 0 while it fits the bound; beyond
// it, the whole formula is the invalid-expression error value, whatever the route, never the true branch a
// cut-off level's error text would have chosen.
TEST(CompiledForms, BeyondTheNestingBoundTheWholeFormulaIsInvalid) {
  const auto nest = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "IF(NUM == 1, 1, ";
    text += "0";
    for (int i = 0; i < levels; ++i) text += ")";
    return text;
  };
  const Value vars = Vars({{"NUM", Value(2)}});
  for (const int levels : {150, 190, 200, 250, 1000}) {
    SCOPED_TRACE(levels);
    const std::string formula = nest(levels);
    auto engine = TEvaluadorFormulas::New();
    engine->Create();
    const Value expected = levels <= 190 ? Value(0) : Value("[Expresion no valida: " + formula + "]");
    const RouteOutcome compiled = Through(*engine, [&] { return engine->EvaluarFormula(Value(formula), vars); });
    EXPECT_TRUE(SameValue(expected, compiled.value));
    const RouteOutcome walk =
        Through(*engine, [&] { return EngineRoutes::EvaluateWithoutPlans(*engine, Value(formula), vars); });
    EXPECT_TRUE(SameValue(expected, walk.value));
    if (expected.IsText()) {
      EXPECT_EQ(compiled.lastError, ValorAString(expected));
      EXPECT_EQ(walk.lastError, ValorAString(expected));
    }
    const Value plan = engine->CompileFormulaPlan(Value(formula));
    if (plan.IsHash()) {
      EXPECT_TRUE(SameValue(expected, engine->EvaluateFormulaPlan(plan, vars)));
    }
  }
}

// Constant operands are held by their parent (a comparison's fixed side, the constants of a sum, a call or an
// arithmetic node) rather than as nodes of their own, and a comparison holds its variable too; each still
// counts the level its node stood at. Innermost at the deepest level, they decide where the bound cuts:
// EvaluarFormula evaluates 198 levels of these shapes and cuts 199 off, as when every operand was a node; a held
// plan, which starts a level higher, evaluates 199 and cuts 200 off.
TEST(CompiledForms, OperandsHeldInPlaceCountTheirNestingLevels) {
  const struct {
    const char* open;
    const char* innermost;
    const char* close;
  } shapes[] = {
      {"Max(", "1", ")"},     {"Upper(", "\"b\"", ")"}, {"\"a\" + (", "\"b\"", ")"}, {"1 == (", "NUM", ")"},
      {"(", "NUM", " == 1)"}, {"2 * (", "1", ")"},      {"(", "NUM", " - 1)"},
  };
  const Value vars = Vars({{"NUM", Value(2)}});
  // The error names the formula as evaluated (outer parentheses removed).
  const auto isCutOff = [](const Value& value) {
    const std::string* text = value.IfText();
    return text != nullptr && text->starts_with("[Expresion no valida: ") && text->size() > 198;
  };
  for (const auto& shape : shapes) {
    for (const int levels : {198, 199, 200}) {
      std::string formula;
      for (int i = 0; i < levels; ++i) formula += shape.open;
      formula += shape.innermost;
      for (int i = 0; i < levels; ++i) formula += shape.close;
      SCOPED_TRACE(formula.substr(0, 40) + " x" + std::to_string(levels));
      auto engine = TEvaluadorFormulas::New();
      engine->Create();
      EXPECT_EQ(isCutOff(engine->EvaluarFormula(Value(formula), vars)), levels >= 199);
      const Value plan = engine->CompileFormulaPlan(Value(formula));
      if (plan.IsHash()) {
        EXPECT_EQ(isCutOff(engine->EvaluateFormulaPlan(plan, vars)), levels >= 200);
      }
    }
  }
}

// A plan IF holding its comparison and its constant branches counts the levels those nodes counted: the bound
// cuts a nest of them exactly where it cuts the same nest with a variable as the branch not taken (which holds
// nothing), on every route.
TEST(CompiledForms, AnIfHoldingItsComparisonCountsItsNodesLevels) {
  const struct {
    const char* held;
    const char* unheld;
  } shapes[] = {{"IF(NUM > 1, 1, 0)", "IF(NUM > 1, 1, NUM)"}, {"IF(1 > NUM, 1, 0)", "IF(1 > NUM, NUM, 0)"}};
  const Value vars = Vars({{"NUM", Value(2)}});
  const auto nest = [](const char* innermost, int levels) {
    std::string formula;
    for (int i = 0; i < levels; ++i) formula += "Max(";
    formula += innermost;
    return formula + std::string(static_cast<std::size_t>(levels), ')');
  };
  const auto outcome = [](const Value& value) {
    const std::string text = ValorAString(value);
    return text.starts_with("[Expresion no valida: ") ? std::string("cut off") : text;
  };
  for (const auto& shape : shapes) {
    for (int levels = 193; levels <= 200; ++levels) {
      SCOPED_TRACE(std::string(shape.held) + " x" + std::to_string(levels));
      auto engine = TEvaluadorFormulas::New();
      engine->Create();
      const std::string held = nest(shape.held, levels);
      const std::string unheld = nest(shape.unheld, levels);
      EXPECT_EQ(outcome(engine->EvaluarFormula(Value(held), vars)),
                outcome(engine->EvaluarFormula(Value(unheld), vars)));
      const Value heldPlan = engine->CompileFormulaPlan(Value(held));
      const Value unheldPlan = engine->CompileFormulaPlan(Value(unheld));
      ASSERT_EQ(heldPlan.IsHash(), unheldPlan.IsHash());
      if (heldPlan.IsHash()) {
        EXPECT_EQ(outcome(engine->EvaluateFormulaPlan(heldPlan, vars)),
                  outcome(engine->EvaluateFormulaPlan(unheldPlan, vars)));
      }
    }
  }
}

// A formula without a plan keeps CompileFormulaPlan's nil, and its compiled form is made once and kept.
TEST(CompiledForms, FormulasWithoutPlanAreCompiledOnceAndStillHaveNoPlan) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value vars = Vars({{"TOTAL", Value::Number(10.5, 1)}});
  EXPECT_TRUE(SameValue(Value(20), engine->EvaluarFormula(Value("TOTAL*2-1"), vars)));
  const std::size_t classified = engine->hFormulaPlanCache.size();
  const std::size_t bytes = engine->FormulaCacheBytes();
  for (int i = 0; i < 10; ++i) (void)engine->EvaluarFormula(Value(" (TOTAL*2-1) "), vars);
  EXPECT_EQ(engine->hFormulaPlanCache.size(), classified);
  EXPECT_EQ(engine->FormulaCacheBytes(), bytes);
  EXPECT_TRUE(engine->CompileFormulaPlan(Value("TOTAL*2-1")).IsNil());
  EXPECT_FALSE(engine->hExecutablePlanCache.at("TOTAL*2-1").Logical());
}

// A compiled form outlives the text it was made from: the caller's text (here each Value's own copy) is gone
// when the form runs again, so the form must point into the engine's copy. Under the address sanitizer a
// view into the caller's text fails at once.
TEST(CompiledForms, KeepTheirOwnCopyOfTheFormulaText) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value vars = Vars({{"VAR.X", Value("20")}, {"A", Value(3)}});
  for (const char* formula : {"@X", "IF(A, 1)", "(@X)", "A * 2"}) {
    SCOPED_TRACE(formula);
    const Value first = engine->EvaluarFormula(Value(std::string(formula)), vars);
    std::string overwrite(std::string(formula).size(), '#');  // likely to take the freed block
    const Value again = engine->EvaluarFormula(Value(std::string(formula)), vars);
    EXPECT_TRUE(SameValue(first, again));
    EXPECT_FALSE(overwrite.empty());
  }
}

}  // namespace
}  // namespace corvane
