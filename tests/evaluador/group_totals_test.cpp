// Totals per group over a run's detail records: what each function answers record by record, the edges of a
// run (no current record, no detail records, records that are not hashes), failed keys and values, records
// evaluated out of order, the work they cost, and the carried route against the definition over random runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "evaluador/GroupTotals.h"
#include "evaluador/Routes.h"
#include "evaluador/report_test_support.h"
#include "platform/RuntimeError.h"

namespace corvane {
namespace {

using reporttest::Arr;
using reporttest::SameValue;
using reporttest::Vars;

Value N(double value, int decimals) { return Value::Number(value, decimals); }

std::shared_ptr<TEvaluadorFormulas> RunEngine(const Value& records, double index) {
  auto engine = TEvaluadorFormulas::New(Vars({{"aRegistrosDetalleRuntime", records}}));
  engine->Create();
  engine->SetEstadoEjecucion(Vars({{"nIndiceRegistro", Value::Integer(index)}}));
  return engine;
}

// Three groups of keys with a padded key, a numeric text, a text and nil among the values, a group whose key
// is nil, and an element that is not a record.
Value FixtureRun() {
  return Arr({
      Vars({{"K", Value("A")}, {"V", Value(10)}}),
      Vars({{"K", Value("A  ")}, {"V", Value("5.5")}}),
      Vars({{"K", Value("A")}, {"V", Value("abc")}}),
      Vars({{"K", Value("B")}, {"V", Value()}}),
      Vars({{"K", Value()}, {"V", Value(3)}}),
      Vars({{"K", Value()}, {"V", Value(4)}}),
      Value("not a record"),
      Vars({{"K", Value("C")}, {"V", N(-2.25, 2)}}),
      Vars({{"K", Value("C")}, {"V", N(7.25, 2)}}),
  });
}

const char* const kFixtureFormulas[] = {"GroupSum(V, K)", "GroupCount(K)",  "GroupAvg(V, K)",
                                        "GroupMin(V, K)", "GroupMax(V, K)", "GroupTotal(V, K)"};

struct FixtureRow {
  double index;
  Value answers[6];  // in the order of kFixtureFormulas
};

// The current variables name K and V too: each record's own values win, as in Sum.
const Value kCurrent = Vars({{"K", Value("A")}, {"V", Value(1000)}});

std::vector<FixtureRow> FixtureRows() {
  const Value nil;
  return {
      {0, {Value(10), Value(1), N(10, 2), Value(10), Value(10), N(15.5, 1)}},
      {1, {N(15.5, 1), Value(2), N(7.75, 2), N(5.5, 1), Value(10), N(15.5, 1)}},
      {2, {N(15.5, 1), Value(3), N(7.75, 2), N(5.5, 1), Value(10), N(15.5, 1)}},
      {3, {Value(0), Value(1), nil, nil, nil, Value(0)}},
      {4, {Value(3), Value(1), N(3, 2), Value(3), Value(3), Value(7)}},
      {5, {Value(7), Value(2), N(3.5, 2), Value(3), Value(4), Value(7)}},
      // Not a record: the last record before it is the current one.
      {6, {Value(7), Value(2), N(3.5, 2), Value(3), Value(4), Value(7)}},
      {7, {N(-2.25, 2), Value(1), N(-2.25, 2), N(-2.25, 2), N(-2.25, 2), Value(5)}},
      {8, {Value(5), Value(2), N(2.5, 2), N(-2.25, 2), N(7.25, 2), Value(5)}},
      // No current record, or one beyond the end: the run's last group, as Sum adds every record.
      {-1, {Value(5), Value(2), N(2.5, 2), N(-2.25, 2), N(7.25, 2), Value(5)}},
      {50, {Value(5), Value(2), N(2.5, 2), N(-2.25, 2), N(7.25, 2), Value(5)}},
  };
}

TEST(GroupTotals, AnswerForTheCurrentRecordsGroupAndRestartWhereTheKeyChanges) {
  const Value records = FixtureRun();
  for (const FixtureRow& row : FixtureRows()) {
    auto engine = RunEngine(records, row.index);
    for (std::size_t f = 0; f < std::size(kFixtureFormulas); ++f) {
      SCOPED_TRACE(std::string(kFixtureFormulas[f]) + " at record " + std::to_string(row.index));
      EXPECT_TRUE(SameValue(row.answers[f], engine->EvaluarFormula(Value(kFixtureFormulas[f]), kCurrent)));
      EXPECT_TRUE(
          SameValue(row.answers[f], EngineRoutes::EvaluateWithoutPlans(*engine, Value(kFixtureFormulas[f]), kCurrent)));
    }
  }
}

// Each record evaluated once per run, whatever order a host asks for the records in, answers as in run order.
TEST(GroupTotals, RecordsEvaluatedOutOfOrderAnswerAsInRunOrder) {
  const Value records = FixtureRun();
  std::vector<FixtureRow> rows = FixtureRows();
  std::mt19937 random(7);
  auto engine = RunEngine(records, 0);
  for (int pass = 0; pass < 4; ++pass) {
    std::shuffle(rows.begin(), rows.end(), random);
    for (const FixtureRow& row : rows) {
      engine->SetEstadoEjecucion(Vars({{"nIndiceRegistro", Value::Integer(row.index)}}));
      for (std::size_t f = 0; f < std::size(kFixtureFormulas); ++f) {
        SCOPED_TRACE(std::string(kFixtureFormulas[f]) + " at record " + std::to_string(row.index));
        EXPECT_TRUE(SameValue(row.answers[f], engine->EvaluarFormula(Value(kFixtureFormulas[f]), kCurrent)));
      }
    }
  }
}

TEST(GroupTotals, WithoutDetailRecordsTheCurrentVariablesAreTheOneRecord) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value vars = Vars({{"K", Value("A")}, {"V", Value("12.5")}, {"T", Value("abc")}});
  EXPECT_TRUE(SameValue(N(12.5, 1), engine->EvaluarFormula(Value("GroupSum(V, K)"), vars)));
  EXPECT_TRUE(SameValue(Value(1), engine->EvaluarFormula(Value("GroupCount(K)"), vars)));
  EXPECT_TRUE(SameValue(N(12.5, 1), engine->EvaluarFormula(Value("GroupTotal(V, K)"), vars)));
  EXPECT_TRUE(SameValue(Value(0), engine->EvaluarFormula(Value("GroupSum(T, K)"), vars)));
  EXPECT_TRUE(SameValue(Value(), engine->EvaluarFormula(Value("GroupMax(T, K)"), vars)));
}

// A call without its key or value is refused; a key or value that fails is the answer and the last error;
// otherwise the last error stays what it was, whatever the records' evaluations made on the way.
TEST(GroupTotals, FailuresAreErrorValues) {
  // The first record lacks W.
  const Value records =
      Arr({Vars({{"K", Value("A")}, {"V", Value(1)}}), Vars({{"K", Value("A")}, {"V", Value(2)}, {"W", Value(2)}}),
           Vars({{"K", Value("B")}, {"V", Value(3)}, {"W", Value(3)}})});
  auto engine = RunEngine(records, 1);
  struct Case {
    const char* formula;
    Value answer;
  } cases[] = {
      {"GroupSum(V)", Value("[Funcion GroupSum no valida]")},
      {"GroupTotal(, K)", Value("[Funcion GroupTotal no valida]")},
      {"GroupCount()", Value("[Funcion GroupCount no valida]")},
      {"GroupAvg(V, K.MISSING)", Value("[Variable no encontrada: K.MISSING]")},
      {"GroupCount(Lft(K))", Value("[Funcion no implementada: LFT]")},
      {"GroupMin(Lft(V), K)", Value("[Funcion no implementada: LFT]")},
      {"GroupMax(W, K)", Value("[Variable no encontrada: W]")},
      // The failing value belongs to another group.
      {"GroupMax(W, V)", Value(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    engine->cLastError = "[earlier]";
    EXPECT_TRUE(SameValue(c.answer, engine->EvaluarFormula(Value(c.formula))));
    EXPECT_EQ(engine->GetLastError(), c.answer.IsText() ? c.answer.Text() : "[earlier]");
  }
  // Extra arguments are ignored, never evaluated.
  EXPECT_TRUE(SameValue(Value(3), engine->EvaluarFormula(Value("GroupSum(V, K, Lft(1))"))));
}

// GroupChanged's rule: padded texts are one key, a key that only begins with the previous one is another.
TEST(GroupTotals, KeysFollowTheGroupChangeRule) {
  EXPECT_FALSE(GroupKeyDiffers(Value("C1  "), Value("C1")));
  EXPECT_TRUE(GroupKeyDiffers(Value("C10"), Value("C1")));
  EXPECT_TRUE(GroupKeyDiffers(Value(), Value("")));
  EXPECT_FALSE(GroupKeyDiffers(Value(), Value()));
  EXPECT_TRUE(GroupKeyDiffers(Value(1), Value("1")));
}

// A run of n records evaluates each record's key and value a bounded number of times, however long its groups.
TEST(GroupTotals, ARunCostsLinearWork) {
  constexpr int kRecords = 3000;
  Value records = Value::NewArray();
  std::vector<int> groupOf;
  for (int i = 0; i < kRecords; ++i) {
    const int group = i < 1500 ? 0 : 1 + (i - 1500) / 7;  // one long group, then groups of seven
    groupOf.push_back(group);
    records.ArrayRef()->push_back(Vars({{"L.K", Value(group)}, {"L.I", Value(i)}}));
  }
  auto engine = RunEngine(records, 0);
  double running = 0;
  for (int i = 0; i < kRecords; ++i) {
    engine->SetEstadoEjecucion(Vars({{"nIndiceRegistro", Value(i)}}));
    running = i > 0 && groupOf[i] == groupOf[i - 1] ? running + i : i;
    double whole = 0;
    for (int j = 0; j < kRecords; ++j) whole += groupOf[j] == groupOf[i] ? j : 0;
    ASSERT_TRUE(SameValue(Value::Integer(running), engine->EvaluarFormula(Value("GroupSum(L.I, L.K)"))));
    ASSERT_TRUE(SameValue(Value::Integer(whole), engine->EvaluarFormula(Value("GroupTotal(L.I, L.K)"))));
  }
  // Each record once up to the current one, and once more when its group's whole total was read ahead.
  EXPECT_LE(EngineRoutes::GroupRecordEvaluations(*engine), 2u * kRecords + 500u);
}

TEST(GroupTotals, RespectTheWorkLimit) {
  Value records = Value::NewArray();
  for (int i = 0; i < 5000; ++i) records.ArrayRef()->push_back(Vars({{"L.K", Value(1)}, {"L.I", Value(i)}}));
  auto engine = RunEngine(records, 0);
  engine->SetWorkLimit(2000);
  EXPECT_TRUE(SameValue(Value(rules::WorkLimitText("GroupTotal(L.I, L.K)")),
                        engine->EvaluarFormula(Value("GroupTotal(L.I, L.K)"))));
  engine->SetWorkLimit(TEvaluadorFormulas::kUnlimitedWork);
  EXPECT_TRUE(SameValue(Value::Integer(4999.0 * 5000 / 2), engine->EvaluarFormula(Value("GroupTotal(L.I, L.K)"))));
}

// ---- The carried route against the definition ----------------------------------------------------------------

// Runs the same report on two engines, one through the functions as formulas call them, the other through the
// definition, over random runs of random keys with runs of equal keys, changing records, variables and the
// record index between steps, and compares every answer, last error and runtime error.
class GroupTotalsAgainstDefinition : public ::testing::Test {
 protected:
  std::mt19937 random_{20261218};
  Value lastKey_;

  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  Value RandomKey() {
    switch (Below(7)) {
      case 0: return Value("A");
      case 1: return Value("A  ");
      case 2: return Value("AB");
      case 3: return Value();
      case 4: return Value(1);
      case 5: return Value(Below(3));
      default: return Value("B");
    }
  }

  Value RandomRecord() {
    Value record = Value::NewHash();
    Hash& h = *record.HashRef();
    // Mostly the previous record's key, so that groups run over several records.
    if (Below(10) < 7 && !lastKey_.IsNil()) {
      h.Set("L.K", lastKey_);
    } else if (Below(8) != 0) {
      lastKey_ = RandomKey();
      h.Set("L.K", lastKey_);
    }
    switch (Below(6)) {
      case 0: h.Set("L.I", Value()); break;
      case 1: h.Set("L.I", Value(Below(3) == 0 ? "abc" : std::to_string(Below(50)) + ".5")); break;
      case 2: break;  // missing: the current variables' value, or an error value
      default: h.Set("L.I", Value::Number(Below(4000) / 100.0 - 20, Below(3))); break;
    }
    if (Below(4) != 0) h.Set("L.Q", Value(Below(3)));
    if (Below(6) == 0) h.Set("L.N", Value());
    if (Below(8) == 0) h.Set("VAR.R", Value("L.I * 10"));
    return record;
  }

  Value RandomVariables() {
    Value vars = Value::NewHash();
    Hash& h = *vars.HashRef();
    if (Below(2) == 0) h.Set("L.I", Value(1000));
    if (Below(3) == 0) h.Set("L.K", Value("A"));
    if (Below(3) == 0) h.Set("l.k", Value("Z"));
    h.Set("VAR.X", Value("L.I * 2"));
    return vars;
  }

  // One change a host may make between records.
  void ChangeRecords(Value& records, TEvaluadorFormulas& a, TEvaluadorFormulas& b) {
    Array& elements = *records.ArrayRef();
    const std::size_t size = elements.size();
    switch (Below(6)) {
      case 0:  // a key changed in place
        if (size > 0) elements[static_cast<std::size_t>(Below(int(size)))].HashRef()->Set("L.K", RandomKey());
        break;
      case 1:  // a record replaced by another
        if (size > 0) elements.Set(static_cast<std::size_t>(Below(int(size))), RandomRecord());
        break;
      case 2:  // a record removed
        if (size > 1) elements.erase(elements.begin() + Below(int(size)));
        break;
      case 3: {  // the same records as a new array
        records = Value::NewArray(Array(elements.items()));
        const Value options = Vars({{"aRegistrosDetalleRuntime", records}});
        a.SetOpciones(options);
        b.SetOpciones(options);
        break;
      }
      default:  // more records, which may continue the last group
        elements.push_back(RandomRecord());
        break;
    }
  }

  // The function's name as a template author may write it.
  std::string Spelled(GroupFunction function) {
    static const char* const names[] = {"GroupSum", "GroupCount", "GroupAvg", "GroupMin", "GroupMax", "GroupTotal"};
    std::string name = names[static_cast<int>(function)];
    if (Below(3) == 0) std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    if (Below(4) == 0) std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (Below(5) == 0) name += "$";
    return name;
  }

  std::string Call(GroupFunction function, const std::string& expression, const std::string& key) {
    const char* separator = Below(3) == 0 ? " ; " : Below(2) == 0 ? ", " : ",";
    const std::string arguments = ReadsValues(function) ? expression + separator + key : key;
    return Spelled(function) + (Below(4) == 0 ? "( " : "(") + arguments + (Below(4) == 0 ? " )" : ")");
  }
};

TEST_F(GroupTotalsAgainstDefinition, EveryAnswerAndLastErrorMatch) {
  const std::string expressions[] = {
      "L.I",     "L.I * 2 + L.Q", "Val(L.I)", "L.I + L.T",          "VAR.X",
      "Recno()", "Lft(L.I)",      "L.Q",      "GroupSum(L.I, L.K)", "IIF(L.N < L.N, 1, 0)"};
  const std::string keys[] = {"L.K", "Left(L.K, 1)", "L.Q", "L.MISSING", "l.k", "Recno() > 3", "VAR.X", "1"};
  const GroupFunction functions[] = {GroupFunction::Sum, GroupFunction::Count, GroupFunction::Avg,
                                     GroupFunction::Min, GroupFunction::Max,   GroupFunction::Total};
  std::uint64_t carried = 0;
  for (int run = 0; run < 12; ++run) {
    Value records = Value::NewArray();
    lastKey_ = Value();
    for (int i = 0; i < 5 + Below(30); ++i) records.ArrayRef()->push_back(RandomRecord());
    const Value options = Vars({{"aRegistrosDetalleRuntime", records}});
    auto answering = TEvaluadorFormulas::New(options);
    auto defining = TEvaluadorFormulas::New(options);
    answering->Create();
    defining->Create();
    double index = 0;
    for (int step = 0; step < 60; ++step) {
      // Mostly the next record; sometimes back, none, or beyond the end; sometimes the records change.
      const int move = Below(20);
      index = move == 0 ? Below(5) : move == 1 ? -1 : move == 2 ? 1e6 : index < 0 || index > 1e5 ? 0 : index + 1;
      if (Below(6) == 0) ChangeRecords(records, *answering, *defining);
      const Value state = Vars({{"nIndiceRegistro", Value::Integer(index)}});
      answering->SetEstadoEjecucion(state);
      defining->SetEstadoEjecucion(state);
      const Value vars = RandomVariables();
      for (int call = 0; call < 40; ++call) {
        const GroupFunction function = functions[Below(std::size(functions))];
        const std::string& expression = expressions[Below(std::size(expressions))];
        const std::string& key = keys[Below(std::size(keys))];
        const std::string formula = Call(function, expression, key);
        SCOPED_TRACE(formula + " at run " + std::to_string(run) + ", step " + std::to_string(step));
        answering->cLastError = defining->cLastError = "[earlier]";
        Value answered;
        Value defined;
        bool answeredRaised = false;
        bool definedRaised = false;
        try {
          answered = answering->EvaluarFormula(Value(formula), vars);
        } catch (const RuntimeError&) {
          answeredRaised = true;
        }
        try {
          const std::string_view arguments[] = {ReadsValues(function) ? expression : key, key};
          defined = EngineRoutes::GroupByDefinition(*defining, function, arguments, vars);
        } catch (const RuntimeError&) {
          definedRaised = true;
        }
        ASSERT_EQ(answeredRaised, definedRaised);
        ASSERT_TRUE(SameValue(defined, answered));
        ASSERT_EQ(defining->GetLastError(), answering->GetLastError());
      }
    }
    carried += EngineRoutes::GroupRecordEvaluations(*answering);
  }
  // The carried route was taken.
  EXPECT_GT(carried, 0u);
}

}  // namespace
}  // namespace corvane
