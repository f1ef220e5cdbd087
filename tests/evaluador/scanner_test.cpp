// Scanner operations: top-level splitting, comparison and arithmetic splits, outer parentheses, literals,
// identifiers, call shapes, function-name normalisation and literal unescaping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {
namespace {

using S = TEvaluadorFormulas;
using Parts = std::vector<std::string>;

TEST(SepararTopLevel, SplitsOnlyOutsideLiteralsAndParentheses) {
  struct Case {
    std::string text;
    std::string separators;
    Parts expected;
  };
  const Case cases[] = {
      {R"("a+b" + NAME)", "+", {R"("a+b")", "NAME"}},
      {"+a", "+", {"", "a"}},
      {"a++b", "+", {"a", "", "b"}},
      {"f(a+b)+c", "+", {"f(a+b)", "c"}},
      {"a) + b", "+", {"a)", "b"}},                    // a stray ")" leaves the depth at 0
      {"(a + b", "+", {"(a + b"}},                     // an unclosed "(" protects the rest
      {R"("x + y)", "+", {R"("x + y)"}},               // an unclosed quote protects the rest
      {R"('it''s+' + b)", "+", {R"('it''s+')", "b"}},  // a doubled quote keeps the bytes around it protected
      {R"("it's" + b)", "+", {R"("it's")", "b"}},      // the other quote character is just a byte inside
      {"[a+b]", "+", {"[a", "b]"}},                    // brackets are ordinary bytes
      {"  a  +\tb  ", "+", {"a", "b"}},
      {"", "+", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(S::SepararTopLevel(c.text, c.separators), c.expected);
  }
}

TEST(SepararArgumentos, CommaAndSemicolonAreEquivalent) {
  struct Case {
    std::string text;
    Parts expected;
  };
  const Case cases[] = {
      {"", {}},          {"   ", {}},     {R"("a,b"; NAME)", {R"("a,b")", "NAME"}}, {"f(1,2), 3", {"f(1,2)", "3"}},
      {"a,", {"a", ""}}, {",", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(S::SepararArgumentos(c.text), c.expected);
  }
}

TEST(SepararPorOperadorLogico, MatchesAnyCaseAtTopLevel) {
  struct Case {
    std::string text;
    std::string op;
    Parts expected;
  };
  const Case cases[] = {
      {"a .or. b", ".OR.", {"a", "b"}},
      {"A.OR.B", ".OR.", {"A", "B"}},  // found inside a longer name too
      {"(a .OR. b) .AND. (c .OR. d)", ".OR.", {"(a .OR. b) .AND. (c .OR. d)"}},
      {"a .OR.", ".OR.", {"a", ""}},
      {R"("x .OR. y" .OR. z)", ".OR.", {R"("x .OR. y")", "z"}},
      {"a .And. b .AND. c", ".AND.", {"a", "b", "c"}},
      {"a OR b", ".OR.", {"a OR b"}},  // the dots are part of the operator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(S::SepararPorOperadorLogico(c.text, c.op), c.expected);
  }
}

TEST(SepararComparacion, FirstTopLevelOperatorWins) {
  struct Case {
    std::string text;
    std::optional<Comparison> expected;
  };
  const Case cases[] = {
      {"Len(CLIENTE)>0", Comparison{"Len(CLIENTE)", ">", "0"}},
      {"a = b", std::nullopt},
      {"a <> b", Comparison{"a", "<>", "b"}},
      {R"("a>b" == NAME)", Comparison{R"("a>b")", "==", "NAME"}},
      {"x < y < z", Comparison{"x", "<", "y < z"}},
      {"a >= b", Comparison{"a", ">=", "b"}},
      {"a <= b", Comparison{"a", "<=", "b"}},
      {"a != b", Comparison{"a", "!=", "b"}},
      {"f(a > b)", std::nullopt},
      {"a =< b", Comparison{"a =", "<", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(S::SepararComparacion(c.text), c.expected);
  }
}

TEST(SepararPorOperadoresAritmeticos, UnaryMinusAndEmptySegments) {
  using P = std::vector<ArithmeticPair>;
  struct Case {
    std::string text;
    std::string operators;
    bool unary;
    P expected;
  };
  const Case cases[] = {
      {"TOTAL-234.56", "-", true, {{"TOTAL", '\0'}, {"234.56", '-'}}},
      {"-10", "-", true, {}},
      {"  -10", "-", true, {}},
      {"a - -b", "-", true, {{"a", '\0'}, {"-b", '-'}}},
      {"10 * -2", "-", true, {{"10 *", '\0'}, {"2", '-'}}},
      {"TOTAL-", "-", true, {{"TOTAL", '\0'}}},
      {"-10", "-", false, {{"10", '-'}}},  // without the unary rule the leading "-" splits off an empty segment
      {"2*3/2", "*/", false, {{"2", '\0'}, {"3", '*'}, {"2", '/'}}},
      {"a**b", "*/", false, {{"a", '\0'}, {"b", '*'}}},
      {R"("a-b" - c)", "-", true, {{R"("a-b")", '\0'}, {"c", '-'}}},
      {"f(a-b)-c", "-", true, {{"f(a-b)", '\0'}, {"c", '-'}}},
      {"abc", "-", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(S::SepararPorOperadoresAritmeticos(c.text, c.operators, c.unary), c.expected);
  }
  EXPECT_EQ(S::SepararPorResta("a - -b"), S::SepararPorOperadoresAritmeticos("a - -b", "-", true));
}

TEST(QuitarParentesisExternos, StripsOnlyParenthesesThatWrapEverything) {
  const std::string detail =
      "(A == \"S\" .AND. B == \"S\") .OR. (C == \"S\" .AND. D == \"S\") .OR. (E == \"S\" .AND. F == \"S\") .OR. "
      "(G == \"S\" .AND. H == \"S\")";
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"((a + b))", "a + b"}, {"(a) + (b)", "(a) + (b)"},   {"(a))", "(a))"},       {"( (a) )", "a"}, {"()", ""},
      {"(\"(\")", "\"(\""},   {"(\")\" + x)", "\")\" + x"}, {"(\"x)\"", "(\"x)\""}, {detail, detail}, {"a", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(S::QuitarParentesisExternos(c.text), c.expected);
  }
}

TEST(QuitarParentesisExternos, ThousandsOfLevelsInOnePass) {
  const std::size_t levels = 200000;
  const std::string text = std::string(levels, '(') + "x" + std::string(levels, ')');
  EXPECT_EQ(S::QuitarParentesisExternos(text), "x");
  const std::string unbalanced = std::string(levels, '(') + "x" + std::string(levels - 1, ')') + ")(";
  EXPECT_EQ(S::QuitarParentesisExternos(unbalanced), unbalanced);
}

// The key text skips both scans for plain texts; over every text of up to six bytes drawn from the bytes the
// scans look at, it is what trimming and then removing the outer parentheses give.
TEST(FormulaKeyText, EqualsTrimmingThenStripping) {
  const std::string alphabet = " \t\n()a\"";
  std::string text;
  long checked = 0;
  const auto check = [&](const auto& self, std::size_t length) -> void {
    if (text.size() == length) {
      ++checked;
      ASSERT_EQ(scanner::FormulaKeyText(text), scanner::StripOuterParentheses(TrimView(text))) << '[' << text << ']';
      return;
    }
    for (const char c : alphabet) {
      text.push_back(c);
      self(self, length);
      text.pop_back();
    }
  };
  for (std::size_t length = 0; length <= 6; ++length) check(check, length);
  EXPECT_EQ(checked, 137257);  // 7^0 + ... + 7^6
}

TEST(ParentesisExternosEnvuelvenTodo, DepthMayGoNegative) {
  EXPECT_TRUE(S::ParentesisExternosEnvuelvenTodo("(a (b) c)"));
  EXPECT_FALSE(S::ParentesisExternosEnvuelvenTodo("(a)(b)"));
  EXPECT_FALSE(S::ParentesisExternosEnvuelvenTodo("(a"));
  EXPECT_FALSE(S::ParentesisExternosEnvuelvenTodo("a)"));
  EXPECT_TRUE(S::ParentesisExternosEnvuelvenTodo("(\")\")"));
}

TEST(EsLiteralTextoCompleto, WholeTextIsOneLiteral) {
  struct Case {
    std::string text;
    bool expected;
  };
  const Case cases[] = {
      {"\"VIP\"", true},  {"'VIP'", true},          {"\"\"", true},    {"\"a\"\"b\"", true},
      {"\"\"\"\"", true}, {"\"a\" + \"b\"", false}, {"\"abc", false},  {"\"", false},
      {"x\"a\"", false},  {"\"a\\\"\"", false},     {"\"a\\\"", true}, {"'a\"'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(S::EsLiteralTextoCompleto(c.text), c.expected);
  }
}

TEST(IsIdentifier, LettersDigitsUnderscorePointDollar) {
  EXPECT_TRUE(S::IsIdentifier("9__Inventariable__S_N_T__"));
  EXPECT_TRUE(S::IsIdentifier("OMEM_ADEF.10__Fabricado__S_N_T__"));
  EXPECT_TRUE(S::IsIdentifier("LoadFile$"));
  EXPECT_TRUE(S::IsIdentifier("  name "));
  EXPECT_FALSE(S::IsIdentifier(""));
  EXPECT_FALSE(S::IsIdentifier("   "));
  EXPECT_FALSE(S::IsIdentifier("@name"));
  EXPECT_FALSE(S::IsIdentifier("a b"));
  EXPECT_FALSE(S::IsIdentifier(std::string("a\0b", 3)));
}

TEST(EsLlamadaFuncion, ShapeOfACall) {
  EXPECT_TRUE(S::EsLlamadaFuncion("Page()"));
  EXPECT_TRUE(S::EsLlamadaFuncion("Barcode (x, \"EAN13\")"));
  EXPECT_TRUE(S::EsLlamadaFuncion("f(a) + g(b)"));  // matching of the parentheses is not examined
  EXPECT_FALSE(S::EsLlamadaFuncion("(a)"));
  EXPECT_FALSE(S::EsLlamadaFuncion("f(a"));
  EXPECT_FALSE(S::EsLlamadaFuncion("@f(a)"));
  EXPECT_FALSE(S::EsLlamadaFuncion("name"));
}

TEST(NormalizarNombreFuncion, AliasesAndDollar) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {" date$ ", "DTOC"},   {"Date", "DATE"},          {"Mid", "SUBSTR"},      {"Mid$", "SUBSTR"},
      {"Chr$", "CHR"},       {"LoadFile$", "LOADFILE"}, {"substr", "SUBSTR"},   {"ATrim", "ALLTRIM"},
      {"fstr", "TRANSFORM"}, {"Str$$", "STR$"},         {"DateYMD", "DATEYMD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(S::NormalizarNombreFuncion(c.name), c.expected);
  }
}

TEST(ORVEXUNESCAPEFORMULALITERAL, DoubledQuotesBeforeBackslashes) {
  struct Case {
    std::string body;
    char quote;
    std::string expected;
  };
  const Case cases[] = {
      {R"(<p style=""color:red"">L1\nL2 \\ ruta</p>)", '"', "<p style=\"color:red\">L1\nL2 \\ ruta</p>"},
      {R"(a""b)", '"', "a\"b"},
      {R"(a''b)", '\'', "a'b"},
      {R"(a""b)", '\'', "a\"\"b"},
      {R"(end\)", '"', "end\\"},
      {R"(\q\t\r)", '"', "q\t\r"},
      {R"(\"x)", '"', "\"x"},
      {std::string("a\0b", 3), '"', std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(ORVEXUNESCAPEFORMULALITERAL(c.body, c.quote), c.expected);
  }
}

}  // namespace
}  // namespace corvane
