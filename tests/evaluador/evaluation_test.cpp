// The evaluator: arithmetic through numeric readings, "+" as sum or concatenation, comparisons across kinds,
// conditions, IF, the call route, the last error, the runtime error and the nesting bound.
//
// The engines here have no function library attached unless a test says so, so that library calls answer the
// engine's own not-implemented error value whatever the library grows into.
#include <gtest/gtest.h>

#include <string>

#include "evaluador/Routes.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "formula_test_support.h"
#include "platform/RuntimeError.h"

namespace corvane {
namespace {

using testing::FormulaCase;
using testing::RunTable;
using testing::SameValue;
using testing::Vars;

Value SuiteVariables() {
  return Vars({{"TOTAL", Value::Number(1234.56, 2)},
               {"CLIENTE", Value("Tarvesa")},
               {"NUM_CLIENTES", Value(20)},
               {"CERO", Value::Number(0.4, 0)},
               {"HOY", Value(DateValue{2461221})},
               {"VACIA", Value(DateValue{})},
               {"H", Value::NewHash()},
               {"A", Value::NewArray()}});
}

TEST(EvaluarFormula, ArithmeticReadsNumbersThroughTheirText) {
  auto engine = TEvaluadorFormulas::New();
  RunTable(*engine, SuiteVariables(),
           {
               {"TOTAL-234.56", Value(1000), ""},
               {"2*3/2", Value(3), ""},  // (2 * 3) / 2, whole: an integer
               {"10/0", Value(0), ""},
               {"10/4", Value::Number(2.5, 2), ""},
               {"1/3", Value::Number(1.0 / 3.0, 2), ""},
               {"1/3 + 1/3 + 1/3", Value::Number(0.99, 2), ""},  // each third is used as 0.33
               {"1/3 * 3", Value::Number(0.99, 2), ""},
               {"TOTAL * 2 - 1", Value::Number(2468.12, 2), ""},
               {"1.5 * 1.5", Value::Number(2.25, 2), ""},
               {"\"10\" * 2", Value(20), ""},
               {"(1 + 2) * 3", Value(9), ""},
               {"10 - 2 - 3", Value(5), ""},
               {"10 * -2", Value("[Expresion no valida: 2]"), "[Expresion no valida: 2]"},
               // An operator left without an operand makes the whole step invalid, never a dropped factor.
               {"2 * 3 * -1", Value("[Expresion no valida: 1]"), "[Expresion no valida: 1]"},
               {"TOTAL * 2 * -1", Value("[Expresion no valida: 1]"), "[Expresion no valida: 1]"},
               {"2 * 3 *", Value("[Expresion no valida: 2 * 3 *]"), "[Expresion no valida: 2 * 3 *]"},
               {"* 2 * 3", Value("[Expresion no valida: * 2 * 3]"), "[Expresion no valida: * 2 * 3]"},
               {"2 ** 3", Value("[Expresion no valida: 2 ** 3]"), "[Expresion no valida: 2 ** 3]"},
               {"10 - 2 -", Value("[Expresion no valida: 10 - 2 -]"), "[Expresion no valida: 10 - 2 -]"},
               {"-TOTAL", Value("[Expresion no valida: -TOTAL]"), "[Expresion no valida: -TOTAL]"},
               {"CLIENTE * 2", Value("[Expresion no valida: 2]"), "[Expresion no valida: 2]"},
               // A "-" between non-numbers asks for a date difference; with no library nothing is a date.
               {"\"a\" - \"b\"", Value("[Expresion no valida: \"b\"]"), "[Expresion no valida: \"b\"]"},
               // An operand's own error makes the step fail, named by the step's text.
               {"2 * MISSING", Value("[Expresion no valida: MISSING]"), "[Expresion no valida: MISSING]"},
           });
}

TEST(EvaluarFormula, PlusAddsOnlyNumbers) {
  auto engine = TEvaluadorFormulas::New();
  RunTable(*engine, SuiteVariables(),
           {
               {"10 + 20", Value(30), ""},
               {"5 + 3", Value(8), ""},
               {"\"5\" + 3", Value("53"), ""},
               {"1.5 + 1.25", Value::Number(2.75, 2), ""},
               {"0.5 + 0.5", Value(1), ""},
               {"\"Cliente: \" + CLIENTE", Value("Cliente: Tarvesa"), ""},
               {"TOTAL + \"x\"", Value("1234.56x"), ""},
               {".T. + \"x\"", Value("truex"), ""},
               {"NULL + \"x\"", Value("x"), ""},
               {"TOTAL - 1 + 2", Value::Number(1235.56, 2), ""},
               {"MISSING + \"!\"", Value("[Variable no encontrada: MISSING]!"), "[Variable no encontrada: MISSING]"},
               // A plan builds the empty operand into a value: the empty text's reading as a condition word.
               {"\"a\" + ", Value("a"), "", Value("afalse")},
           });
}

TEST(EvaluarFormula, ComparisonsAcrossKinds) {
  auto engine = TEvaluadorFormulas::New();
  RunTable(*engine, SuiteVariables(),
           {
               {"1/3 == 0.33", Value(true), ""},
               {"\"07\" == 7", Value(true), ""},
               {"\"10\" > \"9\"", Value(true), ""},
               {"CLIENTE == 0", Value(false), ""},
               {"CLIENTE != 0", Value(true), ""},
               {"CLIENTE <> 0", Value(true), ""},
               {"CLIENTE > 0", Value(false), ""},
               {"\"abc\" > \"ab\"", Value(false), ""},  // prefix ordering: equal up to the shorter text
               {"\"abc\" >= \"ab\"", Value(true), ""},
               {"\"abc\" <= \"ab\"", Value(true), ""},
               {"\"ab\" < \"abc\"", Value(true), ""},
               {"\"abc\" == \"ab\"", Value(false), ""},
               {"\"B\" > \"a\"", Value(false), ""},
               {"\"\" < \"a\"", Value(true), ""},
               {"\"a\" >= \"\"", Value(true), ""},
               {"\"\xC3\xA1\" > \"z\"", Value(true), ""},  // unsigned bytes
               {"\"Abc\" == \"abc\"", Value(false), ""},
               {".T. > .F.", Value(true), ""},
               {"HOY > VACIA", Value(true), ""},
               {"NULL == NULL", Value(true), ""},
               {"NULL != NULL", Value(false), ""},
               {"H == H", Value(true), ""},
               {"A == H", Value(false), ""},
               {"OMEMQUERY.ptsreten == 0", Value(false), "[Variable no encontrada: OMEMQUERY.ptsreten]"},
           });
}

TEST(EvaluarFormula, LogicAndIf) {
  auto engine = TEvaluadorFormulas::New();
  RunTable(*engine, SuiteVariables(),
           {
               {"IF(TOTAL > 1000, \"VIP\", \"Normal\")", Value("VIP"), ""},
               {"Cond(TOTAL < 1000, \"VIP\", \"Normal\")", Value("Normal"), ""},
               {"iif(NO, 1, 2)", Value(2), ""},
               {"IF(TOTAL > 1000, \"VIP\")", Value("[Formula IIf no valida: IF(TOTAL > 1000, \"VIP\")]"),
                "[Formula IIf no valida: IF(TOTAL > 1000, \"VIP\")]"},
               // A plan judges the condition's value (the not-found text holds), the walk its text (invalid).
               {"(IF(MISSING, 1, 2))", Value("[Formula IIf no valida: IF(MISSING, 1, 2)]"),
                "[Formula IIf no valida: IF(MISSING, 1, 2)]", Value(1)},
               {"IF(.T., 1, MISSING)", Value(1), ""},  // only the chosen branch is evaluated
               {"NUM_CLIENTES>0.AND.TOTAL>1000", Value(true), ""},
               {"NUM_CLIENTES>100 .or. TOTAL>1000", Value(true), ""},
               {"NOT .F.", Value(true), ""},
               {"!(1 > 2)", Value(true), ""},
               {".NOT. TOTAL > 1000", Value(false), ""},
               {"a = b", Value("[Expresion no valida: a = b]"), "[Expresion no valida: a = b]"},
               {"((10 + 20))", Value(30), ""},
           });
  // The empty formula answers the empty text; the plan of the empty text, built as an empty operand, is false.
  EXPECT_TRUE(SameValue(Value(""), EngineRoutes::EvaluateWithoutPlans(*engine, Value(""), Value::NewHash())));
  EXPECT_TRUE(SameValue(Value(""), engine->EvaluarFormula(Value(""), Value::NewHash())));
  EXPECT_TRUE(SameValue(Value(false), engine->EvaluateFormulaPlan(engine->CompileFormulaPlan(Value("")), Value())));
}

TEST(EvaluarFormula, DetailConditionOfFourGroups) {
  auto engine = TEvaluadorFormulas::New();
  const std::string detail =
      "(F1 == \"S\" .AND. F2 == \"S\") .OR. (F1 == \"S\" .AND. F3 == \"S\") .OR. "
      "(F2 == \"S\" .AND. F3 == \"S\" .AND. F4 == \"N\") .OR. (F3 == \"S\" .AND. F4 == \"S\")";
  EXPECT_FALSE(engine->CumpleCondicion(Value(detail), Vars({{"F1", "N"}, {"F2", "N"}, {"F3", "N"}, {"F4", "S"}})));
  EXPECT_TRUE(engine->CumpleCondicion(Value(detail), Vars({{"F1", "S"}, {"F2", "S"}, {"F3", "S"}, {"F4", "S"}})));
}

TEST(EvaluarFormula, CallRoute) {
  auto engine = TEvaluadorFormulas::New();
  RunTable(
      *engine, SuiteVariables(),
      {
          // The normalised name is what the call reaches.
          {"Mid$(\"Vesmora\",2,3)", Value("[Funcion no implementada: SUBSTR]"), "[Funcion no implementada: SUBSTR]"},
          {"Round (TOTAL, 1)", Value("[Funcion no implementada: ROUND]"), "[Funcion no implementada: ROUND]"},
      });
  // Arguments are evaluated before the library is looked for: the last error is the call's own.
  EXPECT_TRUE(SameValue(Value("[Funcion no implementada: F]"), engine->Evaluar(Value("f(MISSING)"))));

  // A library's "[Funcion ...]" answer becomes the last error.
  engine->Create();
  EXPECT_TRUE(
      SameValue(Value("[Funcion no implementada: NOSUCHFUNCTION]"), engine->Evaluar(Value("NoSuchFunction(1)"))));
  EXPECT_EQ(engine->GetLastError(), "[Funcion no implementada: NOSUCHFUNCTION]");
}

TEST(EvaluarFormula, MinusBetweenDatesAsksTheLibrary) {
  auto engine = TEvaluadorFormulas::New();
  const Value vars = Vars({{"D1", Value(DateValue{JulianDayFromCivil(2026, 7, 30)})},
                           {"D2", Value(DateValue{JulianDayFromCivil(2026, 7, 1)})}});
  // Without a library nothing is a date.
  EXPECT_TRUE(SameValue(Value("[Expresion no valida: D2]"), engine->Evaluar(Value("D1 - D2"), vars)));
  engine->Create();
  RunTable(*engine, vars,
           {
               {"D1 - D2", Value(29), ""},
               {"D1 - D2 - 4", Value(25), ""},
               {"D1 - 3", Value("[Expresion no valida: 3]"), "[Expresion no valida: 3]"},
               {"D1 * D2", Value("[Expresion no valida: D2]"), "[Expresion no valida: D2]"},
           });
}

TEST(EvaluarFormula, LastErrorPersistsUntilEvaluar) {
  auto engine = TEvaluadorFormulas::New();
  engine->EvaluarFormula(Value("MISSING"));
  EXPECT_TRUE(engine->EsResultadoError());
  EXPECT_TRUE(SameValue(Value(2), engine->EvaluarFormula(Value("1 + 1"))));
  EXPECT_EQ(engine->GetLastError(), "[Variable no encontrada: MISSING]");
  engine->CumpleCondicion(Value("1 > 0"));
  EXPECT_EQ(engine->GetLastError(), "[Variable no encontrada: MISSING]");
  EXPECT_TRUE(SameValue(Value(2), engine->Evaluar(Value("1 + 1"))));
  EXPECT_EQ(engine->GetLastError(), "");
  EXPECT_FALSE(engine->EsResultadoError());
}

TEST(EvaluarFormula, FormulaMayBeAnyValue) {
  auto engine = TEvaluadorFormulas::New();
  EXPECT_TRUE(SameValue(Value(12), engine->EvaluarFormula(Value(12))));
  EXPECT_TRUE(SameValue(Value(1), engine->EvaluarFormula(Value(true))));  // true's text form is "1"
  EXPECT_TRUE(SameValue(Value(""), engine->EvaluarFormula(Value::NewHash())));
  EXPECT_EQ(engine->ResolverTexto(Value("1 > 0")), "true");
  EXPECT_EQ(engine->EvaluarTexto(Value("NULL")), "");
  EXPECT_EQ(engine->EvaluarTexto(Value("TOTAL"), SuiteVariables()), "1234.56");
  // Variables that are not a hash count as none.
  EXPECT_TRUE(SameValue(Value("[Variable no encontrada: TOTAL]"), engine->EvaluarFormula(Value("TOTAL"), Value(3))));
}

TEST(EvaluarCondicion, ResultAndReason) {
  auto engine = TEvaluadorFormulas::New();
  const Value vars = SuiteVariables();
  struct Case {
    Value condition;
    bool visible;
    std::string motivo;
  };
  const Case cases[] = {
      {Value("TOTAL > 1000"), true, ""},
      {Value(""), true, ""},
      {Value("   "), true, ""},
      {Value(true), true, ""},
      {Value(false), true, ""},  // false's text form is "": no condition at all
      {Value("NO"), false, "condicion falsa"},
      {Value(" si "), true, ""},
      {Value("TOTAL - TOTAL"), false, "condicion falsa"},
      {Value("\"\""), false, "condicion falsa"},
      {Value("\"  \""), false, "condicion falsa"},
      {Value("NULL"), false, "condicion falsa"},
      {Value("H"), false, "condicion falsa"},
      {Value("A"), false, "condicion falsa"},
      {Value("CERO"), false, "condicion falsa"},  // 0.4 written without decimals reads as 0
      {Value("NUM_CLIENTES"), true, ""},
      {Value("\"hola\""), true, ""},
      {Value("\"No\""), false, "condicion falsa"},
      {Value("HOY"), true, ""},
      {Value("VACIA"), false, "condicion falsa"},
      {Value("MISSING"), false, "condicion no valida"},
      {Value("\"a[b\""), false, "condicion no valida"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DisplayText(c.condition));
    const Value r = engine->EvaluarCondicion(c.condition, vars);
    ASSERT_TRUE(r.IsHash());
    ASSERT_EQ(r.HashRef()->size(), 2u);
    EXPECT_EQ(r.HashRef()->entries()[0].first, "lVisible");
    EXPECT_EQ(r.HashRef()->entries()[1].first, "cMotivo");
    EXPECT_TRUE(SameValue(Value(c.visible), r.HashRef()->entries()[0].second));
    EXPECT_TRUE(SameValue(Value(c.motivo), r.HashRef()->entries()[1].second));
    EXPECT_EQ(engine->CumpleCondicion(c.condition, vars), c.visible);
  }
}

TEST(ValorBooleanoCondicion, WholeWordsOnly) {
  struct Case {
    std::string text;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {"TRUE", true},
      {" .t. ", true},
      {"t", true},
      {"Yes", true},
      {"si", true},
      {"S\xC3\x8D", true},
      {"s\xC3\x8D", true},
      {"1", true},
      {"FALSE", false},
      {".F.", false},
      {"f", false},
      {"No", false},
      {"0", false},
      {"", false},
      {" \t", false},
      {"S\xC3\xAD", std::nullopt},
      {"TR", std::nullopt},
      {"S", std::nullopt},
      {"N", std::nullopt},
      {".", std::nullopt},
      {"TRUE1", std::nullopt},
      {"10", std::nullopt},
      {"VERDADERO", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TEvaluadorFormulas::ValorBooleanoCondicion(c.text), c.expected);
  }
}

class RuntimeErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = GetRuntimeErrorHandler();
    SetRuntimeErrorHandler(nullptr);
  }
  void TearDown() override { SetRuntimeErrorHandler(previous_); }

 private:
  RuntimeErrorHandler previous_ = nullptr;
};

TEST_F(RuntimeErrorTest, OrderingValuesWithoutOrderRaises) {
  auto engine = TEvaluadorFormulas::New();
  struct Case {
    std::string op;
    int subCode;
  };
  const Case cases[] = {{">", 1075}, {"<", 1073}, {">=", 1076}, {"<=", 1074}};
  const Value unordered[] = {Value(), Value::NewArray(), Value::NewHash(),
                             Value(std::static_pointer_cast<Object>(engine))};
  for (const Case& c : cases) {
    for (const Value& v : unordered) {
      SCOPED_TRACE(c.op + " " + std::string(KindName(v.kind())));
      try {
        (void)engine->CompararValores(v, c.op, v);
        ADD_FAILURE() << "no runtime error";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.SubSystem(), "BASE");
        EXPECT_EQ(e.SubCode(), c.subCode);
        EXPECT_EQ(e.Description(), "Argument error");
        EXPECT_EQ(e.Operation(), c.op);
      }
    }
  }
  EXPECT_THROW(engine->EvaluarFormula(Value("NULL > NULL")), RuntimeError);
  // Values of different kinds are simply unequal, never unordered.
  EXPECT_FALSE(engine->CompararValores(Value(), ">", Value::NewHash()));
  EXPECT_TRUE(engine->CompararValores(Value::NewArray(), "<>", Value::NewArray()));
}

// Each re-entry of the evaluator is one level; beyond the bound the formula answers the invalid-expression
// error value, so no nesting can exhaust the stack.
TEST(EvaluarFormula, NestingIsBounded) {
  auto engine = TEvaluadorFormulas::New();
  const int deep = 2000;  // ten times the bound

  // Outer parentheses are stripped without recursion.
  EXPECT_TRUE(SameValue(Value(1), engine->Evaluar(Value(std::string(deep, '(') + "1" + std::string(deep, ')')))));

  std::string ifs;
  for (int i = 0; i < deep; ++i) ifs += "IF(.T., ";
  ifs += "1";
  for (int i = 0; i < deep; ++i) ifs += ", 0)";
  const Value tooDeep = engine->Evaluar(Value(ifs));
  ASSERT_TRUE(tooDeep.IsText());
  EXPECT_TRUE(StartsWith(tooDeep.Text(), "[Expresion no valida: IF(.T., "));
  EXPECT_EQ(engine->GetLastError(), tooDeep.Text());

  std::string sums;
  for (int i = 0; i < deep; ++i) sums += "1+(";
  sums += "1" + std::string(deep, ')');
  const Value sum = engine->Evaluar(Value(sums));
  ASSERT_TRUE(sum.IsText());
  EXPECT_TRUE(StartsWith(engine->GetLastError(), "[Expresion no valida: "));

  // Cut off anywhere, the whole formula answers the error value naming it, never the logical its outer
  // negations would make of the cut-off level's text.
  std::string nots;
  for (int i = 0; i < deep; ++i) nots += "NOT ";
  const Value negated = engine->Evaluar(Value(nots + ".T."));
  EXPECT_EQ(ValorAString(negated), "[Expresion no valida: " + nots + ".T.]");
  EXPECT_EQ(engine->GetLastError(), ValorAString(negated));

  // Well within the bound nothing changes.
  std::string shallow;
  for (int i = 0; i < 50; ++i) shallow += "1+(";
  shallow += "1" + std::string(50, ')');
  EXPECT_TRUE(SameValue(Value(51), engine->Evaluar(Value(shallow))));
  EXPECT_EQ(engine->GetLastError(), "");
}

// Squaring a formula variable whose formula squares the next one doubles the decimal count at every hop; the
// count of a product stops growing at a fixed ceiling instead of overflowing.
TEST(EvaluarFormula, ProductDecimalCountsStayBounded) {
  auto engine = TEvaluadorFormulas::New();
  Value vars = Value::NewHash();
  const int hops = 25;
  for (int i = 0; i < hops; ++i) {
    const std::string next = "VAR.V" + std::to_string(i + 1);
    vars.HashRef()->Set("VAR.V" + std::to_string(i), Value(next + " * " + next));
  }
  vars.HashRef()->Set("VAR.V" + std::to_string(hops), Value("1.0000001"));
  const Value v = engine->Evaluar(Value("VAR.V0"), vars);
  ASSERT_TRUE(v.IsNumber());
  EXPECT_EQ(v.Decimals(), 1 << 16);
  EXPECT_NEAR(v.Number(), 28.6, 0.1);  // (1 + 1e-7) to the power 2^25
  EXPECT_EQ(engine->GetLastError(), "");
}

TEST(EvaluarFormula, HugeInputsGiveBoundedWork) {
  auto engine = TEvaluadorFormulas::New();
  std::string ones;
  for (int i = 0; i < 200000; ++i) ones += (i ? "+" : "") + std::string("1");
  EXPECT_TRUE(SameValue(Value(200000), engine->Evaluar(Value(ones))));

  std::string args = "f(";
  for (int i = 0; i < 100000; ++i) args += (i ? "," : "") + std::string("1");
  EXPECT_TRUE(SameValue(Value("[Funcion no implementada: F]"), engine->Evaluar(Value(args + ")"))));

  const std::string nul(1 << 20, '\0');
  EXPECT_TRUE(SameValue(Value("[Expresion no valida: " + nul + "]"), engine->Evaluar(Value(nul))));
  const std::string open(1 << 20, '(');
  EXPECT_TRUE(SameValue(Value("[Expresion no valida: " + open + "]"), engine->Evaluar(Value(open))));
  const std::string literal = "\"" + std::string(1 << 20, 'x') + "\"";
  EXPECT_TRUE(SameValue(Value(std::string(1 << 20, 'x')), engine->Evaluar(Value(literal))));
}

}  // namespace
}  // namespace corvane
