// Running sums over the detail records, prompted answers and the project path.
#include <gtest/gtest.h>

#include <string>

#include "platform/PathSeparator.h"
#include "report_test_support.h"

namespace corvane {
namespace {

using reporttest::Arr;
using reporttest::SameValue;
using reporttest::Vars;

Value DetailOptions() {
  return Vars(
      {{"aRegistrosDetalleRuntime", Arr({Vars({{"LINEAS.IMPORTE", Value(10)}}), Vars({{"LINEAS.IMPORTE", Value(20)}}),
                                         Vars({{"LINEAS.IMPORTE", Value(30)}})})}});
}

std::shared_ptr<TEvaluadorFormulas> EngineAt(const Value& options, long long index) {
  auto engine = TEvaluadorFormulas::New(options);
  engine->SetEstadoEjecucion(Vars({{"nIndiceRegistro", Value(index)}}));
  return engine;
}

TEST(Sum, AddsTheRecordsUpToTheCurrentOne) {
  struct Case {
    long long index;
    Value expected;
  } cases[] = {{-1, Value(60)}, {0, Value(10)}, {1, Value(30)}, {2, Value(60)}, {9, Value(60)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    auto engine = EngineAt(DetailOptions(), c.index);
    EXPECT_TRUE(SameValue(c.expected, engine->EvaluarFormula(Value("Sum(LINEAS.IMPORTE)"))));
    EXPECT_TRUE(SameValue(Value(0), engine->EvaluarFormula(Value("Sum()"))));
  }
}

TEST(Sum, RecordValuesRoundedToTheirDecimalsAndNonNumbersSkipped) {
  const Value options =
      Vars({{"aRegistrosDetalleRuntime", Arr({Vars({{"L.X", Value("12.5")}}), Vars({{"L.X", Value("abc")}}),
                                              Value("no es un registro"), Vars({{"L.X", Value::Number(1.0 / 3.0, 2)}}),
                                              Vars({{"L.X", Value::Number(0.25, 2)}}), Vars({{"OTRA", Value(1)}})})}});
  auto engine = EngineAt(options, -1);
  // 12.5 + 0.33 + 0.25; "abc", the non-hash and the record without the variable add nothing.
  const Value total = engine->EvaluarFormula(Value("Sum(L.X)"));
  ASSERT_TRUE(total.IsNumber());
  EXPECT_EQ(total.Decimals(), 2);
  EXPECT_EQ(ValorAString(total), "13.08");
  EXPECT_EQ(engine->GetLastError(), "[Variable no encontrada: L.X]");

  // "12.5" + 0 concatenates to the numeric text 12.50, which reads with two decimals.
  const Value concatenated = engine->EvaluarFormula(Value("Sum(L.X + 0)"));
  EXPECT_EQ(ValorAString(concatenated), "13.08");
  EXPECT_EQ(concatenated.Decimals(), 2);

  // Whole totals become integers.
  auto whole = EngineAt(Vars({{"aRegistrosDetalleRuntime",
                               Arr({Vars({{"L.X", Value::Number(0.5, 1)}}), Vars({{"L.X", Value("1.50")}})})}}),
                        -1);
  EXPECT_TRUE(SameValue(Value(2), whole->EvaluarFormula(Value("Sum(L.X)"))));
}

TEST(Sum, WithoutDetailRecordsEvaluatesOnceWithTheCurrentVariables) {
  auto engine = EngineAt(Value(), 1);
  EXPECT_TRUE(SameValue(Value(0), engine->EvaluarFormula(Value("Sum(LINEAS.IMPORTE)"))));
  EXPECT_TRUE(SameValue(Value::Number(7.25, 2), engine->EvaluarFormula(Value("Sum(LINEAS.IMPORTE)"),
                                                                       Vars({{"LINEAS.IMPORTE", Value("7.25")}}))));
  EXPECT_TRUE(SameValue(Value(0),
                        engine->EvaluarFormula(Value("Sum(LINEAS.IMPORTE)"), Vars({{"LINEAS.IMPORTE", Value("x")}}))));
  engine->SetOpciones(Vars({{"aRegistrosDetalleRuntime", Value("no es un array")}}));
  EXPECT_TRUE(SameValue(Value(4), engine->EvaluarFormula(Value("Sum(2 + 2)"))));
}

// The record's names are written exactly as spelled into a copy of the current variables, so the exact name
// wins over a current variable that differs only in case, while a lookup in another case finds whichever
// comes first in the copy: the current variable.
TEST(Sum, RecordNamesAreWrittenExactlyAsSpelled) {
  auto engine = EngineAt(DetailOptions(), 2);
  const Value vars = Vars({{"lineas.importe", Value(5)}});
  EXPECT_TRUE(SameValue(Value(60), engine->EvaluarFormula(Value("Sum(LINEAS.IMPORTE)"), vars)));
  EXPECT_TRUE(SameValue(Value(15), engine->EvaluarFormula(Value("Sum(Lineas.Importe)"), vars)));
  EXPECT_TRUE(SameValue(Value(5), engine->EvaluarFormula(Value("lineas.importe"), vars)));  // caller's hash unchanged
}

TEST(AskString, StoredAnswerOverDefaultCutToTheLimit) {
  struct Case {
    std::string formula;
    Value expected;
  } cases[] = {
      {R"(AskString("Cliente",.F.,"Vesmora",4))", Value("Tarv")},
      {R"(AskString("Sin respuesta",.F.,"Vesmora",4))", Value("Vesm")},
      {R"(AskString(" cliente ",.F.,"x"))", Value("Tarvino")},
      {R"(AskString("Cliente",.F.,"x",0))", Value("Tarvino")},
      {R"(AskString("Cliente",.F.,"x",-3))", Value("Tarvino")},
      {R"(AskString("Cliente",.F.,"x","mucho"))", Value("Tarvino")},
      {R"(AskString("Cliente",.F.,"x",2.9))", Value("Ta")},
      {R"(AskString("Cliente",.F.,"x",99))", Value("Tarvino")},
      {R"(AskString("Acentos",.F.,"x",2))", Value("\xC3\xA1")},  // two bytes: one accented letter
      {R"(AskString("Numero"))", Value("42")},
      {R"(AskString("Sin respuesta"))", Value("")},
      {"AskString()", Value("")},
      {R"(AskString("Sin respuesta", NoEvaluada(), 12345, 3))", Value("123")},
  };
  auto engine = TEvaluadorFormulas::New(
      Vars({{"hAskStringValues",
             Vars({{"Cliente", Value("Tarvino")}, {"Acentos", Value("\xC3\xA1\xC3\xA9")}, {"Numero", Value(42)}})}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_TRUE(SameValue(c.expected, engine->EvaluarFormula(Value(c.formula))));
  }
  EXPECT_EQ(engine->GetLastError(), "");  // the second argument is never evaluated
}

TEST(ProjectPath, DirectoryWithOneSeparatorOrTheFilePath) {
  const std::string sep(1, kPathSeparator);
  const std::string dir = "tools" + sep + "corvane" + sep + "tests" + sep + "cache" + sep;
  const std::string file = "plantilla_prueba.lbl";
  struct Case {
    const char* label;
    Value options;
    std::string formula;
    std::string expected;
  } cases[] = {
      {"directory",
       Vars({{"cProjectPath", Value(dir)}, {"cProjectFileName", Value(file)}, {"cProjectFilePath", Value(dir + file)}}),
       "ProjectPath()", dir},
      {"full path", Vars({{"cProjectPath", Value(dir)}, {"cProjectFilePath", Value(" " + dir + file + " ")}}),
       "ProjectPath(.T.)", dir + file},
      {"flag false", Vars({{"cProjectPath", Value(dir)}, {"cProjectFilePath", Value(dir + file)}}), "ProjectPath(.F.)",
       dir},
      {"flag as 1", Vars({{"cProjectFilePath", Value(dir + file)}}), "ProjectPath(1)", dir + file},
      {"flag as a word text", Vars({{"cProjectFilePath", Value(dir + file)}}), "ProjectPath(\"si\")", dir + file},
      {"flag not a word", Vars({{"cProjectFilePath", Value(dir + file)}}), "ProjectPath(\"quizas\")", dir},
      {"mixed trailing separators", Vars({{"cProjectPath", Value("base\\/\\//")}}), "ProjectPath()", "base" + sep},
      {"directory from the file path", Vars({{"cProjectFilePath", Value("C:\\informes\\x.lbl")}}), "ProjectPath()",
       "C:\\informes" + sep},
      {"file path without directory", Vars({{"cProjectFilePath", Value("x.lbl")}}), "ProjectPath()", ""},
      {"only the file name", Vars({{"cProjectFileName", Value(file)}}), "ProjectPath(.T.)", file},
      {"only the file name, directory", Vars({{"cProjectFileName", Value(file)}}), "ProjectPath()", ""},
      {"directory and file name", Vars({{"cProjectPath", Value("d/")}, {"cProjectFileName", Value(file)}}),
       "ProjectPath(.T.)", "d" + sep + file},
      {"no options", Value(), "ProjectPath(.T.)", ""},
      {"numbers tolerated", Vars({{"cProjectPath", Value(7)}}), "ProjectPath()", "7" + sep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto engine = TEvaluadorFormulas::New(c.options);
    EXPECT_TRUE(SameValue(Value(c.expected), engine->EvaluarFormula(Value(c.formula))));
  }
}

}  // namespace
}  // namespace corvane
