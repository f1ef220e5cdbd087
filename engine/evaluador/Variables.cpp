// Leaves of a formula: quoted and numeric literals, condition words, constants, variables, formula variables
// and "@" references.
//
// A formula variable is a variable whose name, as the formula writes it, begins with "VAR." or "SUM." and whose
// value is a formula text. It is evaluated on first use with the same variables and its value cached under the
// name exactly as written, until report code clears the cache for the next record. A recursion guard stops a
// variable that refers back to itself: the repeated mention answers at once instead of recursing.
#include "evaluador/Variables.h"
#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

namespace {

// Keeps a formula-variable name in the recursion guard for exactly the span of its evaluation, also when a
// runtime error unwinds through it.
class ResolvingScope {
 public:
  ResolvingScope(Hash& guard, std::string_view name) : guard_(guard), name_(name) { guard_.Set(name_, Value(true)); }
  ~ResolvingScope() { guard_.Erase(name_); }
  ResolvingScope(const ResolvingScope&) = delete;
  ResolvingScope& operator=(const ResolvingScope&) = delete;

 private:
  Hash& guard_;
  std::string name_;
};

}  // namespace

namespace {

// The engine's constants and a formula's variables, as a leaf reading asks for them.
class EngineLeafLookup final : public rules::LeafLookup {
 public:
  EngineLeafLookup(const TEvaluadorFormulas& engine, const Value& variables) : engine_(engine), variables_(variables) {}
  bool IsConstant(std::string_view name) const override { return engine_.EsConstante(name); }
  bool HasVariable(std::string_view name) const override { return HashHasKey(variables_, name); }

 private:
  const TEvaluadorFormulas& engine_;
  const Value& variables_;
};

}  // namespace

Value TEvaluadorFormulas::ResolverArgumentoFuncion(std::string_view leaf, const Value& variablesArg) {
  const Value& variables = VariablesOrEmpty(variablesArg);
  const std::string text = QuitarParentesisExternos(TrimView(leaf));
  const rules::LeafReading reading = rules::ReadLeaf(text, EngineLeafLookup(*this, variables));
  switch (reading.kind) {
    case rules::LeafKind::Empty: return Value("");
    case rules::LeafKind::Literal: return *scanner::ReadLiteral(text);
    case rules::LeafKind::ConditionWord: return Value(*rules::ConditionWord(text));
    case rules::LeafKind::Constant: return ValorConstante(text);
    case rules::LeafKind::Variable: return ValorVariable(text, variables);
    case rules::LeafKind::AtReference: return ValorVariable(std::string(reading.atPrefix) + text.substr(1), variables);
    case rules::LeafKind::Call: return EvaluarFormula(Value(text), variables);
    case rules::LeafKind::Name: return VariableNoEncontrada(text);
    case rules::LeafKind::Invalid: break;
  }
  return ErrorValue(Value(rules::InvalidExpressionText(text)));
}

// Nil for a name the record lacks: the walk asks only for variables the record holds.
Value TEvaluadorFormulas::ValorVariable(std::string_view name, const Value& variables) {
  const Hash* record = variables.IfHash();
  const Value* found = record != nullptr ? FindVariable(*record, name) : nullptr;
  if (found == nullptr) return Value();
  Value out;
  return VariableValue(*this, name, rules::IsFormulaVariableName(name), *found, variables, out);
}

// The cache is keyed by the name as written, so VAR.isNulo and VAR.ISNULO are resolved and cached separately,
// and a variable is evaluated at most once between two clearings even if its formula text changes meanwhile.
Value TEvaluadorFormulas::ResolveVariableValue(std::string_view name, const Value& raw, const Value& variables) {
  if (!raw.IsText() || !rules::IsFormulaVariableName(name)) return raw;
  // What a formula variable answers depends on the cache and the recursion guard, not only on the variables.
  ++contextReads_;
  if (const Value* cached = hResolvedVariableCache->Find(name)) return *cached;

  const std::string formula = Trim(raw.Text());
  if (formula.empty()) return Value("");

  // A repeated mention inside its own resolution answers at once; neither answer is cached here or recorded as
  // the last error. The outermost mention caches whatever its formula makes of it.
  if (HashLookup(*hVariablesResolviendo, name) != nullptr) {
    const Value detect = HashGet(hOpciones, "detectarCircularidad", Value(false));
    if (detect.IsLogical() && detect.Logical()) {
      return Value(rules::CircularReferenceText(name));
    }
    return raw;
  }

  Value value;
  {
    ResolvingScope scope(*hVariablesResolviendo, name);
    value = EvaluarFormula(Value(formula), variables);
  }
  hResolvedVariableCache->Set(name, value);
  return value;
}

Value TEvaluadorFormulas::VariableNoEncontrada(std::string_view name) {
  return ErrorValue(Value(rules::NotFoundText(name)));
}

bool TEvaluadorFormulas::EsConstante(std::string_view name) const {
  return hConstantes != nullptr && HashLookup(*hConstantes, UpperAscii(TrimView(name))) != nullptr;
}

Value TEvaluadorFormulas::ValorConstante(std::string_view name) const {
  if (hConstantes == nullptr) return Value();
  const Value* v = HashLookup(*hConstantes, UpperAscii(TrimView(name)));
  return v != nullptr ? *v : Value();
}

}  // namespace corvane
