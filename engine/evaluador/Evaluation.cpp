// Placeholder until the evaluator lands.
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

Value TEvaluadorFormulas::Evaluar(const Value& f, const Value& v) { ResetLastError(); return EvaluarFormula(f, v); }
std::string TEvaluadorFormulas::EvaluarTexto(const Value& f, const Value& v) { return ResolverTexto(f, v); }
std::string TEvaluadorFormulas::ResolverTexto(const Value& f, const Value& v) { return ValorATexto(EvaluarFormula(f, v)); }
Value TEvaluadorFormulas::EvaluarFormula(const Value& f, const Value&) {
  return ErrorValue(Value("[Expresion no valida: " + Trim(corvane::ValorAString(f)) + "]"));
}
Value TEvaluadorFormulas::EvaluarCondicion(const Value&, const Value&) { return Value::NewHash(); }
bool TEvaluadorFormulas::CumpleCondicion(const Value&, const Value&) { return false; }
Value TEvaluadorFormulas::ResolverIf(std::string_view, const std::vector<std::string>&, const Value&) { return {}; }
Value TEvaluadorFormulas::ResolverIIf(std::string_view, const std::vector<std::string>&, const Value&) { return {}; }
Value TEvaluadorFormulas::EvaluarOperacionAritmetica(const std::vector<ArithmeticPair>&, const Value&) { return {}; }
bool TEvaluadorFormulas::CompararValores(const Value&, std::string_view, const Value&) { return false; }
std::optional<bool> TEvaluadorFormulas::ValorBooleanoCondicion(std::string_view) { return std::nullopt; }

}  // namespace corvane
