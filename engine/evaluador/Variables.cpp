// Placeholder until leaves and variables land.
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

Value TEvaluadorFormulas::ResolverArgumentoFuncion(std::string_view, const Value&) { return {}; }
Value TEvaluadorFormulas::ValorVariable(std::string_view, const Value&) { return {}; }
Value TEvaluadorFormulas::ResolveVariableValue(std::string_view, const Value& raw, const Value&) { return raw; }
Value TEvaluadorFormulas::VariableNoEncontrada(std::string_view n) {
  return ErrorValue(Value("[Variable no encontrada: " + std::string(n) + "]"));
}
bool TEvaluadorFormulas::EsConstante(std::string_view) const { return false; }
Value TEvaluadorFormulas::ValorConstante(std::string_view) const { return {}; }

}  // namespace corvane
