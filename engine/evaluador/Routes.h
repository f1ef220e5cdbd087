// The routes a formula can take besides the one EvaluarFormula chooses, for the tests and fuzz targets that
// prove every route answers the same, and for the tools that show the difference:
//
//   Value walked = corvane::EngineRoutes::EvaluateWithoutPlans(*engine, Value("IF(A > 1, 2, 3)"), vars);
//   EXPECT_EQ(walked, engine->EvaluarFormula(Value("IF(A > 1, 2, 3)"), vars));
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "evaluador/GroupTotals.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

class EngineRoutes {
 public:
  // The direct walk of the classification at every level, as if no formula had a plan: the reference that
  // compiled plans are compared against.
  static Value EvaluateWithoutPlans(TEvaluadorFormulas& engine, const Value& formula, const Value& variables = Value());
  // A plan's hash form alone, ignoring any compiled form it carries: loaded into nodes and run.
  static Value EvaluateLoadedPlan(TEvaluadorFormulas& engine, const Value& plan, const Value& variables = Value());
  // The running sum by its definition: every detail record up to the current one evaluated afresh.
  static Value SumByDefinition(TEvaluadorFormulas& engine, std::string_view expression, const Value& variables);
  // A total per group by its definition, for the call's argument texts (TEvaluadorFormulas::Group).
  static Value GroupByDefinition(TEvaluadorFormulas& engine, GroupFunction function,
                                 std::span<const std::string_view> arguments, const Value& variables);
  // How many detail records the totals per group have evaluated on trial (each once per run when they can).
  [[nodiscard]] static std::uint64_t GroupRecordEvaluations(const TEvaluadorFormulas& engine);
  // How many detail-record shares the running sums have evaluated (each record once per run when they can).
  [[nodiscard]] static std::uint64_t SumShareEvaluations(const TEvaluadorFormulas& engine);
};

}  // namespace corvane
