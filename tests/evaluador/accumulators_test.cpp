// Simple accumulators: which IF plans reduce, the shape of the reduction, evaluation against the plan, the
// zero false branch and neutral answers for malformed accumulators.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "platform/RuntimeError.h"
#include "report_test_support.h"

namespace corvane {
namespace {

using reporttest::Arr;
using reporttest::SameValue;
using reporttest::Vars;

constexpr const char* kConditionalTotal = R"(IF(OMEMQUERY.iva==21 .AND. OMEMQUERY.rec=="S",OMEMQUERY.base,0))";

Value Reduce(TEvaluadorFormulas& engine, const std::string& formula) {
  return engine.CompileSimpleAccumulatorPlan(engine.CompileFormulaPlan(Value(formula)));
}

TEST(CompileSimpleAccumulatorPlan, ReducesConjunctionsOfQualifiedComparisons) {
  auto engine = TEvaluadorFormulas::New();
  const Value accumulator = Reduce(*engine, kConditionalTotal);
  ASSERT_TRUE(accumulator.IsArray());
  ASSERT_EQ(accumulator.ArrayRef()->size(), 3u);

  const Value conditions = ArgAt(accumulator, 1, Value());
  ASSERT_EQ(conditions.ArrayRef()->size(), 2u);
  const Value first = ArgAt(conditions, 1, Value());
  EXPECT_TRUE(SameValue(Value(2), ArgAt(ArgAt(first, 1, Value()), 1, Value())));
  EXPECT_TRUE(SameValue(Value("OMEMQUERY.iva"), ArgAt(ArgAt(first, 1, Value()), 2, Value())));
  EXPECT_TRUE(SameValue(Value("=="), ArgAt(first, 2, Value())));
  EXPECT_TRUE(SameValue(Value(1), ArgAt(ArgAt(first, 3, Value()), 1, Value())));
  EXPECT_TRUE(SameValue(Value(21), ArgAt(ArgAt(first, 3, Value()), 2, Value())));
  const Value second = ArgAt(conditions, 2, Value());
  EXPECT_TRUE(SameValue(Value("OMEMQUERY.rec"), ArgAt(ArgAt(second, 1, Value()), 2, Value())));
  EXPECT_TRUE(SameValue(Value("S"), ArgAt(ArgAt(second, 3, Value()), 2, Value())));

  const Value whenTrue = ArgAt(accumulator, 2, Value());
  EXPECT_TRUE(SameValue(Value(2), ArgAt(whenTrue, 1, Value())));
  EXPECT_TRUE(SameValue(Value("OMEMQUERY.base"), ArgAt(whenTrue, 2, Value())));
  const Value whenFalse = ArgAt(accumulator, 3, Value());
  EXPECT_TRUE(SameValue(Value(1), ArgAt(whenFalse, 1, Value())));
  EXPECT_TRUE(SameValue(Value(0), ArgAt(whenFalse, 2, Value())));
}

TEST(CompileSimpleAccumulatorPlan, RefusesWhatCannotBeEvaluatedCheaply) {
  struct Case {
    std::string formula;
    bool reduces;
  } cases[] = {
      {"IF(OMEMQUERY.iva==21,OMEMQUERY.base,1)", true},
      {"IF(A.X == 1 .AND. A.Y != B.Y .AND. A.Z >= 2, \"si\", A.W)", true},
      {"IF(VAR.TIPO==21,VAR.IMPORTE,0)", false},            // formula variables
      {"IF(A.X==21,sum.total,0)", false},                   // SUM. in any letter case
      {"IF(OMEMQUERY.iva==21,OMEMQUERY.base*2,0)", false},  // no plan at all
      {R"(IF(TOTAL > 1000, "VIP", "Normal"))", false},      // TOTAL has no "."
      {"IF(A.X == 1 .OR. A.Y == 2, A.Z, 0)", false},
      {"IF(NOT A.X == 1, A.Z, 0)", false},
      {"IF(A.X, A.Z, 0)", false},           // a bare variable as condition
      {"IF(A.X == 1, A.Z + 1, 0)", false},  // a computed branch
      {"IF(A.X == Len(A.Y), A.Z, 0)", false},
      {R"(Transform(TOTAL,"999"))", false},  // not an IF plan
  };
  auto engine = TEvaluadorFormulas::New();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(Reduce(*engine, c.formula).IsArray(), c.reduces);
  }
  EXPECT_TRUE(engine->CompileSimpleAccumulatorPlan(Value()).IsNil());
  EXPECT_TRUE(engine->CompileSimpleAccumulatorPlan(Vars({{"tipo", Value("IF")}})).IsNil());
}

// With every named variable present, the two calls answer what the plan answers.
TEST(EvaluateSimpleAccumulator, AgreesWithThePlan) {
  auto engine = TEvaluadorFormulas::New();
  const Value plan = engine->CompileFormulaPlan(Value(kConditionalTotal));
  const Value accumulator = engine->CompileSimpleAccumulatorPlan(plan);
  const Value records[] = {
      Vars({{"OMEMQUERY.iva", Value(21)}, {"OMEMQUERY.rec", Value("S")}, {"OMEMQUERY.base", Value(80)}}),
      Vars({{"OMEMQUERY.iva", Value(10)}, {"OMEMQUERY.rec", Value("S")}, {"OMEMQUERY.base", Value(80)}}),
      Vars({{"OMEMQUERY.iva", Value("21")}, {"OMEMQUERY.rec", Value("S")}, {"OMEMQUERY.base", Value::Number(9.5, 2)}}),
      Vars({{"omemquery.IVA", Value(21)}, {" OMEMQUERY.REC ", Value("S")}, {"OMEMQUERY.BASE", Value(7)}}),
      Vars({{"OMEMQUERY.iva", Value::Number(21.004, 3)}, {"OMEMQUERY.rec", Value("N")}, {"OMEMQUERY.base", Value(1)}}),
  };
  for (const Value& record : records) {
    const bool holds = engine->EvaluateSimpleAccumulatorCondition(accumulator, record);
    const Value value = engine->EvaluateSimpleAccumulatorValue(accumulator, holds, record);
    const Value fromPlan = engine->EvaluateFormulaPlan(plan, record);
    EXPECT_TRUE(SameValue(fromPlan, value));
  }
  EXPECT_TRUE(engine->EvaluateSimpleAccumulatorCondition(accumulator, records[0]));
  EXPECT_TRUE(SameValue(Value(80), engine->EvaluateSimpleAccumulatorValue(accumulator, true, records[0])));
  EXPECT_TRUE(SameValue(Value(0), engine->EvaluateSimpleAccumulatorValue(accumulator, false, records[0])));
  EXPECT_TRUE(engine->EvaluateSimpleAccumulatorCondition(accumulator, records[3]));  // names match regardless of case
}

TEST(EvaluateSimpleAccumulator, AMissingVariableReadsAsInThePlanAndRecordsNoError) {
  auto engine = TEvaluadorFormulas::New();
  const Value equal = Reduce(*engine, "IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)");
  const Value differs = Reduce(*engine, "IF(OMEMQUERY.iva!=21,OMEMQUERY.base,0)");
  const Value vars = Vars({{"OTRA", Value(1)}});
  EXPECT_FALSE(engine->EvaluateSimpleAccumulatorCondition(equal, vars));
  EXPECT_TRUE(engine->EvaluateSimpleAccumulatorCondition(differs, vars));
  EXPECT_TRUE(SameValue(Value("[Variable no encontrada: OMEMQUERY.base]"),
                        engine->EvaluateSimpleAccumulatorValue(differs, true, vars)));
  EXPECT_TRUE(engine->EvaluateSimpleAccumulatorCondition(differs, Value()));  // a non-hash is empty
  EXPECT_EQ(engine->GetLastError(), "");
}

// Record by record, the accumulator answers what the plan it was made from answers, over records where the
// operands are missing, nil, of other kinds or spelt in another case; where the plan would stop the report (an
// ordering of two nils), the accumulator's condition is simply false.
TEST(EvaluateSimpleAccumulator, AgreesWithItsPlanOnEveryRecordAndNeverRaises) {
  const char* formulas[] = {
      "IF(A.X < A.Y, A.Z, 0)",
      "IF(A.X == A.Y, A.Z, 1)",
      "IF(A.X > \"m\", A.X, A.Y)",
      "IF(A.X >= 2 .AND. A.Y != A.Z, A.Z, 0)",
      "IF(A.X <> A.Y .AND. A.Y <= 3, 5, A.Z)",
      "IF(A.X == A.X, A.Z, 0)",
  };
  const Value candidates[] = {Value(),    Value(1),  Value(2),    Value::Number(2.004, 3),  Value("2"), Value("m"),
                              Value("z"), Value(""), Value(true), Value(DateValue{2461221})};
  std::mt19937 random(7);
  auto engine = TEvaluadorFormulas::New();
  int raisedByPlan = 0;
  for (const char* formula : formulas) {
    const Value plan = engine->CompileFormulaPlan(Value(formula));
    const Value accumulator = engine->CompileSimpleAccumulatorPlan(plan);
    ASSERT_TRUE(accumulator.IsArray()) << formula;
    for (int record = 0; record < 400; ++record) {
      Value vars = Value::NewHash();
      // Keys in a new order now and then: where a name was found last is only a hint.
      std::array<const char*, 3> names = {"A.X", "A.Y", "A.Z"};
      if (record % 3 == 0) std::shuffle(names.begin(), names.end(), random);
      for (const char* name : names) {
        const unsigned pick = random() % 14;  // 0-9 a candidate, 10-12 nil, 13 missing
        const std::string key = pick % 4 == 0 ? LowerAscii(name) : std::string(name);  // found ignoring case
        if (pick < 13) vars.HashRef()->Set(key, pick < 10 ? candidates[pick] : Value());
      }
      SCOPED_TRACE(std::string(formula) + " with " + testing::Describe(vars));
      const bool holds = engine->EvaluateSimpleAccumulatorCondition(accumulator, vars);
      const Value value = engine->EvaluateSimpleAccumulatorValue(accumulator, holds, vars);
      Value planned;
      try {
        planned = engine->EvaluateFormulaPlan(plan, vars);
      } catch (const RuntimeError&) {
        ++raisedByPlan;
        EXPECT_FALSE(holds);
        continue;
      }
      EXPECT_TRUE(SameValue(planned, value));
      EXPECT_EQ(holds, engine->FormulaPlanTruthy(engine->EvaluateFormulaPlan(HashGet(plan, "condition"), vars)));
    }
  }
  EXPECT_GT(raisedByPlan, 0);  // the table does reach the plan's runtime error
}

TEST(SimpleAccumulatorFalseIsZero, OnlyTheNumberZeroConstant) {
  struct Case {
    std::string falseBranch;
    bool zero;
  } cases[] = {
      {"0", true}, {"0.00", true}, {"-0", true}, {"1", false}, {"\"0\"", false}, {"NULL", false}, {"A.B", false},
  };
  auto engine = TEvaluadorFormulas::New();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.falseBranch);
    const Value accumulator = Reduce(*engine, "IF(A.X == 1, A.Y, " + c.falseBranch + ")");
    ASSERT_TRUE(accumulator.IsArray());
    EXPECT_EQ(engine->SimpleAccumulatorFalseIsZero(accumulator), c.zero);
  }
}

// A formula variable in a hand-made accumulator answers what it answers in a plan: its formula evaluated, not
// its formula text (the plan hash of IF(1 == 1, VAR.X, 0) holds it as a variable node).
TEST(EvaluateSimpleAccumulator, AFormulaVariableIsEvaluatedAsInThePlan) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value vars = Vars({{"VAR.X", Value("1+1")}, {"var.y", Value("1+1")}});
  const Value plan = engine->CompileFormulaPlan(Value("IF(1 == 1, VAR.X, 0)"));
  ASSERT_TRUE(SameValue(Value(2), engine->EvaluateFormulaPlan(plan, vars)));
  const Value zero = Arr({Value(1), Value(0)});
  const Value byHand = Arr({Arr({}), Arr({Value(2), Value("VAR.X")}), zero});
  engine->ClearResolvedVariableCache();
  EXPECT_TRUE(SameValue(Value(2), engine->EvaluateSimpleAccumulatorValue(byHand, true, vars)));
  // A name in small letters is a plain variable to the plan and to the accumulator alike.
  const Value plain = Arr({Arr({}), Arr({Value(2), Value("var.y")}), zero});
  EXPECT_TRUE(SameValue(engine->EvaluarFormula(Value("IF(1 == 1, var.y, 0)"), vars),
                        engine->EvaluateSimpleAccumulatorValue(plain, true, vars)));
  // A formula variable the record lacks is not found, as in the plan (which also records the error).
  const Value missing = Arr({Arr({}), Arr({Value(2), Value("VAR.NONE")}), zero});
  engine->ResetLastError();
  EXPECT_TRUE(SameValue(engine->EvaluarFormula(Value("IF(1 == 1, VAR.NONE, 0)"), vars),
                        engine->EvaluateSimpleAccumulatorValue(missing, true, vars)));
}

TEST(SimpleAccumulator, MalformedAccumulatorsGiveNeutralAnswers) {
  auto engine = TEvaluadorFormulas::New();
  const Value vars = Vars({{"A.X", Value(1)}});
  const Value malformed[] = {
      Value(), Value(3), Arr({Arr({}), Arr({Value(1), Value(0)})}),  // two elements only
  };
  for (const Value& accumulator : malformed) {
    EXPECT_FALSE(engine->EvaluateSimpleAccumulatorCondition(accumulator, vars));
    EXPECT_TRUE(engine->EvaluateSimpleAccumulatorValue(accumulator, true, vars).IsNil());
    EXPECT_FALSE(engine->SimpleAccumulatorFalseIsZero(accumulator));
  }
  // No conditions at all hold; a broken triple does not.
  const Value constant = Arr({Value(1), Value(5)});
  EXPECT_TRUE(engine->EvaluateSimpleAccumulatorCondition(Arr({Arr({}), constant, constant}), vars));
  EXPECT_FALSE(engine->EvaluateSimpleAccumulatorCondition(Arr({Arr({Arr({constant})}), constant, constant}), vars));
  EXPECT_FALSE(engine->EvaluateSimpleAccumulatorCondition(Arr({Value(7), constant, constant}), vars));
}

}  // namespace
}  // namespace corvane
