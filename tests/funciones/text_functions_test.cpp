// Text functions: characters for Len, Left, Right and SubStr; bytes for At, RAt, StrPos, StrTran and
// Contains; ASCII-only case changes; Chr, Empty, IsNull and NULL.
#include <gtest/gtest.h>

#include <string>

#include "LibraryTestSupport.h"
#include "value/Limits.h"

namespace corvane {
namespace {

using testing_support::Args;
using testing_support::Int;
using testing_support::Num;
using testing_support::RunCalls;
using testing_support::SameValue;

// "año" (n with tilde is two bytes), "€" (three bytes), "😀" (four bytes).
constexpr const char* kAnyo = "a\xC3\xB1o";
constexpr const char* kEuro = "\xE2\x82\xAC";
constexpr const char* kSmile = "\xF0\x9F\x98\x80";

TEST(TextFunctions, TrimmingAndCase) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"ALLTRIM", Args({"  Sample Client  "}), Value("Sample Client")},
                        {"LTRIM", Args({"  Sample Client  "}), Value("Sample Client  ")},
                        {"RTRIM", Args({"Vesmora  "}), Value("Vesmora")},
                        {"ALLTRIM", Args({"\t\r\n x \t"}), Value("x \t")},  // trailing tab stays
                        {"ALLTRIM", Args({" \t\r\n "}), Value("")},         // all of the trim set
                        {"RTRIM", Args({"x\n  "}), Value("x\n")},
                        {"LTRIM", Args({"\n\tx "}), Value("x ")},
                        {"ALLTRIM", Args({Num(12.5, 2)}), Value("12.50")},
                        {"UPPER", Args({"Vesmora"}), Value("VESMORA")},
                        {"LOWER", Args({"VESMORA"}), Value("vesmora")},
                        {"UPPER", Args({kAnyo}), Value("A\xC3\xB1O")},       // only a and o change
                        {"LOWER", Args({"\xC3\x91O"}), Value("\xC3\x91o")},  // capital N with tilde stays
                        {"UPPER", Args({true}), Value("1")},
                    });
}

TEST(TextFunctions, LengthAndExtractionCountCharacters) {
  TFuncFormulas library;
  const std::string mixed = std::string("x") + kEuro + kSmile + kAnyo;  // 6 characters, 12 bytes
  RunCalls(library, {
                        {"LEN", Args({"Vesmora"}), Int(7)},
                        {"LEN", Args({kAnyo}), Int(3)},
                        {"LEN", Args({mixed}), Int(6)},
                        {"LEN", Args({std::string("a\0b", 3)}), Int(3)},
                        {"LEFT", Args({"Vesmora", 3}), Value("Ves")},
                        {"RIGHT", Args({"Vesmora", 3}), Value("ora")},
                        {"LEFT", Args({"Vesmora", 10}), Value("Vesmora")},
                        {"RIGHT", Args({"Vesmora", 10}), Value("Vesmora")},
                        {"LEFT", Args({"Vesmora", -1}), Value("")},
                        {"RIGHT", Args({"Vesmora", 0}), Value("")},
                        {"LEFT", Args({"Vesmora", "2.9"}), Value("Ve")},
                        {"LEFT", Args({"Vesmora", "1e309"}), Value("[Funcion Left no valida]")},
                        {"LEFT", Args({"Vesmora", "x"}), Value("[Funcion Left no valida]")},
                        {"RIGHT", Args({"Vesmora", "x"}), Value("[Funcion Right no valida]")},
                        {"LEFT", Args({kAnyo, 2}), Value("a\xC3\xB1")},
                        {"RIGHT", Args({kAnyo, 2}), Value("\xC3\xB1o")},
                        {"LEFT", Args({mixed, 3}), Value(std::string("x") + kEuro + kSmile)},
                        {"RIGHT", Args({mixed, 4}), Value(std::string(kSmile) + kAnyo)},
                        {"LEFT", Args({"abc", "1000000000000000000000000000000"}), Value("abc")},
                        {"SUBSTR", Args({"Vesmora", 2, 3}), Value("esm")},
                        {"SUBSTR", Args({"Vesmora", 0}), Value("Vesmora")},
                        {"SUBSTR", Args({"Vesmora", 1}), Value("Vesmora")},
                        {"SUBSTR", Args({"Vesmora", -3}), Value("ora")},
                        {"SUBSTR", Args({"Vesmora", -30}), Value("Vesmora")},
                        {"SUBSTR", Args({"Vesmora", 8}), Value("")},
                        {"SUBSTR", Args({"Vesmora", 2, 0}), Value("")},
                        {"SUBSTR", Args({"Vesmora", 2, -1}), Value("")},
                        {"SUBSTR", Args({"Vesmora", 6, 10}), Value("ra")},
                        {"SUBSTR", Args({"Vesmora", "x"}), Value("[Funcion SubStr no valida]")},
                        {"SUBSTR", Args({"Vesmora", 2, "x"}), Value("[Funcion SubStr no valida]")},
                        {"SUBSTR", Args({"Vesmora", 9, "x"}), Value("")},  // offset past the end first
                        {"SUBSTR", Args({"Vesmora"}), Value("[Funcion SubStr no valida]")},
                        {"SUBSTR", Args({kAnyo, 2, 1}), Value("\xC3\xB1")},
                        {"SUBSTR", Args({mixed, -3}), Value(kAnyo)},
                        {"SUBSTR", Args({mixed, 2, 2}), Value(std::string(kEuro) + kSmile)},
                    });
}

// A byte that starts no well-formed sequence is one character, so cuts never split a valid character and
// never lose a stray byte.
TEST(TextFunctions, MalformedUtf8CountsStrayBytesAsCharacters) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"LEN", Args({"\xC3"}), Int(1)},              // truncated sequence
                        {"LEN", Args({"\xC3\x28"}), Int(2)},          // bad continuation byte
                        {"LEN", Args({"\x80\x80"}), Int(2)},          // stray continuation bytes
                        {"LEN", Args({"\xC0\xAF"}), Int(2)},          // overlong form of "/"
                        {"LEN", Args({"\xED\xA0\x80"}), Int(3)},      // a surrogate
                        {"LEN", Args({"\xF4\x90\x80\x80"}), Int(4)},  // above U+10FFFF
                        {"LEN", Args({"\xE2\x82"}), Int(2)},          // euro sign cut short
                        {"LEFT", Args({"\xE2\x82x", 2}), Value("\xE2\x82")},
                        {"RIGHT", Args({std::string("\xFF") + kEuro, 1}), Value(kEuro)},
                        {"SUBSTR", Args({"\x80\xC3\xB1", 2}), Value("\xC3\xB1")},
                    });
}

TEST(TextFunctions, SearchCountsBytes) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"AT", Args({"smo", "Vesmora"}), Int(3)},
                        {"AT", Args({"o", kAnyo}), Int(4)},  // "ñ" takes bytes 2 and 3
                        {"AT", Args({"", "abc"}), Int(0)},
                        {"AT", Args({"z", "abc"}), Int(0)},
                        {"AT", Args({1, 2012}), Int(3)},
                        {"RAT", Args({"Ves", "Vesmora Vesmora"}), Int(9)},
                        {"RAT", Args({"", "abc"}), Int(0)},
                        {"RAT", Args({"o", std::string(kAnyo) + kAnyo}), Int(8)},
                        {"STRPOS", Args({"Normalconsumer", "r", 1}), Int(2)},
                        {"STRPOS", Args({"Normalconsumer", "r", 2}), Int(13)},
                        {"STRPOS", Args({"Normalconsumer", "z", 1}), Int(-1)},
                        {"STRPOS", Args({"aaaa", "aa", 2}), Int(2)},  // occurrences never overlap
                        {"STRPOS", Args({"aaaa", "aa", 3}), Int(-1)},
                        {"STRPOS", Args({"a b", " ", 1}), Int(-1)},  // a blank search fails
                        {"STRPOS", Args({"abc", "b", 0}), Int(-1)},
                        {"STRPOS", Args({"abc", "b", "x"}), Int(-1)},
                        {"STRPOS", Args({"abc", "b", "1e300"}), Int(-1)},  // bounded by the text
                        {"STRPOS", Args({kAnyo, "o", 1}), Int(3)},
                        {"CONTAINS", Args({"Vesmora Software", "Software"}), Value(true)},
                        {"CONTAINS", Args({"Vesmora Software", "Corvane"}), Value(false)},
                        {"CONTAINS", Args({"abc", " "}), Value(true)},
                        {"CONTAINS", Args({"abc", Value()}), Value(false)},
                        {"CONTAINS", Args({Value(), ""}), Value(false)},
                        {"CONTAINS", Args({kAnyo, "\xC3\xB1"}), Value(true)},
                        {"CONTAINS", Args({12345, 234}), Value(true)},
                    });
}

TEST(TextFunctions, StrTranReplacesBytes) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"STRTRAN", Args({"aaaa", "a", "b", 1, 2}), Value("bbaa")},
                        {"STRTRAN", Args({"a-b-c", "-"}), Value("abc")},
                        {"STRTRAN", Args({"a-b-c", "-", "+", 3}), Value("a-b+c")},
                        {"STRTRAN", Args({"aaaa", "a", "b", 1, 0}), Value("aaaa")},
                        {"STRTRAN", Args({"aaaa", "a", "b", 1, -4}), Value("aaaa")},
                        {"STRTRAN", Args({"abc", "", "x"}), Value("abc")},
                        {"STRTRAN", Args({"abc", "b", "x", 0}), Value("axc")},         // start below 1 is 1
                        {"STRTRAN", Args({"abc", "b", "x", 99}), Value("abc")},        // start past the end
                        {"STRTRAN", Args({"aaa", "aa", "b"}), Value("ba")},            // no overlaps
                        {"STRTRAN", Args({"abab", "ab", "abab"}), Value("abababab")},  // output is not rescanned
                        {"STRTRAN", Args({std::string(kAnyo) + "!", "\xC3\xB1", "n"}), Value("ano!")},
                        {"STRTRAN", Args({1000, 0, 9}), Value("1999")},
                    });
}

TEST(TextFunctions, StrTranRefusesResultsBeyondTheTextLimit) {
  TFuncFormulas library;
  const std::string many(1024, 'a');
  const std::string long_replacement(20 * 1024, 'b');  // 1024 x 20 KiB = 20 MiB
  EXPECT_TRUE(
      SameValue(Value("[Funcion StrTran no valida]"), library.StrTran(many, "a", long_replacement, 1, Value())));
  // The same replacement limited to a few occurrences fits.
  const Value few = library.StrTran(many, "a", long_replacement, 1, 3);
  ASSERT_TRUE(few.IsText());
  EXPECT_EQ(few.Text().size(), 3 * long_replacement.size() + 1021);
  // Exactly at the limit is allowed.
  const Value atLimit = library.StrTran("a", "a", std::string(kMaxTextBytes, 'c'), 1, Value());
  ASSERT_TRUE(atLimit.IsText());
  EXPECT_EQ(atLimit.Text().size(), kMaxTextBytes);
}

TEST(TextFunctions, ChrEmptyIsNullAndNull) {
  TFuncFormulas library;
  const Value june29{DateValue{JulianDayFromCivil(2026, 6, 29)}};
  RunCalls(library, {
                        {"CHR", Args({65}), Value("A")},
                        {"CHR", Args({321}), Value("A")},
                        {"CHR", Args({256}), Value(std::string(1, '\0'))},
                        {"CHR", Args({255}), Value("\xFF")},
                        {"CHR", Args({"66.9"}), Value("B")},
                        {"CHR", Args({"1e3"}), Value("[Funcion Chr no valida]")},
                        {"CHR", Args({-1}), Value("[Funcion Chr no valida]")},
                        {"CHR", Args({"-0.5"}), Value("[Funcion Chr no valida]")},
                        {"CHR", Args({"x"}), Value("[Funcion Chr no valida]")},
                        {"CHR", Args({"99999999999999999999999"}), Value(std::string(1, '\0'))},
                        {"EMPTY", Args({"   "}), Value(true)},
                        {"EMPTY", Args({" \t\r\n"}), Value(true)},
                        {"EMPTY", Args({"Vesmora"}), Value(false)},
                        {"EMPTY", Args({0}), Value(true)},
                        {"EMPTY", Args({Num(0.001, 2)}), Value(false)},  // the value, not its text
                        {"EMPTY", Args({false}), Value(true)},
                        {"EMPTY", Args({true}), Value(false)},
                        {"EMPTY", Args({Value()}), Value(true)},
                        {"EMPTY", Args({Value::NewArray()}), Value(true)},
                        {"EMPTY", Args({Value::NewHash()}), Value(true)},
                        {"EMPTY", Args({june29}), Value(false)},
                        {"EMPTY", Args({Value(DateValue{})}), Value(false)},  // even the empty date
                        {"ISNULL", Args({Value()}), Value(true)},
                        {"ISNULL", Args({""}), Value(false)},
                        {"ISNULL", Args({0}), Value(false)},
                        {"NULL", Args({}), Value()},
                    });
}

}  // namespace
}  // namespace corvane
