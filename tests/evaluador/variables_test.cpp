// Leaves: literals, condition words, constants, variables, "@" references and formula variables with their
// cache and recursion guard.
#include <gtest/gtest.h>

#include <string>

#include "evaluador/TEvaluadorFormulas.h"
#include "formula_test_support.h"
#include "platform/RuntimeError.h"

namespace corvane {
namespace {

using testing::SameValue;
using testing::Vars;

TEST(ResolverArgumentoFuncion, RuleOrder) {
  auto engine = TEvaluadorFormulas::New();
  const Value vars = Vars({{"OMEMQUERY.IVA1", Value(21)},
                           {"NO", Value(5)},    // hidden by the condition word
                           {"NULL", Value(5)},  // hidden by the constant
                           {"x", Value(7)},
                           {"VAR.ISNULO", Value(".T.")},
                           {"SUM.TOTAL", Value("1 + 1")},
                           {"VAR.TOTAL", Value("2 + 2")},
                           {"var.minus", Value("1 + 1")}});
  struct Case {
    std::string leaf;
    Value expected;
    std::string lastError;
  };
  const Case cases[] = {
      {"", Value(""), ""},
      {"\"\"", Value(""), ""},
      {"\"", Value(""), ""},  // a lone quote begins and ends with a quote
      {"'abc'", Value("abc"), ""},
      {"\"a\"\"b\"", Value("a\"b"), ""},
      {"\"a\\tb\"", Value("a\tb"), ""},
      {"(\"x\")", Value("x"), ""},
      {"10", Value(10), ""},
      {"234.56", Value::Number(234.56, 2), ""},
      {"12.50", Value::Number(12.5, 2), ""},
      {"-10", Value(-10), ""},
      {"1,5", Value(1), ""},
      {"1.2.3", Value::Number(1.2, 3), ""},
      {".5", Value::Number(0.5, 1), ""},
      {"TRUE", Value(true), ""},
      {"no", Value(false), ""},
      {"NO", Value(false), ""},
      {"NULL", Value(), ""},
      {"CRLF", Value("\r\n"), ""},
      {"LL.Color.Black", Value("#000000"), ""},
      {"ll.color.darkgrey", Value("#a9a9a9"), ""},
      {"LL.Color.Grey", Value("[Constante LL.Color no soportada: LL.Color.Grey]"),
       "[Constante LL.Color no soportada: LL.Color.Grey]"},
      {"omemquery.iva1", Value(21), ""},
      {"OMEMQUERY.ptsreten", Value("[Variable no encontrada: OMEMQUERY.ptsreten]"),
       "[Variable no encontrada: OMEMQUERY.ptsreten]"},
      {"@isNulo", Value(true), ""},
      {"@total", Value(4), ""},                                                 // VAR. before SUM.
      {"@x", Value("[Expresion no valida: @x]"), "[Expresion no valida: @x]"},  // never the plain variable
      {"@", Value("[Expresion no valida: @]"), "[Expresion no valida: @]"},
      {"var.minus", Value("1 + 1"), ""},  // the prefix is tested as written: lower case is not a formula variable
      {"-x", Value("[Expresion no valida: -x]"), "[Expresion no valida: -x]"},
      {"\"abc", Value("[Expresion no valida: \"abc]"), "[Expresion no valida: \"abc]"},
      {"f(x)", Value("[Funcion no implementada: F]"), "[Funcion no implementada: F]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaf);
    engine->ResetLastError();
    engine->ClearResolvedVariableCache();
    EXPECT_TRUE(SameValue(c.expected, engine->ResolverArgumentoFuncion(c.leaf, vars)));
    EXPECT_EQ(engine->GetLastError(), c.lastError);
    // A leaf is a formula of its own too: the walk, compiled forms and plans read it alike (the empty text has
    // the plan of an empty operand, false, as documented for plans).
    if (!c.leaf.empty()) testing::ExpectRoutesAgree(*engine, c.leaf, vars);
  }
}

TEST(Constants, EndedEngineHasNone) {
  auto engine = TEvaluadorFormulas::New();
  EXPECT_TRUE(engine->EsConstante(" ll.color.red "));
  EXPECT_TRUE(SameValue(Value("#ff0000"), engine->ValorConstante("LL.COLOR.RED")));
  EXPECT_FALSE(engine->EsConstante("LL.Color.Purple"));
  engine->End();
  EXPECT_FALSE(engine->EsConstante("LL.Color.Black"));
  EXPECT_TRUE(
      SameValue(Value("[Constante LL.Color no soportada: LL.Color.Black]"), engine->Evaluar(Value("LL.Color.Black"))));
}

TEST(FormulaVariables, EvaluatedOnceAndCachedByNameAsWritten) {
  auto engine = TEvaluadorFormulas::New();
  Value vars = Vars({{"VAR.CLIENTE_PREGUNTADO", Value("\"Tarv\"")}, {"VAR.ISNULO", Value(".T.")}});
  EXPECT_TRUE(SameValue(Value("Tarv"), engine->Evaluar(Value("VAR.CLIENTE_PREGUNTADO"), vars)));
  vars.HashRef()->Set("VAR.CLIENTE_PREGUNTADO", Value("\"Cambio\""));
  EXPECT_TRUE(SameValue(Value("Tarv"), engine->Evaluar(Value("VAR.CLIENTE_PREGUNTADO"), vars)));
  // Another spelling is another cache entry and sees the new formula.
  EXPECT_TRUE(SameValue(Value("Cambio"), engine->Evaluar(Value("VAR.cliente_preguntado"), vars)));
  engine->ClearResolvedVariableCache();
  EXPECT_TRUE(SameValue(Value("Cambio"), engine->Evaluar(Value("VAR.CLIENTE_PREGUNTADO"), vars)));

  engine->ClearResolvedVariableCache();
  engine->Evaluar(Value("@isNulo"), vars);
  engine->Evaluar(Value("VAR.ISNULO"), vars);
  std::string keys;
  for (const auto& [key, value] : *engine->hResolvedVariableCache) keys += key + ",";
  EXPECT_EQ(keys, "VAR.isNulo,VAR.ISNULO,");

  // The setters clear the cache too.
  vars.HashRef()->Set("VAR.ISNULO", Value(".F."));
  engine->SetOpciones(Value::NewHash());
  EXPECT_TRUE(SameValue(Value(false), engine->Evaluar(Value("VAR.ISNULO"), vars)));
}

TEST(FormulaVariables, BlankFailingAndNonTextValues) {
  auto engine = TEvaluadorFormulas::New();
  const Value vars = Vars({{"VAR.BLANK", Value("   ")},
                           {"VAR.BAD", Value("MISSING")},
                           {"VAR.NUM", Value(3)},
                           {"SUM.TEXT", Value("\"a\" + \"b\"")}});
  EXPECT_TRUE(SameValue(Value(""), engine->Evaluar(Value("VAR.BLANK"), vars)));
  EXPECT_FALSE(engine->hResolvedVariableCache->Has("VAR.BLANK"));
  EXPECT_TRUE(SameValue(Value("[Variable no encontrada: MISSING]"), engine->Evaluar(Value("VAR.BAD"), vars)));
  EXPECT_TRUE(SameValue(Value("[Variable no encontrada: MISSING]"), *engine->hResolvedVariableCache->Find("VAR.BAD")));
  EXPECT_TRUE(SameValue(Value(3), engine->Evaluar(Value("VAR.NUM"), vars)));
  EXPECT_TRUE(SameValue(Value("ab"), engine->Evaluar(Value("SUM.TEXT"), vars)));
}

TEST(FormulaVariables, CircularReferences) {
  struct Case {
    const char* formulaOfA;
    bool detect;
    Value expected;
  };
  const Case cases[] = {
      {"VAR.A + 1", false, Value("VAR.A + 11")},
      {"VAR.A + 1", true, Value("[Referencia circular: VAR.A]1")},
      {"VAR.a + 1", false, Value("VAR.a + 11")},   // the guard ignores letter case
      {"VAR.B + 1", false, Value("VAR.B + 111")},  // A -> B -> A: B sees A's raw formula
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formulaOfA);
    auto engine = TEvaluadorFormulas::New(Vars({{"detectarCircularidad", Value(c.detect)}}));
    const Value vars = Vars({{"VAR.A", Value(c.formulaOfA)}, {"VAR.B", Value("VAR.A + 1")}});
    EXPECT_TRUE(SameValue(c.expected, engine->Evaluar(Value("VAR.A"), vars)));
    EXPECT_EQ(engine->GetLastError(), "");  // the circular text is never recorded
    EXPECT_TRUE(engine->hVariablesResolviendo->empty());
    EXPECT_TRUE(SameValue(c.expected, *engine->hResolvedVariableCache->Find("VAR.A")));
    testing::ExpectRoutesAgree(*engine, "VAR.A", vars);
    testing::ExpectRoutesAgree(*engine, "IF(1 == 1, VAR.A, 0)", vars);
  }
}

TEST(FormulaVariables, LongChainsAreBounded) {
  auto engine = TEvaluadorFormulas::New();
  Value vars = Value::NewHash();
  const int length = 3000;
  for (int i = 0; i < length; ++i) {
    vars.HashRef()->Set("VAR.V" + std::to_string(i),
                        Value(i + 1 < length ? "VAR.V" + std::to_string(i + 1) + " + 1" : std::string("1")));
  }
  const Value v = engine->Evaluar(Value("VAR.V0"), vars);
  ASSERT_TRUE(v.IsText());
  EXPECT_TRUE(StartsWith(v.Text(), "[Expresion no valida: VAR.V"));
  EXPECT_TRUE(StartsWith(engine->GetLastError(), "[Expresion no valida: "));
  EXPECT_TRUE(engine->hVariablesResolviendo->empty());

  // A short chain resolves normally.
  engine->ClearResolvedVariableCache();
  EXPECT_TRUE(SameValue(Value(50), engine->Evaluar(Value("VAR.V2950"), vars)));
  EXPECT_EQ(engine->GetLastError(), "");
}

TEST(FormulaVariables, RuntimeErrorLeavesNoNameInTheGuard) {
  const RuntimeErrorHandler previous = GetRuntimeErrorHandler();
  SetRuntimeErrorHandler(nullptr);
  auto engine = TEvaluadorFormulas::New();
  const Value vars = Vars({{"VAR.X", Value("NULL > NULL")}});
  EXPECT_THROW(engine->Evaluar(Value("VAR.X"), vars), RuntimeError);
  EXPECT_TRUE(engine->hVariablesResolviendo->empty());
  SetRuntimeErrorHandler(previous);
}

}  // namespace
}  // namespace corvane
