// The reduction of an `if` plan to a simple accumulator, and why a plan is refused: one reading of the plan
// that CompileSimpleAccumulatorPlan answers and the tools explain.
//
//   corvane::AccumulatorReduction r = corvane::ReduceToAccumulator(engine->CompileFormulaPlan(Value(formula)));
//   r.accumulator;  // the three-element accumulator, or nil
//   r.refusal;      // "the value if true \"TOTAL\" has no \".\": only qualified names such as OMEMQUERY.iva reduce"
#pragma once

#include <string>

#include "value/Value.h"

namespace corvane {

struct AccumulatorReduction {
  Value accumulator;    // { conditions, true operand, false operand }; nil when the plan does not reduce
  std::string refusal;  // in plain English, the first condition or branch refused; empty when it reduces
};

[[nodiscard]] AccumulatorReduction ReduceToAccumulator(const Value& plan);

}  // namespace corvane
