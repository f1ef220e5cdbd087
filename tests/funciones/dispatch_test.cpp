// The library's life cycle, its catalogue and Ejecutar: name normalisation, unknown names and the argument
// defaults of every row (a present nil is not a missing position).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryTestSupport.h"

namespace corvane {
namespace {

using testing_support::Args;
using testing_support::Int;
using testing_support::Num;
using testing_support::RunCalls;
using testing_support::SameValue;

TEST(LibraryLifeCycle, CatalogueAndStates) {
  auto library = TFuncFormulas::New();
  EXPECT_FALSE(library->lCreated);
  ASSERT_EQ(library->hFunciones->size(), 42u);
  const std::pair<const char*, const char*> samples[] = {
      {"ABS", "Abs"}, {"CV_MEMOREAD", "cv_MemoRead"}, {"DTOC", "DToC"}, {"NULL", "NULL"},
      {"RAT", "RAt"}, {"STRPOS", "StrPos"},           {"YEAR", "Year"}, {"TRANSFORM", "Transform"}};
  for (const auto& [key, display] : samples) {
    SCOPED_TRACE(key);
    const Value* found = library->hFunciones->Find(key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Text(), display);
  }
  // Every catalogued key has a row in the dispatch table: none gets the dispatcher's unknown-name text.
  for (const auto& [key, display] : *library->hFunciones) {
    SCOPED_TRACE(key);
    const Value result = library->Ejecutar(Value(key), Args({}));
    if (const std::string* text = result.IfText()) {
      EXPECT_NE(*text, "[Funcion no implementada: " + key + "]");
    }
  }

  EXPECT_TRUE(library->Create().lCreated);
  (void)library->Transform(5, "999");
  EXPECT_EQ(library->hTransformPlanCache.size(), 1u);
  EXPECT_TRUE(library->End().IsNil());
  EXPECT_FALSE(library->lCreated);
  EXPECT_TRUE(library->hFunciones->empty());
  EXPECT_TRUE(library->hTransformPlanCache.empty());
  // Functions keep working after End.
  EXPECT_TRUE(SameValue(Int(3), library->Ejecutar(Value("LEN"), Args({"abc"}))));
  library->Init();
  EXPECT_EQ(library->hFunciones->size(), 42u);
}

TEST(Ejecutar, NamesAndUnknownNames) {
  TFuncFormulas library;
  RunCalls(library, {
                        {" abs ", Args({-10}), Int(10)},  // trimmed and upper-cased
                        {"abs", Args({-10}), Int(10)},
                        {"\tLen", Args({"abc"}), Int(3)},
                        {"Foo", Args({1}), Value("[Funcion no implementada: Foo]")},
                        {" foo ", Args({1}), Value("[Funcion no implementada:  foo ]")},     // as received
                        {"MID", Args({"abc", 2}), Value("[Funcion no implementada: MID]")},  // aliases are the engine's
                        {"MAXARRAY", Args({1}), Value("[Funcion no implementada: MAXARRAY]")},
                        {"", Args({}), Value("[Funcion no implementada: ]")},
                        {"LEN\xC3\xB1", Args({}), Value("[Funcion no implementada: LEN\xC3\xB1]")},
                    });
  // A name that is no text is taken by its text form.
  EXPECT_TRUE(SameValue(Value("[Funcion no implementada: 5]"), library.Ejecutar(Value(5), Args({}))));
}

// Ejecutar remembers the functions of recent name texts by their address: a text rewritten in place and a name
// that a host function defined later answers are looked up afresh.
TEST(Ejecutar, RecentNamesAnswerAsAFreshLookup) {
  TFuncFormulas library;
  std::string name = "UPPER";
  const std::vector<Value> args = {Value("aBc")};
  const auto call = [&] { return ValorAString(library.Ejecutar(std::string_view(name), args)); };
  EXPECT_EQ(call(), "ABC");
  EXPECT_EQ(call(), "ABC");
  name.replace(0, 5, "LOWER");  // same bytes' place, other name
  EXPECT_EQ(call(), "abc");
  name.replace(0, 5, "lower");  // found loosely: answered, never remembered under other bytes
  EXPECT_EQ(call(), "abc");
  EXPECT_EQ(call(), "abc");
  name.replace(0, 5, "TWICE");
  EXPECT_EQ(call(), "[Funcion no implementada: TWICE]");
  library.DefineHostFunction(
      "Twice", 1, [](std::span<const Value> given) { return Value(ValorAString(given[0]) + ValorAString(given[0])); });
  EXPECT_EQ(call(), "aBcaBc");
  name.replace(0, 5, "UPPER");
  EXPECT_EQ(call(), "ABC");  // remembered from the merged table
  name.replace(0, 5, "TWICE");
  EXPECT_EQ(call(), "aBcaBc");
  library.DefineHostFunction("Twice", 1, [](std::span<const Value>) { return Value("redefined"); });
  EXPECT_EQ(call(), "redefined");
  // A name without an address finds no empty place.
  EXPECT_EQ(ValorAString(library.Ejecutar(std::string_view(), args)), "[Funcion no implementada: ]");
}

TEST(Ejecutar, ArgumentDefaultsDistinguishMissingFromNil) {
  TFuncFormulas library;
  const Value nil;
  RunCalls(library, {
                        // No argument array at all: every function sees its defaults.
                        {"LEN", nil, Int(0)},
                        {"LEN", Value("abc"), Int(0)},
                        {"STR", nil, Value("          ")},
                        {"ISNULL", nil, Value(true)},
                        {"NULL", Args({1, 2}), nil},  // extra arguments ignored
                        {"ABS", Args({-3, "x", "y"}), Int(3)},
                        // LEFT: a1 defaults to "" but a present nil stays nil (its text form is "" too);
                        // a2 has no default, so a missing count is rejected.
                        {"LEFT", Args({nil, 2}), Value("")},
                        {"LEFT", Args({"abc"}), Value("[Funcion Left no valida]")},
                        {"LEFT", Args({"abc", nil}), Value("[Funcion Left no valida]")},
                        // STRPOS: the occurrence is 1 when missing or nil.
                        {"STRPOS", Args({"abcb", "b"}), Int(1)},
                        {"STRPOS", Args({"abcb", "b", nil}), Int(1)},
                        {"STRPOS", Args({"abcb", "b", 2}), Int(3)},
                        // ROUND: 0 decimals when missing or nil.
                        {"ROUND", Args({Num(2.5, 1)}), Int(3)},
                        {"ROUND", Args({Num(2.5, 1), nil}), Int(3)},
                        {"ROUND", Args({}), Value("[Funcion Round no valida]")},
                        // STRTRAN: replace "" and start 1 when missing or nil; count stays nil (all).
                        {"STRTRAN", Args({"a-b-c", "-"}), Value("abc")},
                        {"STRTRAN", Args({"a-b-c", "-", nil, nil, nil}), Value("abc")},
                        {"STRTRAN", Args({"a-b-c", "-", "+", 3}), Value("a-b+c")},
                        {"STRTRAN", Args({"a-b-c", "-", "+", nil, 1}), Value("a+b-c")},
                        // Functions whose first argument defaults to nil see the nil.
                        {"ISNULL", Args({}), Value(true)},
                        {"ISNULL", Args({""}), Value(false)},
                        {"EMPTY", Args({}), Value(true)},
                        {"TRANSFORM", Args({5}), Value("[Funcion Transform no valida]")},
                        {"STR", Args({10, nil, nil}), Value("        10")},
                        {"RGB", Args({1, 2}), Value("[Funcion RGB no valida]")},
                        {"RGB", Args({1, 2, nil}), Value("[Funcion RGB no valida]")},
                        {"CHR", Args({}), Value("[Funcion Chr no valida]")},
                        {"CONTAINS", Args({}), Value(false)},
                        {"MAX", Args({}), nil},
                        {"MAX", nil, nil},
                        {"MAX", Args({20, 10}), Int(20)},
                        {"VAL", Args({}), Int(0)},
                        {"ALLTRIM", Args({}), Value("")},
                    });
}

TEST(Ejecutar, SpanOverloadAnswersAsTheArrayOverload) {
  TFuncFormulas library;
  const std::vector<Value> args{"Vesmora", 2, 3};
  EXPECT_TRUE(SameValue(Value("esm"), library.Ejecutar(std::string_view("SUBSTR"), args)));
  EXPECT_TRUE(SameValue(Value("esm"), library.Ejecutar(std::string_view(" substr"), args)));
  EXPECT_TRUE(SameValue(Value("[Funcion no implementada: Nope]"), library.Ejecutar(std::string_view("Nope"), args)));
  EXPECT_TRUE(SameValue(Int(0), library.Ejecutar(std::string_view("LEN"), {})));
}

TEST(Ejecutar, ArgumentCoercionsAsTheLibraryMeetsThem) {
  TFuncFormulas library;
  const Value june29{DateValue{JulianDayFromCivil(2026, 6, 29)}};
  RunCalls(library, {
                        {"LEFT", Args({"12345", "2"}), Value("12")},
                        {"LEFT", Args({12345, 2}), Value("12")},
                        {"UPPER", Args({true}), Value("1")},
                        {"LEN", Args({false}), Int(0)},
                        {"LEN", Args({Num(12.5, 2)}), Int(5)},  // text form 12.50
                        {"LEN", Args({Num(12.3456, 4)}), Int(7)},
                        {"LEN", Args({Value::NewArray()}), Int(0)},
                        {"LEFT", Args({june29, 2}), Value("06")},  // a date value's text form is MM/DD/YY
                        {"INT", Args({"1.234,56"}), Int(1)},       // numeric, yet the reading stops at ","
                        {"ABS", Args({" -3.5 "}), Num(3.5, 2)},    // decimals: every character after "."
                        {"ABS", Args({"+,5"}), Int(0)},
                        {"ABS", Args({"1e5"}), Value("[Funcion Abs no valida]")},
                        {"ABS", Args({"12-"}), Value("[Funcion Abs no valida]")},
                        {"ABS", Args({"1 2"}), Value("[Funcion Abs no valida]")},
                    });
}

}  // namespace
}  // namespace corvane
