// Placeholder until compiled plans land: no formula has a plan.
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

Value TEvaluadorFormulas::CompileFormulaPlan(const Value&) { return {}; }
Value TEvaluadorFormulas::EvaluateFormulaPlan(const Value&, const Value&) { return {}; }
Value TEvaluadorFormulas::BuildExecutablePlan(const std::string&) { return {}; }
Value TEvaluadorFormulas::EvaluateFormulaPlanInternal(const Value&, const Value&) { return {}; }
bool TEvaluadorFormulas::FormulaPlanTruthy(const Value&) { return false; }

}  // namespace corvane
