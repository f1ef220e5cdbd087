// A held plan remembers where it found each variable in the record it was last given. Whatever report code
// does to its records between evaluations (refill them, add or remove fields, alternate between records,
// drop one and make another), the plan must answer what a fresh lookup would.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "evaluador/Routes.h"
#include "report_test_support.h"

namespace corvane {
namespace {

using reporttest::SameValue;
using reporttest::Vars;

class PlanRecordLayout : public ::testing::Test {
 protected:
  void SetUp() override { engine_->Create(); }
  Value Plan(const char* formula) {
    Value plan = engine_->CompileFormulaPlan(Value(formula));
    EXPECT_TRUE(plan.IsHash()) << formula;
    return plan;
  }
  Value Eval(const Value& plan, const Value& record) { return engine_->EvaluateFormulaPlan(plan, record); }

  std::shared_ptr<TEvaluadorFormulas> engine_ = TEvaluadorFormulas::New();
};

TEST_F(PlanRecordLayout, RefilledRecordGivesTheNewValues) {
  const Value plan = Plan("IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)");
  Value record = Vars({{"OMEMQUERY.IVA", Value(21)}, {"OMEMQUERY.BASE", Value::Number(10.5, 2)}});
  EXPECT_TRUE(SameValue(Value::Number(10.5, 2), Eval(plan, record)));
  record.HashRef()->Set("OMEMQUERY.BASE", Value::Number(7.25, 2));
  EXPECT_TRUE(SameValue(Value::Number(7.25, 2), Eval(plan, record)));
  record.HashRef()->Set("OMEMQUERY.IVA", Value(10));
  EXPECT_TRUE(SameValue(Value(0), Eval(plan, record)));
}

TEST_F(PlanRecordLayout, AnExactKeyAddedLaterWinsOverTheLooseMatch) {
  const Value plan = Plan("OMEMQUERY.base");
  Value record = Vars({{"OMEMQUERY.BASE", Value(1)}});
  EXPECT_TRUE(SameValue(Value(1), Eval(plan, record)));
  record.HashRef()->Set("OMEMQUERY.base", Value(2));
  EXPECT_TRUE(SameValue(Value(2), Eval(plan, record)));
  record.HashRef()->Erase("OMEMQUERY.base");
  EXPECT_TRUE(SameValue(Value(1), Eval(plan, record)));
}

TEST_F(PlanRecordLayout, RemovedAndMovedFieldsAreLookedUpAgain) {
  const Value plan = Plan("B");
  Value record = Vars({{"A", Value(1)}, {"B", Value(2)}, {"C", Value(3)}});
  EXPECT_TRUE(SameValue(Value(2), Eval(plan, record)));
  record.HashRef()->Erase("A");  // B moves one position forward
  EXPECT_TRUE(SameValue(Value(2), Eval(plan, record)));
  record.HashRef()->Erase("B");
  EXPECT_EQ(ValorAString(Eval(plan, record)), "[Variable no encontrada: B]");
  record.HashRef()->Clear();
  record.HashRef()->Set("X", Value(9));
  record.HashRef()->Set("b", Value(4));
  EXPECT_TRUE(SameValue(Value(4), Eval(plan, record)));
}

TEST_F(PlanRecordLayout, AlternatingAndReplacedRecords) {
  const Value plan = Plan("TOTAL + 1");
  const Value first = Vars({{"TOTAL", Value(1)}});
  const Value second = Vars({{"X", Value(0)}, {"Y", Value(0)}, {"total", Value(10)}});
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(SameValue(Value(2), Eval(plan, first)));
    EXPECT_TRUE(SameValue(Value(11), Eval(plan, second)));
  }
  // Records made and dropped one after another, each laid out differently (a new one may take the memory
  // of the one before).
  for (int i = 0; i < 20; ++i) {
    Value record = Value::NewHash();
    for (int k = 0; k < i % 5; ++k) record.HashRef()->Set("F" + std::to_string(k), Value(k));
    record.HashRef()->Set("TOTAL", Value(i));
    EXPECT_TRUE(SameValue(Value(i + 1), Eval(plan, record)));
  }
}

// Records of many layouts, in random order, among them records that put the names at the places the last one
// had them (some the very record refilled), loose spellings beside exact ones, and missing names: every name a
// plan or a formula reads must be what a lookup by name in that record gives. Sums, arithmetic, calls and
// comparisons hold their variables in place; the walk, which looks every name up afresh, is the reference for them.
TEST_F(PlanRecordLayout, RememberedPlacesAgreeWithLookupsOverRandomLayouts) {
  const std::vector<std::string> names = {"A", "B", "OMEMQUERY.CANTIDAD"};
  const std::vector<std::string> keys = {"A", "a", " A", "B", "b", "OMEMQUERY.CANTIDAD", "omemquery.cantidad",
                                         "X", "Y"};
  std::vector<Value> plans;
  for (const std::string& name : names) plans.push_back(Plan(name.c_str()));
  const std::vector<Value> formulas = {Value("A * 1 + B * 1"), Value("A + B + OMEMQUERY.CANTIDAD"),
                                       Value("A * B - OMEMQUERY.CANTIDAD"),
                                       Value("Str(A) + Str(Max(B, OMEMQUERY.CANTIDAD) * 1) + Str(A)"),
                                       Value("IF(A > B .AND. OMEMQUERY.CANTIDAD != A, 1, IF(B <= a, 2, 3))")};
  // Comparisons of two variables hold both; their reference is the same comparison of the values written out.
  struct Comparison {
    std::string left, op, right;
    Value plan;
  };
  std::vector<Comparison> comparisons = {{"A", " > ", "B", {}}, {"OMEMQUERY.CANTIDAD", " <> ", "A", {}}};
  for (Comparison& c : comparisons) c.plan = Plan((c.left + c.op + c.right).c_str());
  auto reference = TEvaluadorFormulas::New();
  reference->Create();
  std::mt19937 random(20261217);
  std::vector<std::string> lastOrder = keys;
  Value record = Value::NewHash();
  for (int i = 0; i < 5000; ++i) {
    const bool sameLayout = random() % 3 == 0;
    std::vector<std::string> order = sameLayout ? lastOrder : keys;  // a new layout draws from every key
    if (!sameLayout) {
      std::shuffle(order.begin(), order.end(), random);
      order.resize(random() % (order.size() + 1));
      record = Value::NewHash();
    } else if (random() % 2 == 0) {
      record = Value::NewHash();  // else the very record, refilled
    }
    lastOrder = order;
    for (const std::string& key : order) record.HashRef()->Set(key, Value(static_cast<int>(random() % 1000)));
    for (std::size_t n = 0; n < names.size(); ++n) {
      const Value expected = HashGet(record, names[n], Value("[Variable no encontrada: " + names[n] + "]"));
      ASSERT_EQ(ValorAString(Eval(plans[n], record)), ValorAString(expected)) << i << " " << names[n];
    }
    const auto written = [&](const std::string& name) {
      const Value value = HashGet(record, name, Value());
      return value.IsNil() ? "\"[Variable no encontrada: " + name + "]\"" : ValorAString(value);
    };
    for (const Comparison& c : comparisons) {
      const Value expected = reference->EvaluarFormula(Value(written(c.left) + c.op + written(c.right)), Value());
      ASSERT_TRUE(SameValue(expected, Eval(c.plan, record))) << i << " " << c.left << c.op << c.right;
    }
    for (const Value& formula : formulas) {
      ASSERT_EQ(ValorAString(engine_->EvaluarFormula(formula, record)),
                ValorAString(EngineRoutes::EvaluateWithoutPlans(*reference, formula, record)))
          << i << " " << ValorAString(formula);
    }
  }
}

}  // namespace
}  // namespace corvane
