// Placeholder until simple accumulators land: no plan reduces.
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

Value TEvaluadorFormulas::CompileSimpleAccumulatorPlan(const Value&) { return {}; }
bool TEvaluadorFormulas::SimpleAccumulatorFalseIsZero(const Value&) const { return false; }
bool TEvaluadorFormulas::EvaluateSimpleAccumulatorCondition(const Value&, const Value&) { return false; }
Value TEvaluadorFormulas::EvaluateSimpleAccumulatorValue(const Value&, bool, const Value&) { return {}; }
Value TEvaluadorFormulas::BuildSimpleAccumulatorConditions(const Value&) { return {}; }
Value TEvaluadorFormulas::BuildSimpleAccumulatorOperand(const Value&) { return {}; }
Value TEvaluadorFormulas::EvaluateSimpleAccumulatorOperand(const Value&, const Value&) { return {}; }

}  // namespace corvane
