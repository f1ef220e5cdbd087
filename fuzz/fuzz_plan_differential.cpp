// Differential target: for a formula that has a plan, evaluating the plan and walking the classification
// (with no plan at any level) on two fresh engines give the same value and leave the same last error.
//
// Two differences are intended and filtered out before comparing:
//   - the conditions of NOT, .AND., .OR. and IF / IIF / COND: the walk judges a condition text with
//     EvaluarCondicion, which counts any text value holding "[" as false (and makes an IF condition invalid),
//     while a plan judges the condition's value, where such a text counts as true;
//   - empty operands (a trailing operator, an empty IF argument): a plan holds the empty text's reading as a
//     condition word (false), the walk takes the empty text.
// The filter is deliberately broad: a formula is skipped when any condition anywhere in it has a value
// holding "[" (by either route), when any operand is empty, and when a condition sits in the argument of a
// report-context function (which may evaluate it against another record's variables).
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "FormulaVariables.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "platform/RuntimeError.h"

namespace {

using namespace corvane;
using Tipo = ClassificationNode::Tipo;

// Deep enough for any formula worth comparing, and far from the engine's own nesting limit, where the walk
// (one level per part) and the plan (one level per node) would cut at different places.
constexpr int kMaxFilterDepth = 60;

struct Outcome {
  bool raised = false;
  Value value;
  std::string lastError;
};

std::shared_ptr<TEvaluadorFormulas> FreshEngine() {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  return engine;
}

class DifferenceFilter {
 public:
  explicit DifferenceFilter(const Value& variables) : variables_(variables), scratch_(FreshEngine()) {}

  // True when the text, at any depth, meets a difference the plans document (or is too deep to judge).
  bool Excluded(std::string_view raw, int depth, bool underContextFunction) {
    const std::string text = TEvaluadorFormulas::QuitarParentesisExternos(TrimView(raw));
    if (text.empty() || depth > kMaxFilterDepth) return true;
    const ClassificationNodePtr node = scratch_->PlanFormula(text);
    switch (node->tipo) {
      case Tipo::Literal:
        return false;
      case Tipo::Argumento:
        // An operand spelled like a call that the classifier did not split is evaluated again as a formula.
        return TEvaluadorFormulas::EsLlamadaFuncion(text);
      case Tipo::Not:
        return Condition(node->expresion, depth, underContextFunction);
      case Tipo::And:
      case Tipo::Or:
        for (const std::string_view part : node->partes) {
          if (Condition(part, depth, underContextFunction)) return true;
        }
        return false;
      case Tipo::Comparacion:
        return Excluded(node->comparacion.left, depth + 1, underContextFunction) ||
               Excluded(node->comparacion.right, depth + 1, underContextFunction);
      case Tipo::Suma:
        for (const std::string_view part : node->partes) {
          if (Excluded(part, depth + 1, underContextFunction)) return true;
        }
        return false;
      case Tipo::Aritmetica:
        for (const ArithmeticPart& pair : node->pares) {
          if (Excluded(pair.operand, depth + 1, underContextFunction)) return true;
        }
        return false;
      case Tipo::Funcion:
        return Call(*node, depth, underContextFunction);
    }
    return true;
  }

 private:
  bool Call(const ClassificationNode& node, int depth, bool underContextFunction) {
    if (node.clave == "IF" || node.clave == "IIF" || node.clave == "COND") {
      if (node.argumentos.size() == 3) {
        return Condition(node.argumentos[0], depth, underContextFunction) ||
               Excluded(node.argumentos[1], depth + 1, underContextFunction) ||
               Excluded(node.argumentos[2], depth + 1, underContextFunction);
      }
    }
    const bool context = underContextFunction || TEvaluadorFormulas::EsFuncionInternaMotor(node.funcion);
    for (const std::string_view arg : node.argumentos) {
      // An empty library argument is the empty text on both routes.
      if (arg.empty() && !context) continue;
      if (Excluded(arg, depth + 1, context)) return true;
    }
    return false;
  }

  bool Condition(std::string_view text, int depth, bool underContextFunction) {
    if (underContextFunction || Excluded(text, depth + 1, underContextFunction)) return true;
    return HoldsBracket(text, true) || HoldsBracket(text, false);
  }

  bool HoldsBracket(std::string_view text, bool plans) {
    try {
      scratch_->ClearResolvedVariableCache();
      const Value v = plans ? scratch_->EvaluarFormula(Value(text), variables_)
                            : scratch_->EvaluarFormulaSinPlanes(Value(text), variables_);
      return ValorAString(v).find('[') != std::string::npos;
    } catch (const RuntimeError&) {
      return true;
    }
  }

  const Value& variables_;
  std::shared_ptr<TEvaluadorFormulas> scratch_;
};

bool SameValue(const Value& a, const Value& b, int depth = 0) {
  if (a.kind() != b.kind() || depth > 64) return false;
  switch (a.kind()) {
    case Kind::Nil:
      return true;
    case Kind::Logical:
      return a.Logical() == b.Logical();
    case Kind::Number:
      return a.Decimals() == b.Decimals() &&
             (a.Number() == b.Number() || (std::isnan(a.Number()) && std::isnan(b.Number())));
    case Kind::Text:
      return a.Text() == b.Text();
    case Kind::Array: {
      const Array& x = *a.ArrayRef();
      const Array& y = *b.ArrayRef();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!SameValue(x[i], y[i], depth + 1)) return false;
      }
      return true;
    }
    case Kind::Hash: {
      const Hash& x = *a.HashRef();
      const Hash& y = *b.HashRef();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        if (i->first != j->first || !SameValue(i->second, j->second, depth + 1)) return false;
      }
      return true;
    }
    case Kind::Object:
      return a.ObjectRef()->ClassName() == b.ObjectRef()->ClassName();
    default:
      return ValorAString(a) == ValorAString(b);
  }
}

Outcome Run(const std::string& formula, const Value& variables, bool plans) {
  Outcome outcome;
  auto engine = FreshEngine();
  try {
    outcome.value = plans ? engine->EvaluateFormulaPlan(engine->CompileFormulaPlan(Value(formula)), variables)
                          : engine->EvaluarFormulaSinPlanes(Value(formula), variables);
  } catch (const RuntimeError&) {
    outcome.raised = true;
  }
  outcome.lastError = engine->GetLastError();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Value vars = fuzz::FormulaVariables();
  const std::string formula(reinterpret_cast<const char*>(data), size);
  if (!FreshEngine()->CompileFormulaPlan(Value(formula)).IsHash()) return 0;
  if (DifferenceFilter(vars).Excluded(formula, 0, false)) return 0;

  const Outcome plan = Run(formula, vars, true);
  const Outcome walk = Run(formula, vars, false);
  if (plan.raised != walk.raised || plan.lastError != walk.lastError) __builtin_trap();
  if (!plan.raised && (!SameValue(plan.value, walk.value) || ValorAString(plan.value) != ValorAString(walk.value))) {
    __builtin_trap();
  }
  return 0;
}
