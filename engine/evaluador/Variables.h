// Reading a variable, the one way every route reads one (the walk's leaves, compiled forms and plans, simple
// accumulators): FindVariable finds it in the record by name, and VariableValue gives what the value found
// stands for, evaluating a formula variable's text through the engine's per-record cache. What a route answers
// for a variable the record lacks is the route's own (see each caller).
//
//   const Value* found = corvane::FindVariable(*vars.IfHash(), "LIN.QTY");
//   Value scratch;
//   if (found != nullptr) use(corvane::VariableValue(engine, "LIN.QTY", false, *found, vars, scratch));
#pragma once

#include <string_view>

#include "evaluador/TEvaluadorFormulas.h"
#include "value/Value.h"

namespace corvane {

// The exact name first, then the first key equal to it once both are trimmed and upper-cased; nullptr when the
// record has neither. A compiled form remembers where it found a name and asks again only when the record's
// keys change (CompiledEvaluator's Locate, the same two steps by position).
[[nodiscard]] inline const Value* FindVariable(const Hash& variables, std::string_view name) {
  return HashLookup(variables, name);
}

// What a variable found in a record stands for: a formula variable's text (`formulaVariable` is
// rules::IsFormulaVariableName of the name as written) evaluated once per record, any other value itself,
// without a copy. `out` holds an evaluated value.
[[nodiscard]] inline const Value& VariableValue(TEvaluadorFormulas& engine, std::string_view name, bool formulaVariable,
                                                const Value& found, const Value& variables, Value& out) {
  if (!formulaVariable || !found.IsText()) return found;
  return out = engine.ResolveVariableValue(name, found, variables);
}

}  // namespace corvane
