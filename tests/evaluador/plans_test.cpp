// Formula plans: which formulas get one and of what shape, the cache, agreement with the direct walk (and of
// the compiled form with the same hash loaded into nodes), the two documented differences, truthiness,
// and robustness against re-entry, deep nesting and hand-built trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluador/Routes.h"
#include "funciones/TFuncFormulas.h"
#include "report_test_support.h"

namespace corvane {
namespace {

using reporttest::Arr;
using reporttest::SameValue;
using reporttest::Vars;

std::string TipoOf(const Value& node) { return ValorAString(HashGet(node, "tipo")); }

Value SuiteVariables() {
  return Vars({{"TOTAL", Value::Number(1234.56, 2)},
               {"CLIENTE", Value("Tarvesa")},
               {"OMEMQUERY.iva", Value(21)},
               {"OMEMQUERY.rec", Value("S")},
               {"OMEMQUERY.base", Value::Number(125.5, 1)},
               {"ERRTXT", Value("[fallo]")},
               {"T", Value(false)},
               {"VAR.DOBLE", Value("TOTAL + TOTAL")}});
}

TEST(CompileFormulaPlan, BuildsPlansOfTheDocumentedKinds) {
  struct Case {
    std::string formula;
    std::string tipo;  // "" for no plan
  } cases[] = {
      {R"(IF(TOTAL > 1000, "VIP", "Normal"))", "if"},
      {R"(IIF(A, B, C))", "if"},
      {R"(Cond(A, B, C))", "if"},
      {R"(Transform(TOTAL,"999"))", "function"},
      {"10 + 20", "sum"},
      {R"("Cliente: " + CLIENTE)", "sum"},
      {"A == B", "comparison"},
      {"NOT A", "not"},
      {"A .AND. B .AND. C", "and"},
      {"A .OR. B", "or"},
      {"Page()", "engine_function"},
      {"PageBy(A - B)", "engine_function"},
      {"Sum(@x * 2)", "engine_function"},
      {"LL.Color.Red", "value"},
      {"TRUE", "value"},
      {"-10", "value"},
      {"OMEMQUERY.iva", "variable"},
      {"( X )", "variable"},
      // No plan: arithmetic, "@" references, groups below the top level, IF without three arguments.
      {"IF(OMEMQUERY.iva==21,OMEMQUERY.base*2,0)", ""},
      {"TOTAL-234.56", ""},
      {"2*3/2", ""},
      {"@isNulo", ""},
      {"(A .AND. B) .OR. C", ""},
      {"IF(A,B)", ""},
      {"Left(@x, 2)", ""},
  };
  auto engine = TEvaluadorFormulas::New();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const Value plan = engine->CompileFormulaPlan(Value(c.formula));
    if (c.tipo.empty()) {
      EXPECT_TRUE(plan.IsNil());
    } else {
      ASSERT_TRUE(plan.IsHash());
      EXPECT_EQ(TipoOf(plan), c.tipo);
      EXPECT_EQ(plan.HashRef()->entries().front().first, "tipo");
    }
  }
}

TEST(CompileFormulaPlan, NodesHoldValuesNamesAndUnevaluatedEngineArguments) {
  auto engine = TEvaluadorFormulas::New();
  const Value plan = engine->CompileFormulaPlan(Value(R"(IF(TOTAL > 1000, "VIP", T))"));
  const Value condition = HashGet(plan, "condition");
  EXPECT_EQ(TipoOf(condition), "comparison");
  EXPECT_EQ(ValorAString(HashGet(HashGet(condition, "left"), "nombre")), "TOTAL");
  EXPECT_EQ(ValorAString(HashGet(condition, "operator")), ">");
  EXPECT_TRUE(SameValue(Value(1000), HashGet(HashGet(condition, "right"), "valor")));
  EXPECT_TRUE(SameValue(Value("VIP"), HashGet(HashGet(plan, "true"), "valor")));
  // A condition word is a value, never a variable, even when the variables hold that name.
  EXPECT_TRUE(SameValue(Value(true), HashGet(HashGet(plan, "false"), "valor")));

  const Value pageBy = engine->CompileFormulaPlan(Value("PageBy(A - B)"));
  EXPECT_EQ(ValorAString(HashGet(pageBy, "name")), "PAGEBY");
  EXPECT_TRUE(SameValue(Arr({Value("A - B")}), HashGet(pageBy, "arguments")));
  EXPECT_EQ(ValorAString(ArgAt(HashGet(pageBy, "arguments"), 1, Value())), "A - B");

  const Value color = engine->CompileFormulaPlan(Value("LL.Color.Red"));
  EXPECT_TRUE(SameValue(Value("#ff0000"), HashGet(color, "valor")));

  const Value call = engine->CompileFormulaPlan(Value(R"(Mid$("Vesmora", , 3))"));
  EXPECT_EQ(ValorAString(HashGet(call, "name")), "SUBSTR");
  EXPECT_TRUE(SameValue(Value(""), HashGet(ArgAt(HashGet(call, "children"), 2, Value()), "valor")));
}

TEST(CompileFormulaPlan, CachesPlansAndTextsWithoutPlanByStrippedText) {
  auto engine = TEvaluadorFormulas::New();
  const Value first = engine->CompileFormulaPlan(Value("X"));
  EXPECT_EQ(engine->CompileFormulaPlan(Value("  ( X ) ")).HashRef(), first.HashRef());
  EXPECT_EQ(engine->CompileFormulaPlan(Value("X")).HashRef(), first.HashRef());

  EXPECT_TRUE(engine->CompileFormulaPlan(Value("2*3")).IsNil());
  ASSERT_TRUE(engine->hExecutablePlanCache.contains("2*3"));
  EXPECT_TRUE(SameValue(Value(false), engine->hExecutablePlanCache.at("2*3")));
  EXPECT_TRUE(engine->CompileFormulaPlan(Value("2*3")).IsNil());

  // Plans do not depend on variables, options or state: the setters leave the cache alone.
  engine->SetOpciones(Value::NewHash()).SetEstadoEjecucion(Value::NewHash()).ClearResolvedVariableCache();
  EXPECT_EQ(engine->CompileFormulaPlan(Value("X")).HashRef(), first.HashRef());
}

// Each formula with a plan is paired with an equivalent that has none (a leaf wrapped in parentheses), so
// the second is walked by the evaluator. Both must give the expected value and last error, and the plan's
// hash form loaded on its own must agree with its compiled form.
TEST(EvaluateFormulaPlan, AgreesWithTheWalkAndWithTheHashForm) {
  struct Case {
    std::string planned;
    std::string walked;
    Value expected;
    std::string lastError;
  } cases[] = {
      {R"(IF(TOTAL > 1000, "VIP", "Normal"))", R"(IF((TOTAL) > 1000, "VIP", "Normal"))", Value("VIP"), ""},
      {"IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)", "IF((OMEMQUERY.iva)==21,OMEMQUERY.base,0)", Value::Number(125.5, 1),
       ""},
      {R"(IF(OMEMQUERY.iva==21 .AND. OMEMQUERY.rec=="S",OMEMQUERY.base,0))",
       R"(IF(OMEMQUERY.iva==21 .AND. (OMEMQUERY.rec)=="S",OMEMQUERY.base,0))", Value::Number(125.5, 1), ""},
      {R"(IF(OMEMQUERY.iva==10 .OR. OMEMQUERY.rec=="N",OMEMQUERY.base,0))",
       R"(IF(OMEMQUERY.iva==10 .OR. (OMEMQUERY.rec)=="N",OMEMQUERY.base,0))", Value(0), ""},
      {"10 + 20", "(10) + 20", Value(30), ""},
      {"TOTAL + 0.444", "(TOTAL) + 0.444", Value::Number(1234.56 + 0.444, 3), ""},
      {"TOTAL + TOTAL", "(TOTAL) + TOTAL", Value::Number(2469.12, 2), ""},
      {R"("Cliente: " + CLIENTE)", R"("Cliente: " + (CLIENTE))", Value("Cliente: Tarvesa"), ""},
      {R"(TOTAL + "x" + TRUE + NULL)", R"((TOTAL) + "x" + TRUE + NULL)", Value("1234.56xtrue"), ""},
      {"omemquery.IVA == 21", "(omemquery.IVA) == 21", Value(true), ""},
      {"NOT CLIENTE == \"Tarvesa\"", "NOT (CLIENTE) == \"Tarvesa\"", Value(false), ""},
      {"VAR.DOBLE", "IF(TRUE, (VAR.DOBLE), 0)", Value::Number(2469.12, 2), ""},
      {"LL.Color.Black", "IF(TRUE, (LL.Color.Black), 0)", Value("#000000"), ""},
      {"OMEMQUERY.ptsreten == 0", "(OMEMQUERY.ptsreten) == 0", Value(false),
       "[Variable no encontrada: OMEMQUERY.ptsreten]"},
      {"MISSING + 1", "(MISSING) + 1", Value("[Variable no encontrada: MISSING]1"),
       "[Variable no encontrada: MISSING]"},
      {"Left(CLIENTE, 3)", "Left((CLIENTE), 3)", Value("Tar"), ""},
      {"Upper(Left(CLIENTE, 3)) + \"-\" + Len(CLIENTE)", "Upper(Left((CLIENTE), 3)) + \"-\" + Len(CLIENTE)",
       Value("TAR-7"), ""},
      {R"(Round("x", 2))", R"(Round(("x"), 2))", Value("[Funcion Round no valida]"), "[Funcion Round no valida]"},
      {"Recno()", "IF(TRUE, (Recno()), 0)", Value(0), ""},
      {"Page() + 1", "(Page()) + 1", Value(2), ""},
  };
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value vars = SuiteVariables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planned);
    const Value plan = engine->CompileFormulaPlan(Value(c.planned));
    ASSERT_TRUE(plan.IsHash());
    ASSERT_TRUE(engine->CompileFormulaPlan(Value(c.walked)).IsNil()) << c.walked;

    engine->ResetLastError();
    engine->ClearResolvedVariableCache();
    EXPECT_TRUE(SameValue(c.expected, engine->EvaluateFormulaPlan(plan, vars)));
    EXPECT_EQ(engine->GetLastError(), c.lastError);

    engine->ResetLastError();
    engine->ClearResolvedVariableCache();
    EXPECT_TRUE(SameValue(c.expected, engine->EvaluarFormula(Value(c.walked), vars))) << "walk";
    EXPECT_EQ(engine->GetLastError(), c.lastError) << "walk";

    engine->ResetLastError();
    engine->ClearResolvedVariableCache();
    EXPECT_TRUE(SameValue(c.expected, EngineRoutes::EvaluateLoadedPlan(*engine, plan, vars))) << "hash form loaded";
    EXPECT_EQ(engine->GetLastError(), c.lastError) << "hash form loaded";
  }
}

// Conditions in a plan are judged on their value, where the walk judges the condition text: a text holding
// "[" counts as true in a plan (and as invalid in the walk), and an empty operand is the word for false in a
// plan (and an empty, hence true, condition in the walk). Callers may rely on both.
TEST(EvaluateFormulaPlan, KeepsTheTwoDocumentedDifferencesFromTheWalk) {
  struct Case {
    std::string planned;
    Value fromPlan;
    std::string walked;
    Value fromWalk;
  } cases[] = {
      {R"(IF(ERRTXT, "a", "b"))", Value("a"), R"(IF((ERRTXT), "a", "b"))",
       Value(R"([Formula IIf no valida: IF((ERRTXT), "a", "b")])")},
      {"NOT ERRTXT", Value(false), "NOT (ERRTXT)", Value(true)},
      {"ERRTXT .AND. TRUE", Value(true), "(ERRTXT) .AND. TRUE", Value(false)},
      {R"(IF(, "a", "b"))", Value("b"), R"(IF(, ("a"), "b"))", Value("a")},
      {"TRUE .AND. ", Value(false), "(TRUE) .AND. ", Value(true)},
      {"FALSE .OR. ", Value(false), "(FALSE) .OR. ", Value(true)},
  };
  auto engine = TEvaluadorFormulas::New();
  const Value vars = SuiteVariables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planned);
    const Value plan = engine->CompileFormulaPlan(Value(c.planned));
    ASSERT_TRUE(plan.IsHash());
    ASSERT_TRUE(engine->CompileFormulaPlan(Value(c.walked)).IsNil());
    EXPECT_TRUE(SameValue(c.fromPlan, engine->EvaluateFormulaPlan(plan, vars)));
    EXPECT_TRUE(SameValue(c.fromPlan, engine->EvaluarFormula(Value(c.planned), vars)));
    EXPECT_TRUE(SameValue(c.fromPlan, EngineRoutes::EvaluateLoadedPlan(*engine, plan, vars)));
    EXPECT_TRUE(SameValue(c.fromWalk, engine->EvaluarFormula(Value(c.walked), vars)));
  }
}

TEST(EvaluateFormulaPlan, LibraryCallsAndTheirErrors) {
  auto bare = TEvaluadorFormulas::New();
  const Value plan = bare->CompileFormulaPlan(Value(R"(IF(NoSuchFunction(), "a", "b"))"));
  EXPECT_TRUE(SameValue(Value("a"), bare->EvaluateFormulaPlan(plan, Value())));
  EXPECT_EQ(bare->GetLastError(), "[Funcion no implementada: NOSUCHFUNCTION]");

  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  engine->ResetLastError();
  EXPECT_TRUE(SameValue(Value("a"), engine->EvaluarFormula(Value(R"(IF(NoSuchFunction(), "a", "b"))"))));
  EXPECT_EQ(engine->GetLastError(), "[Funcion no implementada: NOSUCHFUNCTION]");
}

TEST(EvaluateFormulaPlan, RejectsNonHashPlansAndTakesNonHashVariablesAsEmpty) {
  auto engine = TEvaluadorFormulas::New();
  EXPECT_TRUE(engine->EvaluateFormulaPlan(Value(), Value()).IsNil());
  EXPECT_TRUE(engine->EvaluateFormulaPlan(Value(3), Value()).IsNil());
  EXPECT_TRUE(engine->EvaluateFormulaPlan(Arr({Value(1)}), Value()).IsNil());
  EXPECT_EQ(engine->GetLastError(), "");
  const Value plan = engine->CompileFormulaPlan(Value("X"));
  EXPECT_TRUE(SameValue(Value("[Variable no encontrada: X]"), engine->EvaluateFormulaPlan(plan, Value(7))));
}

TEST(EvaluateFormulaPlan, WalksAHandBuiltPlanByItsKeys) {
  auto engine = TEvaluadorFormulas::New();
  const Value left = Vars({{"tipo", Value("variable")}, {"nombre", Value("IMPORTE")}});
  const Value right = Vars({{"tipo", Value("value")}, {"valor", Value(10)}});
  const Value comparison =
      Vars({{"tipo", Value("comparison")}, {"left", left}, {"operator", Value(">")}, {"right", right}});
  const Value plan = Vars({{"tipo", Value("if")},
                           {"condition", comparison},
                           {"true", Vars({{"tipo", Value("value")}, {"valor", Value("alto")}})},
                           {"false", Vars({{"tipo", Value("value")}, {"valor", Value("bajo")}})}});
  EXPECT_TRUE(SameValue(Value("alto"), engine->EvaluateFormulaPlan(plan, Vars({{"importe", Value(12)}}))));
  EXPECT_TRUE(SameValue(Value("bajo"), engine->EvaluateFormulaPlan(plan, Vars({{"IMPORTE", Value(3)}}))));
  EXPECT_TRUE(engine->EvaluateFormulaPlan(Vars({{"tipo", Value("desconocido")}}), Value()).IsNil());

  // A tree that contains itself is cut off instead of recursing without end.
  const Value loop = Vars({{"tipo", Value("not")}});
  loop.HashRef()->Set("child", loop);
  EXPECT_TRUE(engine->EvaluateFormulaPlan(loop, Value()).IsLogical());
  loop.HashRef()->Erase("child");  // break the cycle so the hash is released

  // One node shared as both sides of each comparison, 60 levels deep, would be 2^60 nodes as a tree: such a
  // plan is refused (nil) instead of being evaluated without end.
  Value shared = Vars({{"tipo", Value("value")}, {"valor", Value(1)}});
  for (int i = 0; i < 60; ++i) {
    shared = Vars({{"tipo", Value("comparison")}, {"left", shared}, {"operator", Value("==")}, {"right", shared}});
  }
  EXPECT_TRUE(engine->EvaluateFormulaPlan(shared, Value()).IsNil());

  // Report-context calls keep their argument texts; the loaded node holds its own copies of them.
  auto report = TEvaluadorFormulas::New(
      Vars({{"aRegistrosDetalleRuntime", Arr({Vars({{"IMPORTE", Value(2)}}), Vars({{"IMPORTE", Value(3)}})})}}));
  report->SetEstadoEjecucion(Vars({{"nIndiceRegistro", Value(2)}}));
  const Value call =
      Vars({{"tipo", Value("engine_function")}, {"name", Value("SUM")}, {"arguments", Arr({Value("IMPORTE * 2")})}});
  EXPECT_TRUE(SameValue(Value(10), report->EvaluateFormulaPlan(call, Value())));
}

// A hand-built comparison of two variables, the names in any case, with an operator the scanner never writes
// among them (it holds for no values), answers what lookups by name in the record give.
TEST(EvaluateFormulaPlan, LoadsAComparisonOfTwoVariables) {
  auto engine = TEvaluadorFormulas::New();
  const auto variable = [](const char* name) { return Vars({{"tipo", Value("variable")}, {"nombre", Value(name)}}); };
  struct Case {
    const char* left;
    const char* op;
    const char* right;
    bool expected;
  };
  const Value record = Vars({{"importe", Value(12)}, {"LIMITE", Value(10)}, {"IGUAL", Value(12)}});
  for (const Case& c : std::vector<Case>{{"IMPORTE", ">", "LIMITE", true},
                                         {"LIMITE", ">", "importe", false},
                                         {"importe", "==", "IGUAL", true},
                                         {"IMPORTE", "<>", "igual", false},
                                         {"IMPORTE", "=>", "LIMITE", false},
                                         {"IMPORTE", ">", "FALTA", false}}) {
    SCOPED_TRACE(std::string(c.left) + c.op + c.right);
    const Value plan = Vars({{"tipo", Value("comparison")},
                             {"left", variable(c.left)},
                             {"operator", Value(c.op)},
                             {"right", variable(c.right)}});
    EXPECT_TRUE(SameValue(Value(c.expected), engine->EvaluateFormulaPlan(plan, record)));
  }
}

// A formula variable whose formula names itself re-enters the very plan being evaluated; the inner
// mention answers the raw formula text, so VAR.A resolves to "VAR.A + 1" followed by 1.
TEST(EvaluateFormulaPlan, SurvivesReentryThroughAFormulaVariable) {
  auto engine = TEvaluadorFormulas::New();
  const Value vars = Vars({{"VAR.A", Value("VAR.A + 1")}});
  EXPECT_TRUE(SameValue(Value("VAR.A + 111"), engine->EvaluarFormula(Value("VAR.A + 1"), vars)));
  EXPECT_TRUE(SameValue(Value("VAR.A + 11"), engine->EvaluarFormula(Value("VAR.A"), vars)));
  engine->ClearResolvedVariableCache();
  EXPECT_TRUE(SameValue(Value("VAR.A + 11"), engine->EvaluarFormula(Value("VAR.A"), vars)));

  engine->SetOpciones(Vars({{"detectarCircularidad", Value(true)}}));
  EXPECT_TRUE(SameValue(Value("[Referencia circular: VAR.A]1"), engine->EvaluarFormula(Value("VAR.A"), vars)));
}

TEST(EvaluateFormulaPlan, DeepNestingGivesAnErrorValueNotACrash) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  std::string formula = "CLIENTE";
  for (int i = 0; i < 400; ++i) formula = "AllTrim(" + formula + ")";
  const Value result = engine->EvaluarFormula(Value(formula), Vars({{"CLIENTE", Value("x")}}));
  ASSERT_TRUE(result.IsText());
  EXPECT_TRUE(StartsWith(result.Text(), "[Expresion no valida: "));
  EXPECT_TRUE(StartsWith(engine->GetLastError(), "[Expresion no valida: "));

  // Just below the limit a plan is built and evaluated.
  std::string shallow = "CLIENTE";
  for (int i = 0; i < 50; ++i) shallow = "Upper(" + shallow + ")";
  EXPECT_TRUE(engine->CompileFormulaPlan(Value(shallow)).IsHash());
  EXPECT_TRUE(SameValue(Value("X"), engine->EvaluarFormula(Value(shallow), Vars({{"CLIENTE", Value("x")}}))));
}

TEST(FormulaPlanTruthy, LogicalsWordsThenEmptiness) {
  struct Case {
    const char* label;
    Value value;
    bool truthy;
  } cases[] = {
      {"true", Value(true), true},
      {"false", Value(false), false},
      {"0", Value(0), false},
      {"1", Value(1), true},
      {"1 with 2 decimals", Value::Number(1, 2), true},
      {"0 with 2 decimals", Value::Number(0, 2), false},
      {"2", Value(2), true},
      {"-1", Value(-1), true},
      {"0.001 with 2 decimals", Value::Number(0.001, 2), true},
      {"0.4 without decimals reads as 0", Value::Number(0.4, 0), false},
      {"0.6 without decimals reads as 1", Value::Number(0.6, 0), true},
      {"text 0", Value("0"), false},
      {"text 1", Value("1"), true},
      {"text T", Value(" t "), true},
      {"text NO", Value("no"), false},
      {"text YES", Value("YES"), true},
      {"text abc", Value("abc"), true},
      {"error value", Value("[Variable no encontrada: X]"), true},
      {"blank text", Value("  \t"), false},
      {"empty text", Value(""), false},
      {"nil", Value(), false},
      {"array", Arr({Value(1)}), false},
      {"hash", Vars({{"a", Value(1)}}), false},
      {"date", Value(DateValue{2461221}), true},
      {"empty date", Value(DateValue{}), false},
  };
  auto engine = TEvaluadorFormulas::New();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(engine->FormulaPlanTruthy(c.value), c.truthy);
  }
}

}  // namespace
}  // namespace corvane
