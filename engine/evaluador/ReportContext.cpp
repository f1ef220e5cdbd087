// Placeholder until the report-context functions land: no name is engine-internal.
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

bool TEvaluadorFormulas::EsFuncionInternaMotor(std::string_view) { return false; }
Value TEvaluadorFormulas::ResolverFuncionInternaMotor(std::string_view n, const std::vector<std::string>&, const Value&) {
  return ErrorValue(Value("[Funcion no implementada: " + std::string(n) + "]"));
}
Value TEvaluadorFormulas::EvaluarExpresionRegistroRelativo(std::string_view, const Value&, const Value&) { return {}; }
bool TEvaluadorFormulas::GroupChanged(std::string_view, const Value&, long long) { return false; }

}  // namespace corvane
