// The compiled form of a formula: one tree of nodes that one evaluator runs (CompiledEvaluator.cpp).
//
// Two builders make it from classification nodes:
//   - the plan builder (PlanBuilder.cpp) for formulas that have a plan: the tree mirrors the plan hash handed
//     to report code, and conditions are judged by plan truthiness;
//   - the form builder (FormBuilder.cpp) for formulas without a plan, and for the direct walk: every part is
//     evaluated as EvaluarFormula would evaluate it on its own (its plan when it has one, else its own walk
//     node), conditions are judged as condition texts, and "-", "*" and "/" are arithmetic nodes.
// Every node evaluated counts one nesting level, as every EvaluarFormula of a part did, except the nodes marked
// with no level (an empty part, a condition settled by its words), which never reached that far.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "value/Value.h"

namespace corvane {

enum class NodeKind : std::uint8_t {
  // Plan nodes (their hash form has the same `tipo`).
  Value,           // the value fixed at build time
  Variable,        // a variable by its name as written
  Comparison,      // children: left, right
  Not,             // children: the negated condition
  And,             // children: the conditions, left to right
  Or,              // children: the conditions, left to right
  Sum,             // children: the operands of "+"
  If,              // children: condition, true branch, false branch
  EngineFunction,  // the argument texts, unevaluated
  Function,        // children: one per argument
  // Nodes of formulas without a plan.
  Arithmetic,      // children: the operands; `ops`: the operator before each ('\0' for the first)
  Leaf,            // an operand read when evaluated (an "@" reference, an operand that is no identifier)
  Subplan,         // a part that has a plan of its own: that plan, one level further down
  Failure,         // an error value fixed by the text (an IF with other than three arguments)
  Reentry,         // a part nested too deep to compile: evaluated through EvaluarFormula, which cuts it off
};

struct CompiledPlan;

struct CompiledNode {
  NodeKind kind = NodeKind::Value;
  // The nesting levels evaluating the node counts: 2 for a part's one-node plan copied in place of the part,
  // 0 for what never reached a level of its own.
  std::uint8_t levels = 1;
  bool textConditions = false;  // Not, And, Or, If: conditions judged as condition texts, not by plan truthiness
  bool settled = false;         // a condition decided by its words: `value` holds the logical, nothing evaluates
  Value value;                  // Value; settled conditions
  std::string name;             // Variable: the name as written; functions: the normalised name
  std::string normalisedName;   // Variable: trimmed and upper-cased, for the case-insensitive match
  bool formulaVariable = false; // Variable: written with VAR. or SUM., so a text is a formula
  std::string op;               // Comparison: the operator as written
  rules::CompareOp compareOp = rules::CompareOp::Invalid;
  std::vector<CompiledNode> children;
  std::string ops;              // Arithmetic: the operator before each child
  // The formula text this node's views point into (a held text, or the classification node that holds it).
  std::shared_ptr<const void> textHolder;
  std::string_view text;                  // Sum, If (walk), Leaf, Reentry: the node's own text; Failure: the error
  std::vector<std::string_view> arguments;  // EngineFunction: argument texts; Arithmetic: each operand's text
  std::shared_ptr<const CompiledPlan> subplan;  // Subplan
  mutable std::vector<Value> slots;  // Sum, Function: the children's values, sized once
  mutable bool slotsBusy = false;    // the node is being evaluated further up the stack
  // Variable: where the name was last found, valid while that hash keeps the same keys (see Hash::keysIdentity).
  mutable std::uint64_t foundInKeys = 0;
  mutable std::size_t foundAt = 0;
  mutable bool foundLoosely = false;  // found by the case-insensitive match, not under its own name
};

// A compiled formula: the root node and the text it came from. Attached to the root hash of every plan the
// engine builds; held by the plan cache for a formula without plan.
struct CompiledPlan final : HashAttachment {
  CompiledNode root;
  std::shared_ptr<const std::string> source;  // holds `text`
  std::string_view text;
};

// The plan hash of a plan node, and of a whole plan (its root hash carries the plan as its attachment).
[[nodiscard]] Value PlanHashOf(const CompiledNode& node);
[[nodiscard]] Value PlanHashOf(const std::shared_ptr<const CompiledPlan>& plan);

// A plan hash without compiled form (built by report code, or a plan taken apart) loaded into compiled nodes;
// nullptr when it is too large to load (see PlanBuilder.cpp).
[[nodiscard]] std::shared_ptr<const CompiledPlan> LoadPlanHash(const Value& plan);

// The heap a compiled node holds below its own object.
[[nodiscard]] std::size_t CompiledNodeHeapBytes(const CompiledNode& node);
// The heap a whole compiled formula holds, the attachment itself included.
[[nodiscard]] std::size_t CompiledPlanHeapBytes(const CompiledPlan& plan);

// Builds the compiled form of a formula text without plan. `text` lies inside `source`, which the form keeps:
// its nodes point into it long after the caller's text is gone. With `usePlans` false no part uses a plan:
// that is the direct walk, the reference that plans and compiled forms are compared against.
[[nodiscard]] std::shared_ptr<const CompiledPlan> BuildCompiledForm(TEvaluadorFormulas& engine,
                                                                    std::shared_ptr<const std::string> source,
                                                                    std::string_view text, bool usePlans);

// Runs a compiled form against a variable hash (the variables must be a hash).
[[nodiscard]] Value RunCompiled(TEvaluadorFormulas& engine, const CompiledPlan& plan, const Value& variables);

}  // namespace corvane
