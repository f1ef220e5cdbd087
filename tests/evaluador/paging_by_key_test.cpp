// Paging by key: key resolution with the VAR. fallback, page lists (duplicates, zeros, negatives, fractions,
// arrays directly or under aPaginas, keys matched regardless of case) and the three functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_test_support.h"

namespace corvane {
namespace {

using reporttest::Arr;
using reporttest::EngineWithState;
using reporttest::SameValue;
using reporttest::Vars;

Value PagingState(long long page, const Value& map) {
  return Vars({{"nPaginaActual", Value(page)}, {"hPaginacionPorClave", map}});
}

Value InvoiceMap() {
  return Vars({{"A-1", Vars({{"aPaginas", Arr({Value(1), Value(2)})}})},
               {"B-1", Vars({{"aPaginas", Arr({Value(3)})}})},
               {"true", Arr({Value(4), Value(5)})},
               {"7", Arr({Value(5), Value(6), Value(7)})}});
}

Value InvoiceVariables() {
  return Vars({{"LINEAS_FACTURA.SERIEFAC", Value("A")},
               {"LINEAS_FACTURA.NUMFAC", Value("1")},
               {"VAR.CLAVE_FACTURA", Value(R"(LINEAS_FACTURA.SERIEFAC + "-" + LINEAS_FACTURA.NUMFAC)")}});
}

TEST(PagingByKey, PositionCountAndLastPageWithinTheKey) {
  struct Case {
    long long page;
    std::string formula;
    Value expected;
  } cases[] = {
      {2, R"(PageBy(LINEAS_FACTURA.SERIEFAC + "-" + LINEAS_FACTURA.NUMFAC))", Value(2)},
      {2, R"(TotalPagesBy(LINEAS_FACTURA.SERIEFAC + "-" + LINEAS_FACTURA.NUMFAC))", Value(2)},
      {2, "LastPageBy(VAR.CLAVE_FACTURA)", Value(true)},
      {1, "PageBy(VAR.CLAVE_FACTURA)", Value(1)},
      {1, "LastPageBy(VAR.CLAVE_FACTURA)", Value(false)},
      {2, "TotalPagesBy(CLAVE_FACTURA)", Value(2)},  // through the VAR. fallback
      {2, "PageBy(CLAVE_FACTURA)", Value(2)},
      {2, R"(LastPageBy("SIN_DATOS"))", Value(true)},
      {2, R"(PageBy("SIN_DATOS"))", Value(1)},
      {2, R"(PageBy("B-1"))", Value(1)},  // page 2 is not one of the key's pages
      {2, R"(TotalPagesBy("B-1"))", Value(1)},
      {2, R"(LastPageBy("B-1"))", Value(true)},
      {3, R"(TotalPagesBy(" a-1 "))", Value(2)},  // keys match regardless of case and blanks
      {5, "PageBy(1 == 1)", Value(2)},            // a logical key is looked up as "true"
      {7, "PageBy(3 + 4)", Value(3)},             // a number as its text form
      {7, "TotalPagesBy(3 + 4)", Value(3)},
      {1, "PageBy()", Value(1)},
      {1, "LastPageBy()", Value(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    auto engine = EngineWithState(PagingState(c.page, InvoiceMap()));
    EXPECT_TRUE(SameValue(c.expected, engine->EvaluarFormula(Value(c.formula), InvoiceVariables())));
  }
}

TEST(PagingByKey, PageListsAreDistinctPositivePagesInOrder) {
  const Value map = Vars({{"MIX", Arr({Value(3), Value(1), Value(3), Value(0), Value(-2), Value::Number(2.5, 1)})},
                          {"a-1", Arr({Value(2), Value(1)})},
                          {"HASH", Vars({{"APAGINAS", Arr({Value(9), Value(8)})}})},
                          {"NOARRAY", Value(4)},
                          {"NOPAGES", Vars({{"otra", Arr({Value(1)})}})},
                          {"TEXTS", Arr({Value("2"), Value(), Value(1)})}});
  auto engine = EngineWithState(PagingState(1, map));
  using Pages = std::vector<double>;
  EXPECT_EQ(engine->PaginasPorClave("MIX"), (Pages{1, 2, 3}));
  EXPECT_EQ(engine->PaginasPorClave("A-1"), (Pages{1, 2}));
  EXPECT_EQ(engine->PaginasPorClave("hash"), (Pages{8, 9}));
  EXPECT_EQ(engine->PaginasPorClave("NOARRAY"), Pages{});
  EXPECT_EQ(engine->PaginasPorClave("NOPAGES"), Pages{});
  EXPECT_EQ(engine->PaginasPorClave("TEXTS"), (Pages{1}));
  EXPECT_EQ(engine->PaginasPorClave("MISSING"), Pages{});

  engine->SetEstadoEjecucion(PagingState(3, map));
  EXPECT_EQ(engine->PageBy("\"MIX\"", Value()), 3);
  EXPECT_EQ(engine->TotalPagesBy("\"MIX\"", Value()), 3);

  engine->SetEstadoEjecucion(Vars({{"hPaginacionPorClave", Value("no es un mapa")}}));
  EXPECT_EQ(engine->PaginasPorClave("MIX"), Pages{});
}

TEST(ResolverClavePaginacion, FallsBackOnlyOnAWholeNotFoundError) {
  auto engine = TEvaluadorFormulas::New();
  const Value vars = InvoiceVariables();
  EXPECT_EQ(engine->ResolverClavePaginacion("  ", vars), "");
  EXPECT_EQ(engine->ResolverClavePaginacion("CLAVE_FACTURA", vars), "A-1");
  // The failed first evaluation stays recorded.
  EXPECT_EQ(engine->GetLastError(), "[Variable no encontrada: CLAVE_FACTURA]");
  // A result that merely contains the error text does not trigger the fallback.
  EXPECT_EQ(engine->ResolverClavePaginacion(R"("x" + CLAVE_FACTURA)", vars),
            "x[Variable no encontrada: CLAVE_FACTURA]");
  EXPECT_EQ(engine->ResolverClavePaginacion("OTRA_CLAVE", vars), "[Variable no encontrada: OTRA_CLAVE]");
  EXPECT_EQ(engine->ResolverClavePaginacion("NULL", vars), "");
  EXPECT_EQ(engine->ResolverClavePaginacion("1 == 2", vars), "false");
  EXPECT_EQ(engine->ResolverClavePaginacion("1.50", vars), "1.50");
}

}  // namespace
}  // namespace corvane
