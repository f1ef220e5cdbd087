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

// From this length on a text is also looked up by its position (see PlanFormula).
constexpr std::size_t kTextoLargo = 256;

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

bool StartsWithUpper(std::string_view text, std::string_view upperPrefix) {
  return text.size() >= upperPrefix.size() && UpperAscii(text.substr(0, upperPrefix.size())) == upperPrefix;
}

}  // namespace

std::size_t FormulaTextHash::SampledHash(std::string_view text) noexcept {
  constexpr std::size_t kEdge = 256;     // the head and the tail, where formulas of one template differ most
  constexpr std::size_t kStretch = 32;   // each sample in between
  constexpr std::size_t kStretches = 8;
  std::size_t h = HashText(text.substr(0, kEdge)) ^ (text.size() * 0x9E3779B97F4A7C15ULL);
  const auto mix = [&h](std::string_view part) {
    h = (h ^ HashText(part)) * 0x100000001B3ULL;
    h ^= h >> 29;
  };
  mix(text.substr(text.size() - kEdge));
  for (std::size_t k = 1; k < kStretches; ++k) mix(text.substr(k * (text.size() - kStretch) / kStretches, kStretch));
  return h;
}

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

const std::shared_ptr<const std::string>* TEvaluadorFormulas::RetenidoEn(std::string_view text) const {
  // The held text starting at or before `text`; being distinct live strings, held texts never overlap, so it
  // is the only one that can contain it.
  const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
  if (auto after = textosRetenidos_.upper_bound(text.data()); after != textosRetenidos_.begin()) {
    const std::shared_ptr<const std::string>& held = std::prev(after)->second;
    if (address(text.data()) >= address(held->data()) &&
        address(text.data()) + text.size() <= address(held->data()) + held->size()) {
      return &held;
    }
  }
  return nullptr;
}

std::pair<std::shared_ptr<const std::string>, std::string_view> TEvaluadorFormulas::RetenerTexto(
    std::string_view text) {
  if (const std::shared_ptr<const std::string>* held = RetenidoEn(text)) return {*held, text};
  auto copy = std::make_shared<const std::string>(text);
  const std::string_view inside(*copy);
  textosRetenidos_.emplace(copy->data(), copy);
  return {std::move(copy), inside};
}

void TEvaluadorFormulas::OlvidarTextos() {
  hFormulaPlanCache.clear();
  hExecutablePlanCache.clear();
  nodosPorPosicion_.clear();
  textosRetenidos_.clear();
}

// The text is expected trimmed and, at the top of an evaluation, stripped of outer parentheses; callers do that.
ClassificationNodePtr TEvaluadorFormulas::PlanFormula(std::string_view formulaText) {
  // Long texts are also found by their position inside a held text, without hashing their bytes again. Only
  // views into held texts are entered by position, and a held text stays where it is until the caches are
  // cleared, so a position found there can only be those same bytes. Short texts hash faster than the
  // position map would pay off.
  const bool byPosition = formulaText.size() >= kTextoLargo;
  const std::pair<const char*, std::size_t> position(formulaText.data(), formulaText.size());
  if (byPosition) {
    if (auto known = nodosPorPosicion_.find(position); known != nodosPorPosicion_.end()) return known->second;
  }
  if (auto cached = hFormulaPlanCache.find(formulaText); cached != hFormulaPlanCache.end()) {
    if (byPosition && RetenidoEn(formulaText) != nullptr) nodosPorPosicion_.emplace(position, cached->second);
    return cached->second;
  }

  auto node = std::make_shared<ClassificationNode>();
  std::string_view text;
  std::tie(node->fuente, text) = RetenerTexto(formulaText);
  auto classify = [&]() {
    if (EsLiteralTextoCompleto(text) || EsNumericoTexto(text)) {
      node->tipo = Tipo::Literal;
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
    if (std::vector<ArithmeticPart> minus = SepararPorOperadoresAritmeticosViews(text, "-", true);
        minus.size() >= 2) {
      node->tipo = Tipo::Aritmetica;
      node->pares = std::move(minus);
      return;
    }
    if (std::vector<ArithmeticPart> product = SepararPorOperadoresAritmeticosViews(text, "*/", false);
        product.size() >= 2) {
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

  ClassificationNodePtr shared = std::move(node);
  hFormulaPlanCache.emplace(text, shared);
  if (byPosition) nodosPorPosicion_.emplace(std::pair(text.data(), text.size()), shared);
  return shared;
}

}  // namespace corvane
