// The host API: held formulas with or without a plan, per-evaluation errors, records refilled by position,
// host functions, the per-engine settings and typed barcodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "corvane/corvane.hpp"
#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {
namespace {

// Held formulas answer what the specified engine answers for the same text and record, plan or no plan,
// over records that change on every row.
TEST(Formula, AnswersWhatTheEngineAnswersWithOrWithoutAPlan) {
  Engine engine;
  engine.specified().SetFormulaCacheLimit(1);
  auto reference = TEvaluadorFormulas::New();
  reference->Create();
  Record row({"QTY", "PRICE", "NAME", "VAR.NET"});
  const std::string deep = std::string(70, '(') + "QTY" + std::string(70, ')');
  const char* texts[] = {
      "QTY * PRICE",                         // arithmetic: no plan
      "(QTY - 1) / 2",                       // no plan
      "IF(QTY > 3, \"many\", \"few\")",      // planned
      "NAME + \"/\" + Str(QTY, 3)",          // planned concatenation and call
      "Transform(QTY * PRICE, \"999.99\")",  // a call over arithmetic
      "UNKNOWN_FIELD",                       // an error value, never nil
      "",                                    // empty: ""
      "  ((QTY + 1))  ",                     // trimmed, outer parentheses dropped
      "VAR.NET * 2",                         // a formula variable of the record
      "Sum(QTY) + Sum(PRICE)",               // running sums of the whole run
      deep.c_str(),                          // nested too deep: the error for the whole formula
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Formula formula = engine.compile(text);
    for (int i = 0; i < 40; ++i) {
      row.set(0, Value(i)).set(1, Value::Number(0.25 * i, 2)).set(2, Value("n" + std::to_string(i % 7)));
      row.set(3, Value("QTY * PRICE"));
      // A tiny cache evicts every form as soon as another text comes: held formulas keep theirs.
      if (i % 10 == 0) (void)engine.evaluate("NAME + \"" + std::to_string(i) + "\"", row);
      const Result r = formula.evaluate(row);
      ASSERT_FALSE(r.value().IsNil());
      reference->ResetLastError();
      const Value expected = reference->EvaluarFormula(Value(text), row.variables());
      ASSERT_EQ(r.text(), ValorAString(expected)) << "row " << i;
      ASSERT_EQ(r.kind(), expected.kind());
      ASSERT_EQ(r.error(), reference->GetLastError());
    }
  }
  EXPECT_FALSE(engine.compile("QTY * PRICE").planned());
  EXPECT_TRUE(engine.compile("IF(QTY > 3, 1, 2)").planned());
}

TEST(Result, TheErrorBelongsToThisEvaluationAlone) {
  Engine engine;
  const Result failed = engine.evaluate("Left(\"abc\", \"x\") + MISSING");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().front(), '[');
  const Result next = engine.evaluate("1 + 2");
  EXPECT_TRUE(next.ok()) << next.error();
  EXPECT_EQ(next.text(), "3");
  EXPECT_EQ(next.kind(), Kind::Number);
  EXPECT_EQ(engine.evaluate("Left(\"Vesmora\", 3)").display(), "Ves");
  // Ready on construction: the library is attached, so a library call never reads "not implemented".
  EXPECT_TRUE(engine.evaluate("Upper(\"x\")").ok());
}

TEST(Record, IsRefilledByPositionWithinItsLayout) {
  Record row({"A", "B"});
  EXPECT_EQ(row.size(), 2u);
  EXPECT_EQ(row.index("B"), 1u);
  EXPECT_EQ(row.index("C"), Record::npos);
  row.set(row.index("B"), Value(5));
  EXPECT_EQ(row.get(1).Number(), 5);
  EXPECT_TRUE(row.get(0).IsNil());
  EXPECT_THROW(row.set(2, Value(1)), std::out_of_range);
  row.clear();
  EXPECT_TRUE(row.get(1).IsNil());
  // The engine finds fields by the engine's own rules (case and blanks forgiven).
  Engine engine;
  row.set(0, Value("x"));
  EXPECT_EQ(engine.evaluate("a + \"!\"", row).text(), "x!");
}

TEST(HostFunctions, DispatchLikeLibraryFunctions) {
  Engine engine;
  engine.define("Vat", 2, [](std::span<const Value> a) {
    EXPECT_EQ(a.size(), 2u);
    return Value::Number(NumberOf(a[0]) * (a[1].IsNil() ? 0.21 : NumberOf(a[1])), 2);
  });
  engine.define("Fails", 0, [](std::span<const Value>) -> Value { throw std::runtime_error("host bug"); });
  Record row({"BASE"});
  row.set(0, Value(100));
  const struct {
    const char* formula;
    const char* text;
    bool ok;
  } rows[] = {
      {"Vat(BASE)", "21", true},                                // a missing argument is nil
      {"vat(BASE, 0.1, \"extra\")", "10", true},                // any letter case; extra arguments ignored
      {"IF(Vat(BASE) > 20, \"high\", \"low\")", "high", true},  // inside a plan
      {"Vat(BASE) * 2", "42", true},                            // inside arithmetic, no plan
      {"Fails()", "[Funcion Fails no valida]", false},
      {"Nope(1)", "[Funcion no implementada: NOPE]", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.formula);
    const Result result = engine.compile(r.formula).evaluate(row);
    EXPECT_EQ(result.text(), r.text);
    EXPECT_EQ(result.ok(), r.ok);
  }
  // Listed with the library's functions, for tools that describe a formula.
  const Value* display = engine.specified().oFuncFormulas->hFunciones->Find("VAT");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(ValorAString(*display), "Vat");
  // Another engine does not see them.
  EXPECT_FALSE(Engine().evaluate("Vat(1)").ok());
}

TEST(HostFunctions, CannotReplaceTheEnginesOwnNames) {
  Engine engine;
  const auto noop = [](std::span<const Value>) { return Value(); };
  for (const char* name : {"Left", "LEFT", "Mid", "Date$", "AllTrim", "IF", "iif", "Cond", "Page", "Sum", "ProjectPath",
                           "", "1x", "a b", "Left$"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(engine.define(name, 1, noop), std::invalid_argument);
  }
  EXPECT_EQ(engine.evaluate("Left(\"abc\", 1)").text(), "a");
  TFuncFormulas library;
  EXPECT_THROW(library.DefineHostFunction("Upper", 1, noop), std::invalid_argument);
  EXPECT_EQ(library.hFunciones->size(), 42u);
}

TEST(RuntimeErrors, FollowTheEnginesOwnPolicy) {
  const char* fault = "NULL() > NULL()";
  Engine answering;
  const Result r = answering.evaluate(fault);
  EXPECT_EQ(r.text(), "[Argument error: >]");
  EXPECT_EQ(r.error(), "[Argument error: >]");
  EXPECT_TRUE(answering.evaluate("1 < 2").ok());  // the engine goes on

  Engine throwing;
  throwing.on_runtime_error({RuntimeErrorPolicy::Action::Throw, {}});
  EXPECT_THROW((void)throwing.compile(fault).evaluate(), RuntimeError);

  int calls = 0;
  Engine handled;
  handled.on_runtime_error({RuntimeErrorPolicy::Action::Handler, [&calls](const RuntimeError& e) {
                              ++calls;
                              EXPECT_EQ(e.SubCode(), 1075);
                            }});
  EXPECT_FALSE(handled.evaluate(fault).ok());
  EXPECT_EQ(calls, 1);
}

TEST(EngineSettings, ClockAndFilesArePerEngine) {
  Engine june;
  june.set_clock([] { return LocalTime{{2026, 6, 29}, 14 * 3'600'000}; });
  Engine other;
  EXPECT_EQ(june.evaluate("Date()").text(), "29/06/26");
  EXPECT_EQ(june.evaluate("Hour()").text(), "14");
  EXPECT_NE(other.evaluate("Date()").text(), "29/06/26");

  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "corvane-api-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "project");
  std::ofstream(root / "project" / "a.txt") << "inside";
  std::ofstream(root / "secret.txt") << "secret";
  Engine confined;
  confined.set_files_root((root / "project").string());
  EXPECT_EQ(confined.evaluate("LoadFile(\"a.txt\")").text(), "inside");
  EXPECT_EQ(confined.evaluate("LoadFile(\"../secret.txt\", \"no\")").text(), "no");
  confined.set_files(FilePolicy::NoFiles());
  EXPECT_EQ(confined.evaluate("LoadFile(\"a.txt\", \"no\")").text(), "no");
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

TEST(EngineSettings, OptionsAndStateFromCppValues) {
  Engine engine;
  engine.set_state("nPaginaActual", Value(3));
  EXPECT_EQ(engine.evaluate("Page()").text(), "3");
  EXPECT_EQ(engine.state("nPaginaActual").Number(), 3);
  engine.set_option("cProjectPath", Value("/srv/acme/cache/"));
  EXPECT_EQ(engine.evaluate("ProjectPath()").text(), engine.specified().EvaluarFormula("ProjectPath()").Text());
}

TEST(Symbol, TypedFromTheBuildersDescription) {
  Engine engine;
  const Symbol ean = engine.barcode("123456789012", "EAN-13");
  ASSERT_TRUE(ean.ok()) << ean.error;
  EXPECT_EQ(ean.type, "EAN13");
  EXPECT_EQ(ean.text, "1234567890128");
  EXPECT_TRUE(ean.linear());
  EXPECT_EQ(ean.width(), 95u);
  EXPECT_EQ(ean.quietLeft, 11);
  EXPECT_EQ(ean.quietRight, 7);
  EXPECT_TRUE(ean.modules[0][0]);  // the start guard 101
  EXPECT_FALSE(ean.modules[0][1]);
  EXPECT_TRUE(ean.description.IsHash());

  const Symbol qr = engine.barcode("corvane", "QR");
  ASSERT_TRUE(qr.ok());
  EXPECT_EQ(qr.width(), qr.height());
  EXPECT_GE(qr.width(), 21u);
  EXPECT_GT(qr.quietTop, 0);
  EXPECT_TRUE(qr.modules[0][0] && qr.modules[0][6]);  // the finder pattern's corner

  const Symbol refused = engine.barcode("12AB", "EAN13");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.height(), 0u);
}

TEST(Version, MacrosAndFunctionAgree) {
  EXPECT_EQ(version(), CORVANE_VERSION_STRING);
  EXPECT_EQ(std::to_string(CORVANE_VERSION_MAJOR) + "." + std::to_string(CORVANE_VERSION_MINOR) + "." +
                std::to_string(CORVANE_VERSION_PATCH),
            CORVANE_VERSION_STRING);
}

}  // namespace
}  // namespace corvane
