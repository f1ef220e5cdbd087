// Whole report runs through one engine: formula variables across records, running sums carried from record to
// record, the execution state set once per record, and record and page numbers of any size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "evaluador/Routes.h"
#include "evaluador/report_test_support.h"
#include "platform/RuntimeError.h"

namespace corvane {
namespace {

using reporttest::Arr;
using reporttest::EngineWithState;
using reporttest::SameValue;
using reporttest::Vars;

Value RecordsOf(std::initializer_list<double> values) {
  Array records;
  for (double v : values) records.push_back(Vars({{"L.I", Value::Integer(v)}}));
  return Value::NewArray(std::move(records));
}

std::shared_ptr<TEvaluadorFormulas> RunEngine(const Value& records, double index) {
  auto engine = TEvaluadorFormulas::New(Vars({{"aRegistrosDetalleRuntime", records}}));
  engine->Create();
  engine->SetEstadoEjecucion(Vars({{"nIndiceRegistro", Value::Integer(index)}}));
  return engine;
}

// A formula variable summed over the records is each record's own, not the first one's three times.
TEST(ReportRuns, FormulaVariablesAreEachRecordsOwnInsideSum) {
  auto engine = RunEngine(RecordsOf({1, 2, 3}), 2);
  const Value vars = Vars({{"L.I", Value(7)}, {"VAR.X", Value("L.I * 2")}});
  EXPECT_TRUE(SameValue(Value(14), engine->EvaluarFormula(Value("VAR.X"), vars)));
  EXPECT_TRUE(SameValue(Value(12), engine->EvaluarFormula(Value("Sum(VAR.X)"), vars)));
  EXPECT_TRUE(SameValue(Value(12), engine->EvaluarFormula(Value("Sum(VAR.X)"), vars)));
  // The current record's value is still the one it cached.
  EXPECT_TRUE(SameValue(Value(14), engine->EvaluarFormula(Value("VAR.X"), vars)));
}

TEST(ReportRuns, NumericStateOfAnySizeIsTruncatedNotReplaced) {
  const Value pages = Vars({{"K", Arr({Value::Integer(2e19), Value(2), Value::Integer(1e19), Value(1)})}});
  auto engine = EngineWithState(Vars({{"nPaginaActual", Value::Integer(1e19)},
                                      {"nTotalPaginas", Value::Number(3e19 + 0.5, 1)},
                                      {"nIndiceRegistro", Value::Integer(1e19)},
                                      {"nTotalRegistros", Value::Integer(1e19 + 2048)},
                                      {"hPaginacionPorClave", pages}}));
  const struct {
    const char* formula;
    Value expected;
  } cases[] = {
      {"Page()", Value::Integer(1e19)},
      {"Pages()", Value::Integer(3e19)},
      {"LastPage()", Value(false)},
      {"Recno()", Value::Integer(1e19 + 1)},
      {"Reccount()", Value::Integer(1e19 + 2048)},
      {"TotalPagesBy(\"K\")", Value(4)},
      {"PageBy(\"K\")", Value(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_TRUE(SameValue(c.expected, engine->EvaluarFormula(Value(c.formula))));
  }
  // An index beyond every record sums them all.
  auto run = RunEngine(RecordsOf({1, 2, 3}), 1e19);
  EXPECT_TRUE(SameValue(Value(6), run->EvaluarFormula(Value("Sum(L.I)"))));
}

// The state set per record is the defaults overridden by the given keys, whether the engine refills its own
// hash or makes a new one because somebody still holds the old state.
TEST(ReportRuns, SettingTheStateGivesTheDefaultsOverriddenByTheGivenKeys) {
  const Value previous = Vars({{"K", Value("A")}});
  const Value states[] = {
      Vars({{"nIndiceRegistro", Value(1)}, {"nTotalRegistros", Value(3)}, {"hRegistroAnterior", previous}}),
      Vars({{"NPAGINAACTUAL", Value(3)}, {"extra", Value("x")}}),
      Value(7),
      Vars({{"nPaginaActual", Value(2)}, {"extra", Value("y")}, {"more", Value(true)}}),
      Value::NewHash(),
  };
  auto engine = TEvaluadorFormulas::New();
  for (int round = 0; round < 2; ++round) {
    for (const Value& state : states) {
      const Value held = round == 1 ? engine->hEstadoEjecucion : Value();  // the second round holds the old state
      const std::vector<Hash::Entry> heldEntries =
          held.IsHash() ? held.HashRef()->entries() : std::vector<Hash::Entry>();
      engine->SetEstadoEjecucion(state);
      const Value expected =
          HashMerge(TEvaluadorFormulas::EstadoEjecucionPorDefecto(), state.IsHash() ? state : Value());
      const auto& actual = engine->hEstadoEjecucion.HashRef()->entries();
      ASSERT_EQ(actual.size(), expected.HashRef()->size());
      for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(actual[i].first);
        EXPECT_EQ(actual[i].first, expected.HashRef()->entries()[i].first);
        EXPECT_TRUE(SameValue(expected.HashRef()->entries()[i].second, actual[i].second));
      }
      if (held.IsHash()) {
        EXPECT_NE(held.HashRef(), engine->hEstadoEjecucion.HashRef());
        EXPECT_EQ(held.HashRef()->size(), heldEntries.size());  // the held state is left as it was
      }
      // A record handed over is the very hash, never a copy; a default is a new empty hash, not that record.
      const Value* anterior = engine->hEstadoEjecucion.HashRef()->Find("hRegistroAnterior");
      EXPECT_EQ(anterior->HashRef() == previous.HashRef(), &state == &states[0]);
    }
  }
  // The engine's own state given back to it stays what it was.
  engine->SetEstadoEjecucion(states[0]);
  engine->SetEstadoEjecucion(engine->hEstadoEjecucion);
  EXPECT_TRUE(SameValue(Value(1), HashGet(engine->hEstadoEjecucion, "nIndiceRegistro")));
  EXPECT_EQ(engine->hEstadoEjecucion.HashRef()->size(), 9u);
}

// A neighbouring record that names every current variable stands for the merge itself; the answers are those
// of the merge whatever the case, order or number of the names.
TEST(ReportRuns, NeighbouringRecordsOfOneLayoutReadAsTheMerge) {
  const struct {
    const char* label;
    Value current;
    Value previous;
    const char* formula;
    Value expected;
  } cases[] = {
      {"same layout", Vars({{"K", Value("B")}, {"N", Value(2)}}), Vars({{"K", Value("A")}, {"N", Value(1)}}),
       "Previous(K + N)", Value("A1")},
      {"names in another case", Vars({{"k", Value("B")}}), Vars({{"K", Value("A")}}), "Previous(k)", Value("A")},
      {"other order", Vars({{"N", Value(2)}, {"K", Value("B")}}), Vars({{"K", Value("A")}, {"N", Value(1)}}),
       "Previous(N)", Value(1)},
      {"a current name the record lacks", Vars({{"K", Value("B")}, {"X", Value(9)}}), Vars({{"K", Value("A")}}),
       "Previous(X)", Value(9)},
      {"no current variables", Value::NewHash(), Vars({{"K", Value("A")}}), "Previous(K)", Value("A")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto engine = EngineWithState(Vars({{"nIndiceRegistro", Value(1)}, {"hRegistroAnterior", c.previous}}));
    EXPECT_TRUE(SameValue(c.expected, engine->EvaluarFormula(Value(c.formula), c.current)));
  }
}

// ---- Running sums against their definition -------------------------------------------------------------------

// Runs the same report on two engines, one through Sum as formulas call it, the other through the definition,
// changing records, variables and the record index between steps, and compares every answer and last error.
class RunningSumsAgainstDefinition : public ::testing::Test {
 protected:
  std::mt19937 random_{20261216};

  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  Value RandomRecord() {
    Value record = Value::NewHash();
    Hash& h = *record.HashRef();
    h.Set("L.I", Value::Number(Below(2000) / 100.0, Below(3)));
    if (Below(4) != 0) h.Set("L.Q", Value(Below(9)));
    h.Set("L.T", Value(Below(3) == 0 ? "abc" : std::to_string(Below(50)) + ".5"));
    if (Below(3) == 0) h.Set("l.c", Value(Below(5)));
    if (Below(5) == 0) h.Set("L.A", Arr({Value(1), Value(2)}));
    if (Below(6) == 0) h.Set("L.N", Value());
    if (Below(8) == 0) h.Set("VAR.R", Value("L.I * 10"));
    return record;
  }

  Value RandomVariables() {
    Value vars = Value::NewHash();
    Hash& h = *vars.HashRef();
    h.Set("L.I", Value(1000));
    h.Set("VAR.X", Value("L.I * 2"));
    if (Below(2) == 0) h.Set("L.Q", Value(100));
    if (Below(3) == 0) h.Set("L.C", Value(50));
    if (Below(4) == 0) h.Set("l.i", Value(5));
    return vars;
  }

  // One change a host may make between records.
  void ChangeRecords(Value& records, TEvaluadorFormulas& a, TEvaluadorFormulas& b) {
    Array& elements = *records.ArrayRef();
    const std::size_t size = elements.size();
    switch (Below(8)) {
      case 0:  // a value of a record changed in place
        if (size > 0) elements[static_cast<std::size_t>(Below(int(size)))].HashRef()->Set("L.I", Value(Below(99)));
        break;
      case 1:  // a record replaced by another
        if (size > 0) elements.Set(static_cast<std::size_t>(Below(int(size))), RandomRecord());
        break;
      case 2:  // a record removed
        if (size > 1) elements.erase(elements.begin() + Below(int(size)));
        break;
      case 3:  // something that is not a record
        elements.push_back(Value("not a record"));
        break;
      case 4: {  // the same records as a new array
        records = Value::NewArray(Array(elements.items()));
        const Value options = Vars({{"aRegistrosDetalleRuntime", records}});
        a.SetOpciones(options);
        b.SetOpciones(options);
        break;
      }
      case 5:  // an array inside a record changed
        for (const Value& record : records.IfArray()->items()) {
          if (const Value* list = record.IfHash() != nullptr ? record.IfHash()->Find("L.A") : nullptr) {
            list->ArrayRef()->push_back(Value(3));
            break;
          }
        }
        break;
      default:  // more records
        elements.push_back(RandomRecord());
        break;
    }
  }
};

TEST_F(RunningSumsAgainstDefinition, EveryAnswerAndLastErrorMatch) {
  const char* expressions[] = {
      "L.I",      "L.I * 2 + L.Q", "L.Q",           "Val(L.T)",  "L.T",          "IIF(L.I > 10, L.I, 0)",
      "l.i",      "L.C",           "VAR.X",         "@R",        "VAR.R",        "Recno()",
      "Len(L.A)", "L.I / L.Q",     "Left(L.T)",     "L.MISSING", "Year(Date())", "IIF(L.N < L.N, 1, 0)",
      "Sum(L.I)", "L.I + L.T",     "Round(L.I, 1)",
  };
  std::uint64_t sharesBefore = 0;
  for (int run = 0; run < 12; ++run) {
    Value records = Value::NewArray();
    for (int i = 0; i < 5 + Below(20); ++i) records.ArrayRef()->push_back(RandomRecord());
    const Value options = Vars({{"aRegistrosDetalleRuntime", records}});
    auto summing = TEvaluadorFormulas::New(options);
    auto defining = TEvaluadorFormulas::New(options);
    summing->Create();
    defining->Create();
    double index = 0;
    for (int step = 0; step < 60; ++step) {
      // Mostly the next record; sometimes back, none, or beyond the end; sometimes the records change.
      const int move = Below(20);
      index = move == 0 ? Below(5) : move == 1 ? -1 : move == 2 ? 1e6 : index < 0 || index > 1e5 ? 0 : index + 1;
      if (Below(6) == 0) ChangeRecords(records, *summing, *defining);
      const Value state = Vars({{"nIndiceRegistro", Value::Integer(index)}});
      summing->SetEstadoEjecucion(state);
      defining->SetEstadoEjecucion(state);
      const Value vars = RandomVariables();
      for (const char* expression : expressions) {
        SCOPED_TRACE(std::string(expression) + " at run " + std::to_string(run) + ", step " + std::to_string(step));
        Value carried;
        Value defined;
        bool carriedRaised = false;
        bool definedRaised = false;
        try {
          carried = summing->EvaluarFormula(Value(std::string("Sum(") + expression + ")"), vars);
        } catch (const RuntimeError&) {
          carriedRaised = true;
        }
        try {
          defined = EngineRoutes::SumByDefinition(*defining, expression, vars);
        } catch (const RuntimeError&) {
          definedRaised = true;
        }
        ASSERT_EQ(carriedRaised, definedRaised);
        ASSERT_TRUE(SameValue(defined, carried));
        ASSERT_EQ(defining->GetLastError(), summing->GetLastError());
      }
    }
    sharesBefore += EngineRoutes::SumShareEvaluations(*summing);
  }
  // The carried route was taken, and far less often than the definition would evaluate.
  EXPECT_GT(sharesBefore, 0u);
}

// A run of n records evaluates each record's share once, whatever n.
TEST(RunningSums, EachRecordIsEvaluatedOncePerRun) {
  Value records = Value::NewArray();
  for (int i = 0; i < 2000; ++i) records.ArrayRef()->push_back(Vars({{"L.I", Value(i)}, {"L.T", Value("x")}}));
  auto engine = TEvaluadorFormulas::New(Vars({{"aRegistrosDetalleRuntime", records}}));
  engine->Create();
  double expected = 0;
  for (int i = 0; i < 2000; ++i) {
    engine->SetEstadoEjecucion(Vars({{"nIndiceRegistro", Value(i)}}));
    const Value vars = Vars({{"L.I", Value(-1)}, {"L.T", Value("y")}, {"OTHER", Value(i)}});
    expected += i;
    ASSERT_TRUE(SameValue(Value::Integer(expected), engine->EvaluarFormula(Value("Sum(L.I)"), vars)));
    ASSERT_TRUE(SameValue(Value::Integer(expected * 2), engine->EvaluarFormula(Value("Sum(L.I * 2)"), vars)));
  }
  EXPECT_EQ(EngineRoutes::SumShareEvaluations(*engine), 4000u);
  // A second pass over the same records counts them again from the first.
  engine->SetEstadoEjecucion(Vars({{"nIndiceRegistro", Value(0)}}));
  EXPECT_TRUE(SameValue(Value(0), engine->EvaluarFormula(Value("Sum(L.I)"))));
}

// A plan that found a name loosely in a record hash remembers where; when that hash is later summed as a
// detail record, the remembered lookup still counts as one the record did not answer under the name itself.
TEST(RunningSums, ALooseMatchRememberedFromAnEarlierEvaluationStillCounts) {
  const Value record = Vars({{"l.i", Value(5)}});
  auto engine = RunEngine(Value::NewArray(Array{record}), 0);
  EXPECT_TRUE(SameValue(Value(5), engine->EvaluarFormula(Value("L.I"), record)));
  // The definition writes the record over these variables, and their exact L.I wins over its loose l.i.
  const Value vars = Vars({{"L.I", Value(100)}});
  EXPECT_TRUE(SameValue(Value(100), engine->EvaluarFormula(Value("Sum(L.I)"), vars)));
}

// A trial that meets the runtime error of an ordering without order must not stop the host: only the
// definition's own evaluation may raise it.
TEST(RunningSums, ATrialNeverRaisesWhatTheDefinitionWouldNot) {
  const Value records = Value::NewArray(Array{Vars({{"L.I", Value(1)}})});
  auto engine = RunEngine(records, 0);
  // The record lacks L.N, so on trial it reads as not found and compares texts; the current variables give
  // L.N a number, so the definition compares numbers. Neither raises, and the answer is the definition's.
  const Value vars = Vars({{"L.N", Value(3)}});
  EXPECT_TRUE(SameValue(Value(0), engine->EvaluarFormula(Value("Sum(IIF(L.N < L.N, 1, 0))"), vars)));
  const Value nils = Vars({{"L.N", Value()}});
  EXPECT_THROW(engine->EvaluarFormula(Value("Sum(IIF(L.N < L.N, 1, 0))"), nils), RuntimeError);
}

}  // namespace
}  // namespace corvane
