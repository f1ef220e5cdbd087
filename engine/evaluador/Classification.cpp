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

using Classified = ClassificationNode::Kind;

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

std::string_view ClassificationNode::KindName(Kind kind) {
  switch (kind) {
    case Classified::Literal: return "literal";
    case Classified::Leaf: return "argumento";
    case Classified::Not: return "not";
    case Classified::Or: return "or";
    case Classified::And: return "and";
    case Classified::Comparison: return "comparacion";
    case Classified::Sum: return "suma";
    case Classified::Arithmetic: return "aritmetica";
    case Classified::Call: return "funcion";
  }
  return "argumento";
}

Value ClassificationNode::ToHash() const {
  Value node = Value::NewHash();
  Hash& h = *node.HashRef();
  h.Set("tipo", Value(KindName(kind)));
  switch (kind) {
    case Classified::Literal:
    case Classified::Leaf: break;
    case Classified::Not: h.Set("expresion", Value(negated)); break;
    case Classified::Or:
    case Classified::And:
    case Classified::Sum: h.Set("partes", TextArray(parts)); break;
    case Classified::Comparison:
      h.Set("left", Value(comparison.left));
      h.Set("operator", Value(comparison.op));
      h.Set("right", Value(comparison.right));
      break;
    case Classified::Arithmetic: h.Set("partes", PairArray(pairs)); break;
    case Classified::Call:
      h.Set("funcion", Value(name));
      h.Set("argumentos", TextArray(arguments));
      h.Set("clave", Value(key));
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
      node->kind = Classified::Literal;
      return;
    }
    // A name is an operand: none of the tests below can apply to it. Only the logical operators are spelled
    // with the bytes of names (A.OR.B is split), so a name holding one takes the full route.
    if (IsPlainName(text)) {
      node->kind = Classified::Leaf;
      return;
    }

    // A leading negation covers the whole rest of the text, so it applies only when no ".OR." or ".AND."
    // stands at top level: in ".not. a .AND. b" the ".AND." wins and the negation is its first part.
    std::vector<std::string_view> orParts = scanner::LogicalParts(text, ".OR.");
    std::vector<std::string_view> andParts;
    if (orParts.size() == 1) andParts = scanner::LogicalParts(text, ".AND.");
    const bool noLogicalSplit = orParts.size() == 1 && andParts.size() == 1;
    if (noLogicalSplit) {
      // "NOT" needs its blank: NOT(x) is a call of a function named NOT. The blanks after "NOT " and "!" stay
      // in the expression; the evaluator trims it.
      if (StartsWithUpper(text, "NOT ")) {
        node->kind = Classified::Not;
        node->negated = text.substr(4);
        return;
      }
      if (StartsWithUpper(text, ".NOT.")) {
        node->kind = Classified::Not;
        node->negated = TrimView(text.substr(5));
        return;
      }
      if (!text.empty() && text[0] == '!') {
        node->kind = Classified::Not;
        node->negated = text.substr(1);
        return;
      }
    }
    if (orParts.size() >= 2) {
      node->kind = Classified::Or;
      node->parts = std::move(orParts);
      return;
    }
    if (andParts.size() >= 2) {
      node->kind = Classified::And;
      node->parts = std::move(andParts);
      return;
    }
    if (std::optional<ComparisonParts> cmp = scanner::FirstComparison(text)) {
      node->kind = Classified::Comparison;
      node->comparison = *cmp;
      return;
    }
    // "+" before "-" before "*" and "/": TOTAL - 1 + 2 is a sum whose first part is a subtraction.
    if (std::vector<std::string_view> sum = scanner::TopLevelParts(text, "+"); sum.size() >= 2) {
      node->kind = Classified::Sum;
      node->parts = std::move(sum);
      return;
    }
    // An operator with no operand on one side (2 * 3 * -1 leaves "2 * 3 *" to the product split) makes no
    // arithmetic: dropping it would answer a plausible wrong number, so the text stays an invalid leaf, as a
    // lone 2 * does.
    bool operandMissing = false;
    if (std::vector<ArithmeticPart> minus = scanner::ArithmeticParts(text, "-", true, &operandMissing);
        minus.size() >= 2 && !operandMissing) {
      node->kind = Classified::Arithmetic;
      node->pairs = std::move(minus);
      return;
    }
    if (std::vector<ArithmeticPart> product = scanner::ArithmeticParts(text, "*/", false, &operandMissing);
        product.size() >= 2 && !operandMissing) {
      node->kind = Classified::Arithmetic;
      node->pairs = std::move(product);
      return;
    }
    if (EsLlamadaFuncion(text)) {
      const std::size_t p = text.find('(');
      node->kind = Classified::Call;
      node->name = NormalizarNombreFuncion(text.substr(0, p));
      // The arguments run from after the first "(" up to, not including, the final ")".
      const std::string_view trimmed = TrimView(text);
      const std::size_t close = static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size() - 1;
      node->arguments = scanner::ArgumentParts(text.substr(p + 1, close - p - 1));
      node->key = UpperAscii(TrimView(node->name));
      return;
    }
    node->kind = Classified::Leaf;
  };
  classify();
  // The node is kept as long as its text: the part lists of a long chain give back what their growth left over.
  node->parts.shrink_to_fit();
  node->pairs.shrink_to_fit();
  node->arguments.shrink_to_fit();

  ClassificationNodePtr shared = std::move(node);
  // A short operand is classified again faster than its entry would cost to keep: the chains of a long formula
  // (thousands of operands of a sum, a condition or a call) would otherwise keep one entry per operand.
  const bool shortOperand = (shared->kind == Classified::Literal || shared->kind == Classified::Leaf) &&
                            text.size() < FormulaCaches::kLongText;
  if (!shortOperand) formulaCaches_.RememberClassification(text, shared);
  return shared;
}

}  // namespace corvane
