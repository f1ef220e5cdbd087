// Engine-internal functions: the name set, page and record functions read from the execution state, the
// last-page rule with provisional totals, neighbouring records and group changes.
#include <gtest/gtest.h>

#include <string>

#include "report_test_support.h"

namespace corvane {
namespace {

using reporttest::EngineWithState;
using reporttest::SameValue;
using reporttest::Vars;
using testing::FormulaCase;
using testing::RunTable;

TEST(EsFuncionInternaMotor, KnowsTheSeventeenNamesInAnyCase) {
  for (const char* name : {"PAGE", "PAGES", "TOTALPAGES", "LASTPAGE", "PAGEBY", "TOTALPAGESBY", "LASTPAGEBY",
                           "ASKSTRING", "PROJECTPATH", "SUM", "PREVIOUS", "NEXT", "RECNO", "RECCOUNT", "GROUPCHANGED",
                           "ISFIRSTRECORD", "ISLASTRECORD", " page ", "Recno"}) {
    EXPECT_TRUE(TEvaluadorFormulas::EsFuncionInternaMotor(name)) << name;
  }
  for (const char* name : {"LEFT", "IF", "PAGE$", "PAGEX", "", "SUMA"}) {
    EXPECT_FALSE(TEvaluadorFormulas::EsFuncionInternaMotor(name)) << name;
  }
}

TEST(ResolverFuncionInternaMotor, FreshEngineAnswersFromTheDefaultState) {
  auto engine = TEvaluadorFormulas::New();
  RunTable(*engine, Value(),
           {{"Page()", Value(1)},
            {"Pages()", Value(1)},
            {"TotalPages()", Value(1)},
            {"LastPage()", Value(true)},
            {"Recno()", Value(0)},
            {"Reccount()", Value(0)},
            {"IsFirstRecord()", Value(false)},
            {"IsLastRecord()", Value(false)},
            {"Previous()", Value()},
            {"Next(X)", Value()},
            {"GroupChanged()", Value(false)}});
  EXPECT_EQ(engine->GetLastError(), "");
}

TEST(ResolverFuncionInternaMotor, PagesAndRecordsTruncatedAndBounded) {
  struct Case {
    const char* label;
    Value state;
    std::initializer_list<FormulaCase> cases;
  };
  const Case cases[] = {
      {"page 2 of 5, record 1 of 3",
       Vars({{"nPaginaActual", Value(2)},
             {"nTotalPaginas", Value(5)},
             {"nIndiceRegistro", Value(1)},
             {"nTotalRegistros", Value(3)}}),
       {{"Page()", Value(2)},
        {"page$()", Value(2)},
        {"Pages()", Value(5)},
        {"LastPage()", Value(false)},
        {"Recno()", Value(2)},
        {"Recno(1, 2)", Value(2)},
        {"Reccount()", Value(3)},
        {"IsFirstRecord()", Value(false)},
        {"IsLastRecord()", Value(false)}}},
      {"fractions truncate toward zero, pages are at least 1",
       Vars({{"nPaginaActual", Value::Number(2.9, 1)},
             {"nTotalPaginas", Value(-4)},
             {"nIndiceRegistro", Value::Number(2.7, 1)},
             {"nTotalRegistros", Value::Number(3.2, 1)}}),
       {{"Page()", Value(2)},
        {"Pages()", Value(1)},
        {"LastPage()", Value(true)},
        {"Recno()", Value(3)},
        {"IsLastRecord()", Value(true)}}},
      {"page 0, negative counts",
       Vars({{"nPaginaActual", Value(0)}, {"nIndiceRegistro", Value::Number(-0.5, 1)}, {"nTotalRegistros", Value(-3)}}),
       {{"Page()", Value(1)},
        {"Recno()", Value(1)},
        {"IsFirstRecord()", Value(true)},
        {"Reccount()", Value(0)},
        {"IsLastRecord()", Value(false)}}},
      {"no current record",
       Vars({{"nPaginaActual", Value(-7)}, {"nIndiceRegistro", Value(-1)}, {"nTotalRegistros", Value(2)}}),
       {{"Page()", Value(1)},
        {"Recno()", Value(0)},
        {"IsFirstRecord()", Value(false)},
        {"IsLastRecord()", Value(false)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto engine = EngineWithState(c.state);
    RunTable(*engine, Value(), c.cases);
  }
}

TEST(ResolverFuncionInternaMotor, LastPageWithProvisionalTotals) {
  struct Case {
    long long index;
    long long count;
    long long page;
    long long pages;
    Value known;
    Value available;
    bool lastPage;
  } cases[] = {
      {1, 3, 5, 5, Value(false), Value(true), false},  // provisional: only the last record decides
      {2, 3, 1, 5, Value(false), Value(true), true},   {0, 0, 5, 5, Value(false), Value(true), false},
      {-1, 3, 5, 5, Value(false), Value(true), false}, {0, 1, 2, 3, Value(true), Value(true), false},
      {0, 1, 3, 3, Value(true), Value(true), true},    {0, 1, 4, 3, Value(true), Value(true), true},
      {2, 3, 3, 3, Value(true), Value(false), false},  // no last-page answer may be given
      {2, 3, 3, 3, Value(true), Value(), false},       // anything but true counts as not available
      {2, 3, 1, 5, Value(1), Value(true), true},       // ... and as a provisional total
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "record " << c.index << "/" << c.count << " page " << c.page << "/"
                                      << c.pages);
    auto engine = EngineWithState(Vars({{"nPaginaActual", Value(c.page)},
                                        {"nTotalPaginas", Value(c.pages)},
                                        {"lTotalPaginasConocido", c.known},
                                        {"lLastPageDisponible", c.available},
                                        {"nIndiceRegistro", Value(c.index)},
                                        {"nTotalRegistros", Value(c.count)}}));
    EXPECT_TRUE(SameValue(Value(c.lastPage), engine->EvaluarFormula(Value("LastPage()"))));
  }
}

TEST(ResolverFuncionInternaMotor, ReadsStateKeysRegardlessOfCaseAfterTheExactOne) {
  auto engine = TEvaluadorFormulas::New();
  engine->hEstadoEjecucion = Vars({{" npaginaactual ", Value(4)}, {"NTOTALPAGINAS", Value(6)}});
  RunTable(*engine, Value(), {{"Page()", Value(4)}, {"Pages()", Value(6)}, {"LastPage()", Value(false)}});

  // SetEstadoEjecucion puts the default nPaginaActual first, so an upper-case key is never reached.
  engine->SetEstadoEjecucion(Vars({{"NPAGINAACTUAL", Value(3)}}));
  RunTable(*engine, Value(), {{"Page()", Value(1)}});

  // After End the state is empty and every read takes its default.
  engine->End();
  RunTable(*engine, Value(), {{"Page()", Value(1)}, {"LastPage()", Value(true)}, {"Recno()", Value(0)}});
}

TEST(ResolverFuncionInternaMotor, UnknownNameIsTheNotImplementedError) {
  auto engine = TEvaluadorFormulas::New();
  const Value result = engine->ResolverFuncionInternaMotor("Pagina", {}, Value());
  EXPECT_TRUE(SameValue(Value("[Funcion no implementada: Pagina]"), result));
  EXPECT_EQ(engine->GetLastError(), "[Funcion no implementada: Pagina]");
}

Value NeighbourState(long long index) {
  return Vars(
      {{"nIndiceRegistro", Value(index)},
       {"nTotalRegistros", Value(3)},
       {"hRegistroAnterior", Vars({{"lineas_factura.codcli", Value("C001")}, {"LINEAS_FACTURA.TOTAL", Value(5)}})},
       {"hRegistroSiguiente", Vars({{"LINEAS_FACTURA.TOTAL_LINEA", Value(99)}})}});
}

TEST(EvaluarExpresionRegistroRelativo, NeighbourValuesReplaceCurrentOnesWhateverTheirCase) {
  auto engine = EngineWithState(NeighbourState(1));
  const Value vars = Vars({{"LINEAS_FACTURA.CODCLI", Value("C002")},
                           {"LINEAS_FACTURA.TOTAL_LINEA", Value(10)},
                           {"LINEAS_FACTURA.DESCUENTO", Value(3)}});
  RunTable(*engine, vars,
           {{"Previous(LINEAS_FACTURA.CODCLI)", Value("C001")},
            {"Next(LINEAS_FACTURA.TOTAL_LINEA)", Value(99)},
            {"Next(LINEAS_FACTURA.TOTAL_LINEA + LINEAS_FACTURA.DESCUENTO)", Value(102)},  // the rest stays current
            {"Previous(LINEAS_FACTURA.DESCUENTO)", Value(3)},
            {"LINEAS_FACTURA.CODCLI", Value("C002")},  // the caller's hash is not changed
            {"Previous()", Value()}});

  auto withoutNeighbours = EngineWithState(Vars({{"nIndiceRegistro", Value(1)}}));
  RunTable(*withoutNeighbours, vars,
           {{"Previous(LINEAS_FACTURA.CODCLI)", Value()}, {"Next(LINEAS_FACTURA.CODCLI)", Value()}});
}

TEST(GroupChanged, ComparesWithThePreviousRecord) {
  struct Case {
    const char* label;
    long long index;
    Value current;
    Value previousRecord;
    bool changed;
  } cases[] = {
      {"different codes", 1, Value("C002"), Vars({{"K", Value("C001")}}), true},
      {"same code", 1, Value("C001"), Vars({{"K", Value("C001")}}), false},
      {"the current text begins with the previous", 1, Value("C10"), Vars({{"K", Value("C1")}}), true},
      {"the previous text is longer", 1, Value("AB"), Vars({{"K", Value("AB1")}}), true},
      {"empty previous text", 1, Value("X"), Vars({{"K", Value("")}}), true},
      {"padded previous key", 1, Value("C1"), Vars({{"K", Value("C1   ")}}), false},
      {"padded current key", 1, Value("C1  "), Vars({{"K", Value("C1")}}), false},
      {"leading blanks count", 1, Value(" C1"), Vars({{"K", Value("C1")}}), true},
      {"numbers", 2, Value(1), Vars({{"K", Value(2)}}), true},
      {"equal numbers", 2, Value(2), Vars({{"K", Value(2)}}), false},
      {"logicals", 2, Value(true), Vars({{"K", Value(false)}}), true},
      {"dates", 2, Value(DateValue{2461221}), Vars({{"K", Value(DateValue{2461222})}}), true},
      {"nil against a value", 2, Value(), Vars({{"K", Value(0)}}), true},
      {"nil against nil", 2, Value(), Vars({{"K", Value()}}), false},
      {"first record", 0, Value("C002"), Vars({{"K", Value("C002")}}), true},
      {"no current record", -1, Value("C002"), Vars({{"K", Value("C002")}}), true},
      {"no previous record", 1, Value("C002"), Value::NewHash(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto engine = EngineWithState(Vars({{"nIndiceRegistro", Value(c.index)}, {"hRegistroAnterior", c.previousRecord}}));
    const Value vars = Vars({{"K", c.current}});
    EXPECT_TRUE(SameValue(Value(c.changed), engine->EvaluarFormula(Value("GroupChanged(K)"), vars)));
  }
  auto engine = EngineWithState(NeighbourState(1));
  EXPECT_TRUE(SameValue(Value(false), engine->EvaluarFormula(Value("GroupChanged()"))));
  EXPECT_TRUE(SameValue(Value(false), engine->EvaluarFormula(Value("GroupChanged( )"))));
}

// The resolved formula-variable cache is keyed by name alone, so a formula variable evaluated for the
// current record answers the same inside Previous and GroupChanged until the cache is cleared.
// A formula variable mentioned for the previous or next record is resolved for that record, and the current
// record's resolved value stays cached as it was.
TEST(GroupChanged, FormulaVariablesAreResolvedForTheirOwnRecord) {
  auto engine = EngineWithState(Vars({{"nIndiceRegistro", Value(1)},
                                      {"hRegistroAnterior", Vars({{"K", Value("A")}})},
                                      {"hRegistroSiguiente", Vars({{"K", Value("C")}})}}));
  const Value vars = Vars({{"K", Value("B")}, {"VAR.CLAVE", Value("K")}});
  EXPECT_TRUE(SameValue(Value(true), engine->EvaluarFormula(Value("GroupChanged(VAR.CLAVE)"), vars)));
  EXPECT_TRUE(SameValue(Value("A"), engine->EvaluarFormula(Value("Previous(VAR.CLAVE)"), vars)));
  EXPECT_TRUE(SameValue(Value("C"), engine->EvaluarFormula(Value("Next(VAR.CLAVE)"), vars)));
  EXPECT_TRUE(SameValue(Value("B"), engine->EvaluarFormula(Value("VAR.CLAVE"), vars)));
  ASSERT_EQ(engine->hResolvedVariableCache->size(), 1u);
  EXPECT_TRUE(SameValue(Value("B"), *engine->hResolvedVariableCache->Find("VAR.CLAVE")));

  // Cached for the current record first, the value stays the current record's after the neighbours' turns.
  const Value changedFormula = Vars({{"K", Value("B")}, {"VAR.CLAVE", Value("\"Z\"")}});
  EXPECT_TRUE(SameValue(Value("Z"), engine->EvaluarFormula(Value("Previous(VAR.CLAVE)"), changedFormula)));
  EXPECT_TRUE(SameValue(Value("B"), engine->EvaluarFormula(Value("VAR.CLAVE"), changedFormula)));
}

}  // namespace
}  // namespace corvane
