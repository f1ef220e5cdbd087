#include "evaluador/Lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluador/FunctionCatalogue.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {
namespace {

std::shared_ptr<TEvaluadorFormulas> NewEngine() {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  return engine;
}

std::vector<Diagnostic> Lint(const std::string& formula, const Value* variables = nullptr) {
  auto engine = NewEngine();
  return LintFormula(*engine, formula, variables).diagnostics;
}

Value Sample() {
  Value v = Value::NewHash();
  v.HashRef()->Set("FAC.DATE", Value(DateValue{2461102}));
  v.HashRef()->Set("FAC.NAME", Value("Vesmora"));
  v.HashRef()->Set("LIN.QTY", Value(3));
  v.HashRef()->Set("LIN.PRICE", Value::Number(1.5, 2));
  v.HashRef()->Set("var.neto", Value("LIN.QTY * LIN.PRICE"));
  return v;
}

// Each formula does not mean what it says: one diagnostic, at its line and column, with its code, the token
// at fault, what to write, and the error value the engine answers there when it answers one.
TEST(LintFormula, FindsFormulasThatDoNotMeanWhatTheySay) {
  struct Case {
    std::string formula;
    std::string code;
    std::size_t line, column;
    std::string token;
    std::string says;
    std::string errorText;
  };
  const Case cases[] = {
      // Argument counts: too few, too many (ignored), for library and report-context functions alike.
      {"Left(DESC)", "too-few-arguments", 1, 1, "Left", "Left takes 2 arguments (text, count), but this call passes 1",
       ""},
      {"Sum(QTY * PRICE, CUST)", "too-many-arguments", 1, 1, "Sum", "the second argument \"CUST\" is ignored", ""},
      {"Upper(A, B, C)", "too-many-arguments", 1, 1, "Upper", "the arguments \"B\", \"C\" are ignored", ""},
      {"GroupSum(AMOUNT)", "too-few-arguments", 1, 1, "GroupSum",
       "GroupSum takes 2 arguments (expression summed over the records, group key expression)", ""},
      {"Recno(1)", "too-many-arguments", 1, 1, "Recno", "Recno takes no arguments, but this call passes 1", ""},
      {"AskString(\"x\", .F., \"Vesmora\", 4, 5)", "too-many-arguments", 1, 1, "AskString",
       "takes 1 to 4 arguments (prompt, not used, default answer, maximum length)", ""},
      // Decimal commas: outside a call the number ends; inside, the comma splits an argument in two.
      {"QTY * 1,5", "decimal-comma", 1, 7, "1,5", "the number ends at the comma; write 1.5", ""},
      {"(QTY * 12,75)", "decimal-comma", 1, 8, "12,75", "write 12.75", ""},
      {"Max(X * 0,21)", "decimal-comma", 1, 9, "0,21", "inside a call the comma separates two arguments; write 0.21",
       ""},
      // A quotient scaled at two decimals, in its own group or in the chain.
      {"1000 * (5.5 / 100)", "quotient-precision", 1, 9, "5.5 / 100",
       "is kept with 2 decimals before \"1000 * (5.5 / 100)\"", ""},
      {"1 / 3 * 3", "quotient-precision", 1, 1, "1 / 3 * 3", "the quotient in \"1 / 3 * 3\" is kept with 2 decimals",
       ""},
      // Record functions over expressions no record can change.
      {"Sum(10)", "constant-over-records", 1, 1, "Sum(10)", "Sum(10) sums an expression without any variable", ""},
      {"GroupChanged(\"C001\")", "constant-over-records", 1, 1, "GroupChanged(\"C001\")",
       "true on the first record only", ""},
      {"GroupSum(LIN.QTY, \"C001\")", "constant-over-records", 1, 1, "GroupSum(LIN.QTY, \"C001\")",
       "GroupSum groups by \"C001\", a key without any variable", ""},
      {"GroupCount(1)", "constant-over-records", 1, 1, "GroupCount(1)", "the whole run is one group", ""},
      // Operators: a single "=", a sign after "*", a line break before an operator.
      {"LIN.QTY = 10", "single-equals", 1, 9, "=", "write \"==\" to compare", "[Expresion no valida: LIN.QTY = 10]"},
      {"IF(LIN.QTY = 10, 1, 2)", "single-equals", 1, 12, "=", "write \"==\"", "[Expresion no valida: LIN.QTY = 10]"},
      {"2 * -1", "operator-sign", 1, 3, "* -1", "write * (-1)", "[Expresion no valida: 2 *]"},
      {"LIN.QTY * LIN.PRICE * -1", "operator-sign", 1, 21, "* -1", "write * (-1)",
       "[Expresion no valida: LIN.QTY * LIN.PRICE *]"},
      {"TOTAL\n- 1", "line-break-before-operator", 2, 1, "-", "end the line with the operator instead",
       "[Expresion no valida: TOTAL\n]"},
      // Quotes and parentheses.
      {"Left(\"abc, 2)", "unclosed-quote", 1, 6, "\"", "never closed", ""},
      {"Upper(NAME", "unmatched-parenthesis", 1, 6, "(", "is never closed", "[Expresion no valida: Upper(NAME]"},
      // Names: unknown functions with what was meant, a formula variable's prefix in small letters.
      {"Redondear(TOTAL, 2)", "unknown-function", 1, 1, "Redondear", "did you mean Round?",
       "[Funcion no implementada: REDONDEAR]"},
      {"SI(TOTAL > 1, 1, 2)", "unknown-function", 1, 1, "SI", "did you mean IF?", "[Funcion no implementada: SI]"},
      {"Hoy()", "unknown-function", 1, 1, "Hoy", "did you mean Date()?", "[Funcion no implementada: HOY]"},
      {"Today()", "unknown-function", 1, 1, "Today", "did you mean Date()?", "[Funcion no implementada: TODAY]"},
      {"Trim(NAME)", "unknown-function", 1, 1, "Trim", "did you mean AllTrim?", "[Funcion no implementada: TRIM]"},
      {"Concat(A, B)", "unknown-function", 1, 1, "Concat", "\"+\" between texts", "[Funcion no implementada: CONCAT]"},
      {"Day(D)", "unknown-function", 1, 1, "Day", "Val(Right(DToS(date), 2))", "[Funcion no implementada: DAY]"},
      {"Uper(NAME)", "unknown-function", 1, 1, "Uper", "did you mean Upper?", "[Funcion no implementada: UPER]"},
      {"var.neto + 1", "formula-variable-case", 1, 1, "var.neto", "write VAR.neto", ""},
      {"IF(1, 2)", "choice-arguments", 1, 1, "IF", "exactly three arguments", "[Formula IIf no valida: IF(1, 2)]"},
      {"LL.Color.Pink", "unknown-colour", 1, 1, "LL.Color.Pink", "RGB(red, green, blue)",
       "[Constante LL.Color no soportada: LL.Color.Pink]"},
      {"-TOTAL", "invalid-expression", 1, 1, "-TOTAL", "write 0 - NAME", "[Expresion no valida: -TOTAL]"},
      // Dates: "+" concatenates the date's text, "-" wants another date.
      {"SToD(\"20260302\") + 30", "date-arithmetic", 1, 1, "SToD(\"20260302\") + 30",
       "write AddDays(SToD(\"20260302\"), 30)", ""},
      {"Date() - 30", "date-arithmetic", 1, 1, "Date() - 30", "write AddDays(Date(), -30)",
       "[Expresion no valida: 30]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const std::vector<Diagnostic> found = Lint(c.formula);
    ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found.front().code + ": " + found.back().message);
    const Diagnostic& d = found.front();
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.line, c.line);
    EXPECT_EQ(d.column, c.column);
    EXPECT_EQ(d.token, c.token);
    EXPECT_NE(d.message.find(c.says), std::string::npos) << d.message;
    EXPECT_EQ(d.errorText, c.errorText);
  }
}

// With a sample, its names and dates are known: a missing name is reported with the closest one, and a date
// variable plus a number is the date concatenated with the number.
TEST(LintFormula, WithSampleVariables) {
  const Value sample = Sample();
  struct Case {
    std::string formula;
    std::string code;
    std::string says;
    std::string errorText;
  };
  const Case cases[] = {
      {"\"Client: \" + FAC.NAM", "unknown-name", "did you mean FAC.NAME?", "[Variable no encontrada: FAC.NAM]"},
      {"FAC.DATE + 30", "date-arithmetic", "write AddDays(FAC.DATE, 30)", ""},
      {"FAC.DATE - 30", "date-arithmetic", "write AddDays(FAC.DATE, -30)", "[Expresion no valida: 30]"},
      {"@nothing", "unresolved-reference", "the variables hold neither", "[Expresion no valida: @nothing]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const std::vector<Diagnostic> found = Lint(c.formula, &sample);
    ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found.front().message);
    EXPECT_EQ(found.front().code, c.code);
    EXPECT_NE(found.front().message.find(c.says), std::string::npos) << found.front().message;
    EXPECT_EQ(found.front().errorText, c.errorText);
  }
  EXPECT_TRUE(Lint("FAC.NAME + \" \" + Str(LIN.QTY * LIN.PRICE, 8, 2)", &sample).empty());
}

TEST(LintFormula, LeavesSoundFormulasAlone) {
  for (const char* formula : {"Left(DESC, 2)",
                              "SubStr(DESC, 2)",
                              "Mid$(DESC, 2, 3)",
                              "Round(1,5)",
                              "StrPos(A, B)",
                              "Round(TOTAL / 3, 2)",
                              "TOTAL / 2 + 1",
                              "1000 * 5.5 / 100",
                              "TOTAL / 4 - 1",
                              "Sum(QTY * PRICE)",
                              "GroupChanged(CUST)",
                              "Sum(Recno())",
                              "Page()",
                              "Max(1, 2, 3)",
                              "Max(1,5)",
                              "\"1,5\" + X",
                              "IF(A > 1, \"a,b\", 2)",
                              "Date()",
                              "A >= 1 .AND. B <= 2 .AND. C != 3 .AND. D == 4",
                              "2 * (-1)",
                              "TOTAL -\n 1",
                              "VAR.NETO + 1",
                              "AskString(\"x\", .F., \"Vesmora\", 4)",
                              "AddDays(Date(), 30)",
                              "SToD(\"20260302\") - SToD(\"20260301\")",
                              "\"a = b\" + X"}) {
    SCOPED_TRACE(formula);
    const std::vector<Diagnostic> found = Lint(formula);
    EXPECT_TRUE(found.empty()) << found.front().code << ": " << found.front().message;
  }
}

// The hint for an error value is the diagnostic that names it, else one that explains whatever follows.
TEST(LintFormula, DiagnosticForErrorPicksTheOneThatExplainsIt) {
  auto engine = NewEngine();
  const std::vector<Diagnostic> found = LintFormula(*engine, "Uper(NAME) + 1 / 3 * 3 + (2 * -1)", nullptr).diagnostics;
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(DiagnosticForError(found, "[Expresion no valida: 2 *]")->code, "operator-sign");
  // The step after the sign fails with a text that names the step: the first error explains it.
  EXPECT_EQ(DiagnosticForError(found, "[Expresion no valida: 1]")->code, "unknown-function");
  EXPECT_EQ(DiagnosticForError(found, ""), nullptr);
  const std::vector<Diagnostic> warnings = LintFormula(*engine, "1 / 3 * 3", nullptr).diagnostics;
  EXPECT_EQ(DiagnosticForError(warnings, "[Funcion Round no valida]"), nullptr);
}

TEST(LintFormula, HostFunctionsAreKnown) {
  auto engine = NewEngine();
  engine->oFuncFormulas->DefineHostFunction("VAT", 1, [](std::span<const Value>) { return Value(1); });
  EXPECT_TRUE(LintFormula(*engine, "VAT(TOTAL)", nullptr).diagnostics.empty());
}

// Every function of the catalogue is answered by the route it names, with an example that runs without an
// error value.
TEST(FunctionCatalogue, EveryExampleRunsOnItsRoute) {
  auto engine = NewEngine();
  for (const FunctionFacts& f : FunctionCatalogue()) {
    SCOPED_TRACE(std::string(f.name));
    EXPECT_EQ(rules::RouteOfCall(f.key, f.key), f.route);
    EXPECT_FALSE(f.description.empty());
    engine->ResetLastError();
    const Value result = engine->EvaluarFormula(Value(std::string(f.example)), Value::NewHash());
    EXPECT_EQ(engine->GetLastError(), "") << f.example;
    EXPECT_EQ(UpperAscii(std::string(f.example).substr(0, f.key.size())), f.key) << f.example;
  }
  ASSERT_NE(FindFunctionFacts("ASKSTRING"), nullptr);
  EXPECT_EQ(ArityPhrase(*FindFunctionFacts("ASKSTRING")),
            "takes 1 to 4 arguments (prompt, not used, default answer, maximum length)");
  EXPECT_EQ(ArityPhrase(*FindFunctionFacts("MAX")), "takes 1 or more arguments (values)");
  EXPECT_EQ(ArityPhrase(*FindFunctionFacts("PAGE")), "takes no arguments");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The tools recognise the engine's error texts through one reading, which must undo every text the engine makes.
TEST(ReadErrorText, UndoesEveryErrorTextTheEngineMakes) {
  using rules::ErrorTextKind;
  struct Case {
    std::string text;
    ErrorTextKind kind;
    std::string inner;
  };
  const Case cases[] = {
      {rules::InvalidExpressionText("2 *"), ErrorTextKind::InvalidExpression, "2 *"},
      {rules::InvalidChoiceText("IF(1, 2)"), ErrorTextKind::InvalidChoice, "IF(1, 2)"},
      {rules::NotImplementedText("FOO"), ErrorTextKind::NotImplemented, "FOO"},
      {rules::NotFoundText("QTY"), ErrorTextKind::NotFound, "QTY"},
      {rules::NotFoundText("LL.Color.Pink"), ErrorTextKind::UnsupportedColour, "LL.Color.Pink"},
      {rules::CircularReferenceText("VAR.A"), ErrorTextKind::CircularReference, "VAR.A"},
      {"[Funcion Round no valida]", ErrorTextKind::LibraryRejection, "Round"},
      {"[Funcion  no valida]", ErrorTextKind::None, ""},
      {"[a literal in brackets]", ErrorTextKind::None, ""},
      {"Client: [Variable no encontrada: X]", ErrorTextKind::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const rules::ErrorTextParts parts = rules::ReadErrorText(c.text);
    EXPECT_EQ(parts.kind, c.kind);
    EXPECT_EQ(parts.inner, c.inner);
  }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A megabyte of findings is read in bounded work and memory: the first ones are shown, the rest counted.
TEST(LintFormula, HugeFormulasAreBounded) {
  std::string formula = "A";
  for (int i = 0; i < 100000; ++i) formula += " = 1,5 * -Round(X * 0,2" + std::string(i % 7, ')');
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const LintReport report = LintFormula(*engine, formula, nullptr);
  EXPECT_EQ(report.diagnostics.size(), kMaxDiagnostics);
  EXPECT_GT(report.notShown, 100000u);
  EXPECT_TRUE(std::is_sorted(report.diagnostics.begin(), report.diagnostics.end(),
                             [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; }));
}

}  // namespace
}  // namespace corvane
