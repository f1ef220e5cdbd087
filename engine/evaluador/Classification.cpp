// Classification: what a whole formula text is, and the texts of its parts.
//
// The tests run in a fixed order and the first that applies to the whole text wins, so that order is the
// operator precedence of the language, loosest first: ".OR.", ".AND.", a leading negation, comparison, "+",
// "-", "*" and "/", then a function call or a leaf. Parts are not classified here; the evaluator classifies
// each part when it reaches it. Classification depends on the text alone, so each distinct text is classified
// once per engine and the node is shared from the cache afterwards.
#include "evaluador/TEvaluadorFormulas.h"

#include <cstdint>
#include <iterator>
#include <tuple>

namespace corvane {
namespace {

using Tipo = ClassificationNode::Tipo;

Value TextArray(const std::vector<std::string_view>& texts) {
  Array elements;
  elements.reserve(texts.size());
  for (const std::string_view t : texts) elements.emplace_back(t);
  return Value::NewArray(std::move(elements));
}

Value PairArray(const std::vector<ArithmeticPart>& pairs) {
  Array elements;
  elements.reserve(pairs.size());
  for (const ArithmeticPart& p : pairs) {
    elements.push_back(Value::NewArray({Value(p.operand), p.op == '\0' ? Value() : Value(std::string(1, p.op))}));
  }
  return Value::NewArray(std::move(elements));
}

// Letters, digits, "_", "." and "$" only, with no blank around them and no logical operator among them.
bool IsPlainName(std::string_view text) {
  if (text.empty() || !TEvaluadorFormulas::IsIdentifier(text) || text.size() != TrimView(text).size()) return false;
  if (text.find('.') == std::string_view::npos) return true;
  const std::string upper = UpperAscii(text);
  return upper.find(".OR.") == std::string::npos && upper.find(".AND.") == std::string::npos &&
         !upper.starts_with(".NOT.");
}

bool StartsWithUpper(std::string_view text, std::string_view upperPrefix) {
  return text.size() >= upperPrefix.size() && UpperAscii(text.substr(0, upperPrefix.size())) == upperPrefix;
}

}  // namespace

std::string_view ClassificationNode::TipoName(Tipo tipo) {
  switch (tipo) {
    case Tipo::Literal: return "literal";
    case Tipo::Argumento: return "argumento";
    case Tipo::Not: return "not";
    case Tipo::Or: return "or";
    case Tipo::And: return "and";
    case Tipo::Comparacion: return "comparacion";
    case Tipo::Suma: return "suma";
    case Tipo::Aritmetica: return "aritmetica";
    case Tipo::Funcion: return "funcion";
  }
  return "argumento";
}

Value ClassificationNode::ToHash() const {
  Value node = Value::NewHash();
  Hash& h = *node.HashRef();
  h.Set("tipo", Value(TipoName(tipo)));
  switch (tipo) {
    case Tipo::Literal:
    case Tipo::Argumento:
      break;
    case Tipo::Not:
      h.Set("expresion", Value(expresion));
      break;
    case Tipo::Or:
    case Tipo::And:
    case Tipo::Suma:
      h.Set("partes", TextArray(partes));
      break;
    case Tipo::Comparacion:
      h.Set("left", Value(comparacion.left));
      h.Set("operator", Value(comparacion.op));
      h.Set("right", Value(comparacion.right));
      break;
    case Tipo::Aritmetica:
      h.Set("partes", PairArray(pares));
      break;
    case Tipo::Funcion:
      h.Set("funcion", Value(funcion));
      h.Set("argumentos", TextArray(argumentos));
      h.Set("clave", Value(clave));
      break;
  }
  return node;
}

// The text is expected trimmed and, at the top of an evaluation, stripped of outer parentheses; callers do that.
ClassificationNodePtr TEvaluadorFormulas::PlanFormula(std::string_view formulaText) {
  if (ClassificationNodePtr known = formulaCaches_.KnownClassification(formulaText)) return known;

  auto node = std::make_shared<ClassificationNode>();
  std::string_view text;
  std::tie(node->source, text) = HoldText(formulaText);
  auto classify = [&]() {
    if (EsLiteralTextoCompleto(text) || EsNumericoTexto(text)) {
      node->tipo = Tipo::Literal;
      return;
    }
    // A name is an operand: none of the tests below can apply to it. Only the logical operators are spelled
    // with the bytes of names (A.OR.B is split), so a name holding one takes the full route.
    if (IsPlainName(text)) {
      node->tipo = Tipo::Argumento;
      return;
    }

    // A leading negation covers the whole rest of the text, so it applies only when no ".OR." or ".AND."
    // stands at top level: in ".not. a .AND. b" the ".AND." wins and the negation is its first part.
    std::vector<std::string_view> orParts = SepararPorOperadorLogicoViews(text, ".OR.");
    std::vector<std::string_view> andParts;
    if (orParts.size() == 1) andParts = SepararPorOperadorLogicoViews(text, ".AND.");
    const bool noLogicalSplit = orParts.size() == 1 && andParts.size() == 1;
    if (noLogicalSplit) {
      // "NOT" needs its blank: NOT(x) is a call of a function named NOT. The blanks after "NOT " and "!" stay
      // in the expression; the evaluator trims it.
      if (StartsWithUpper(text, "NOT ")) {
        node->tipo = Tipo::Not;
        node->expresion = text.substr(4);
        return;
      }
      if (StartsWithUpper(text, ".NOT.")) {
        node->tipo = Tipo::Not;
        node->expresion = TrimView(text.substr(5));
        return;
      }
      if (!text.empty() && text[0] == '!') {
        node->tipo = Tipo::Not;
        node->expresion = text.substr(1);
        return;
      }
    }
    if (orParts.size() >= 2) {
      node->tipo = Tipo::Or;
      node->partes = std::move(orParts);
      return;
    }
    if (andParts.size() >= 2) {
      node->tipo = Tipo::And;
      node->partes = std::move(andParts);
      return;
    }
    if (std::optional<ComparisonParts> cmp = SepararComparacionViews(text)) {
      node->tipo = Tipo::Comparacion;
      node->comparacion = *cmp;
      return;
    }
    // "+" before "-" before "*" and "/": TOTAL - 1 + 2 is a sum whose first part is a subtraction.
    if (std::vector<std::string_view> sum = SepararTopLevelViews(text, "+"); sum.size() >= 2) {
      node->tipo = Tipo::Suma;
      node->partes = std::move(sum);
      return;
    }
    // An operator with no operand on one side (2 * 3 * -1 leaves "2 * 3 *" to the product split) makes no
    // arithmetic: dropping it would answer a plausible wrong number, so the text stays an invalid leaf, as a
    // lone 2 * does.
    bool operandMissing = false;
    if (std::vector<ArithmeticPart> minus = SepararPorOperadoresAritmeticosViews(text, "-", true, &operandMissing);
        minus.size() >= 2 && !operandMissing) {
      node->tipo = Tipo::Aritmetica;
      node->pares = std::move(minus);
      return;
    }
    if (std::vector<ArithmeticPart> product = SepararPorOperadoresAritmeticosViews(text, "*/", false, &operandMissing);
        product.size() >= 2 && !operandMissing) {
      node->tipo = Tipo::Aritmetica;
      node->pares = std::move(product);
      return;
    }
    if (EsLlamadaFuncion(text)) {
      const std::size_t p = text.find('(');
      node->tipo = Tipo::Funcion;
      node->funcion = NormalizarNombreFuncion(text.substr(0, p));
      // The arguments run from after the first "(" up to, not including, the final ")".
      const std::string_view trimmed = TrimView(text);
      const std::size_t close = static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size() - 1;
      node->argumentos = SepararArgumentosViews(text.substr(p + 1, close - p - 1));
      node->clave = UpperAscii(TrimView(node->funcion));
      return;
    }
    node->tipo = Tipo::Argumento;
  };
  classify();
  // The node is kept as long as its text: the part lists of a long chain give back what their growth left over.
  node->partes.shrink_to_fit();
  node->pares.shrink_to_fit();
  node->argumentos.shrink_to_fit();

  ClassificationNodePtr shared = std::move(node);
  // A short operand is classified again faster than its entry would cost to keep: the chains of a long formula
  // (thousands of operands of a sum, a condition or a call) would otherwise keep one entry per operand.
  const bool shortOperand = (shared->tipo == Tipo::Literal || shared->tipo == Tipo::Argumento) &&
                            text.size() < FormulaCaches::kLongText;
  if (!shortOperand) formulaCaches_.RememberClassification(text, shared);
  return shared;
}

}  // namespace corvane
