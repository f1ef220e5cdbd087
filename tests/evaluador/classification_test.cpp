// Classification: the order of the tests is the precedence of the language. Each row names the node that the
// whole text must become, written as its hash (tipo first, fields in order) through a compact rendering.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {
namespace {

// A readable rendering of a node hash: tipo{field=value ...}, texts quoted with <>, arrays in [], nil as ~.
std::string Render(const Value& v) {
  switch (v.kind()) {
    case Kind::Nil: return "~";
    case Kind::Text: return "<" + v.Text() + ">";
    case Kind::Array: {
      std::string out = "[";
      for (std::size_t i = 0; i < v.ArrayRef()->size(); ++i) out += (i ? " " : "") + Render((*v.ArrayRef())[i]);
      return out + "]";
    }
    case Kind::Hash: {
      const Hash& h = *v.HashRef();
      std::string out = h.Find("tipo")->Text() + "{";
      bool firstField = true;
      for (const auto& [key, value] : h) {
        if (key == "tipo") continue;
        out += (firstField ? "" : " ") + key + "=" + Render(value);
        firstField = false;
      }
      return out + "}";
    }
    default: return "?";
  }
}

TEST(PlanFormula, PrecedenceTable) {
  struct Case {
    std::string text;
    std::string node;
  };
  const Case cases[] = {
      // Leaves and literals: never split.
      {"\"VIP\"", "literal{}"},
      {"-10", "literal{}"},
      {"1,5", "literal{}"},
      {"\"a + b .OR. c\"", "literal{}"},
      {"LL.Color.Black", "argumento{}"},
      {"@cliente_preguntado", "argumento{}"},
      {"OMEMQUERY.iva1", "argumento{}"},
      {"a = b", "argumento{}"},
      {"(a) (b)", "argumento{}"},
      // ".OR." binds loosest, then ".AND.".
      {"a .AND. b .OR. c", "or{partes=[<a .AND. b> <c>]}"},
      {"Len(CLIENTE)>0.AND.TOTAL>1000", "and{partes=[<Len(CLIENTE)>0> <TOTAL>1000>]}"},
      {"a .OR.", "or{partes=[<a> <>]}"},
      // A leading negation only when no logical operator stands at top level; its blanks are kept.
      {"not empty(CLIENTE)", "not{expresion=<empty(CLIENTE)>}"},
      {"NOT  x", "not{expresion=< x>}"},
      {".not.  x", "not{expresion=<x>}"},
      {"!a > b", "not{expresion=<a > b>}"},
      {".not. isNULL(OMEMQUERY.cantidad) .AND. OMEMQUERY.cantidad==0",
       "and{partes=[<.not. isNULL(OMEMQUERY.cantidad)> <OMEMQUERY.cantidad==0>]}"},
      {"NOT a .OR. b", "or{partes=[<NOT a> <b>]}"},
      {"NOT(x)", "funcion{funcion=<NOT> argumentos=[<x>] clave=<NOT>}"},
      // Names are operands unless a logical operator is spelled inside them.
      {"OMEMQUERY.cantidad", "argumento{}"},
      {"A.or.B", "or{partes=[<A> <B>]}"},
      {"A.AND.B.and.C", "and{partes=[<A> <B> <C>]}"},
      {".NOT.A", "not{expresion=<A>}"},
      {"A.NOTB", "argumento{}"},
      {".T.", "argumento{}"},
      // NOT comes before comparison; comparison before "+".
      {"TOTAL + 1 > 2", "comparacion{left=<TOTAL + 1> operator=<>> right=<2>}"},
      {"x < y < z", "comparacion{left=<x> operator=<<> right=<y < z>}"},
      // "+" before "-" before "*" and "/".
      {"10 + 20", "suma{partes=[<10> <20>]}"},
      {"\"Cliente: \" + CLIENTE", "suma{partes=[<\"Cliente: \"> <CLIENTE>]}"},
      {"TOTAL - 1 + 2", "suma{partes=[<TOTAL - 1> <2>]}"},
      {"TOTAL-234.56", "aritmetica{partes=[[<TOTAL> ~] [<234.56> <->]]}"},
      {"TOTAL * 2 - 1", "aritmetica{partes=[[<TOTAL * 2> ~] [<1> <->]]}"},
      {"2*3/2", "aritmetica{partes=[[<2> ~] [<3> <*>] [<2> </>]]}"},
      {"10 * -2", "aritmetica{partes=[[<10 *> ~] [<2> <->]]}"},
      {"a - -b", "aritmetica{partes=[[<a> ~] [<-b> <->]]}"},
      // A dangling operator leaves the text an invalid leaf.
      {"2 * 3 *", "argumento{}"},
      {"2 ** 3", "argumento{}"},
      {"-TOTAL", "argumento{}"},
      // Calls: the name is normalised, a blank before "(" is allowed, operators inside stay in the arguments.
      {"IF(TOTAL > 1000, \"VIP\", \"Normal\")",
       "funcion{funcion=<IF> argumentos=[<TOTAL > 1000> <\"VIP\"> <\"Normal\">] clave=<IF>}"},
      {"Mid$(\"Vesmora\",2,3)", "funcion{funcion=<SUBSTR> argumentos=[<\"Vesmora\"> <2> <3>] clave=<SUBSTR>}"},
      {"Barcode (OMEMQUERY.seriealb+Transform(OMEMQUERY.numalb,\"@E 999999\"),\"Datamatrix\")",
       "funcion{funcion=<BARCODE> argumentos=[<OMEMQUERY.seriealb+Transform(OMEMQUERY.numalb,\"@E 999999\")> "
       "<\"Datamatrix\">] clave=<BARCODE>}"},
      {"Page()", "funcion{funcion=<PAGE> argumentos=[] clave=<PAGE>}"},
      {"f(a,)", "funcion{funcion=<F> argumentos=[<a> <>] clave=<F>}"},
      {"f(a) g(b)", "funcion{funcion=<F> argumentos=[<a) g(b>] clave=<F>}"},
  };
  auto engine = TEvaluadorFormulas::New();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Render(engine->PlanFormula(c.text)->ToHash()), c.node);
  }
}

TEST(PlanFormula, CachedPerExactText) {
  auto engine = TEvaluadorFormulas::New();
  const ClassificationNodePtr first = engine->PlanFormula("10 + 20");
  EXPECT_EQ(engine->PlanFormula("10 + 20"), first);  // the very same node
  EXPECT_NE(engine->PlanFormula("10+20"), first);    // blanks matter
  EXPECT_EQ(engine->hFormulaPlanCache.size(), 2u);
  engine->End();
  EXPECT_TRUE(engine->hFormulaPlanCache.empty());
}

// Every level of a nested formula is classified on its own; the levels must share the one copy of the text,
// or a formula nested k deep holds k copies of itself.
TEST(PlanFormula, NestedLevelsShareOneCopyOfTheText) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  std::string formula = "0";
  for (int i = 0; i < 60; ++i) formula = "IF(NUM == 1, \"" + std::string(1000, 'a') + "\", " + formula + ")";
  Value vars = Value::NewHash();
  vars.HashRef()->Set("NUM", Value(2));
  EXPECT_TRUE(engine->EvaluarFormula(Value(formula), vars).IsNumber());
  // The plans walked level by level too: each level keeps its key and node, but all of them point into at
  // most two copies of the formula (the one the plan cache took and the one classification took).
  std::set<const std::string*> copies;
  for (const auto& [text, node] : engine->hFormulaPlanCache) copies.insert(node->source.get());
  EXPECT_GE(engine->hFormulaPlanCache.size(), 60u);
  EXPECT_LE(copies.size(), 2u);
}

// Long texts are hashed from samples, so two of them can share a hash; the caches must still tell them apart.
TEST(PlanFormula, LongTextsDifferingBetweenSamplesStayApart) {
  std::string sum = "1";
  while (sum.size() < 3000) sum += " + 1";
  std::string concatenation = sum;
  concatenation.replace(997, 4, "+\"a\"");  // "1 + 1 + 1" becomes "1+\"a\" + 1": one part is a text
  ASSERT_EQ(concatenation.size(), sum.size());
  ASSERT_EQ(FormulaTextHash()(sum), FormulaTextHash()(concatenation));  // they share a hash

  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value total = engine->EvaluarFormula(Value(sum));
  const Value text = engine->EvaluarFormula(Value(concatenation));
  EXPECT_EQ(total.Number(), 751);
  EXPECT_TRUE(text.IsText());
  EXPECT_NE(engine->PlanFormula(sum), engine->PlanFormula(concatenation));
}

TEST(PlanFormula, NodeOutlivesTheCache) {
  auto engine = TEvaluadorFormulas::New();
  const ClassificationNodePtr node = engine->PlanFormula(std::string("alpha + beta"));
  engine->Create();  // clears the caches
  ASSERT_EQ(node->parts.size(), 2u);
  EXPECT_EQ(node->parts[1], "beta");
}

TEST(ClassificationNode, ToHashKeepsFieldOrder) {
  auto engine = TEvaluadorFormulas::New();
  const Value h = engine->PlanFormula("a >= b")->ToHash();
  std::string keys;
  for (const auto& [key, value] : *h.HashRef()) keys += key + ",";
  EXPECT_EQ(keys, "tipo,left,operator,right,");
  const Value f = engine->PlanFormula("f(x)")->ToHash();
  keys.clear();
  for (const auto& [key, value] : *f.HashRef()) keys += key + ",";
  EXPECT_EQ(keys, "tipo,funcion,argumentos,clave,");
}

TEST(PlanFormula, HugeTextsClassifyInLinearPasses) {
  auto engine = TEvaluadorFormulas::New();
  std::string sum;
  for (int i = 0; i < 100000; ++i) sum += (i ? "+" : "") + std::string("x");
  EXPECT_EQ(engine->PlanFormula(sum)->parts.size(), 100000u);

  std::string args = "f(";
  for (int i = 0; i < 100000; ++i) args += (i ? "," : "") + std::string("1");
  args += ")";
  EXPECT_EQ(engine->PlanFormula(args)->arguments.size(), 100000u);

  const std::string nulBytes(1 << 20, '\0');
  EXPECT_EQ(engine->PlanFormula(nulBytes)->kind, ClassificationNode::Kind::Leaf);
  const std::string unclosed = std::string(1 << 20, '(');
  EXPECT_EQ(engine->PlanFormula(unclosed)->kind, ClassificationNode::Kind::Leaf);
}

}  // namespace
}  // namespace corvane
