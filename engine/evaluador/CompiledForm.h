// The compiled form of a formula: one tree of nodes that one evaluator runs (CompiledEvaluator.cpp).
//
// The compiler (Compiler.h) makes it from classification nodes, as a plan (the tree mirrors the plan hash handed
// to report code, conditions judged by plan truthiness), as the form of a formula without plan, or as the direct
// walk (every part evaluated as EvaluarFormula would evaluate it on its own, conditions judged as condition
// texts, "-", "*" and "/" arithmetic nodes). Every node evaluated counts one nesting level, as every EvaluarFormula
// of a part did, except the nodes marked with no level (an empty part, a condition settled by its words), which
// never reached that far.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "value/Value.h"

namespace corvane {

enum class NodeKind : std::uint8_t {
  // Plan nodes (their hash form has the same `tipo`).
  Value,           // the value fixed at build time
  Variable,        // a variable by its name as written
  Comparison,      // children: left, right (one or none when it holds a side or both: see HeldSide)
  Not,             // children: the negated condition
  And,             // children: the conditions, left to right
  Or,              // children: the conditions, left to right
  Sum,             // children: the operands of "+"
  If,              // children: condition, true branch, false branch (none when it holds them: `branches`)
  EngineFunction,  // the argument texts, unevaluated
  Function,        // children: one per argument
  // Nodes of formulas without a plan.
  Arithmetic,  // children: the operands not held in place; `ops`: the operator before each operand
  Leaf,        // an operand read when evaluated (an "@" reference, an operand that is no identifier)
  Subplan,     // a part that has a plan of its own: that plan, one level further down
  Failure,     // an error value fixed by the text (an IF with other than three arguments)
  Reentry,     // a part nested too deep to compile: evaluated through EvaluarFormula, which cuts it off
};

struct CompiledPlan;
struct CompiledNode;

// The children of a node in one heap block: a pointer and two 32-bit counts, 16 bytes where a vector takes 24.
// A long chain is a long row of nodes, and every node has a row of its own.
class NodeRow {
 public:
  NodeRow() = default;
  NodeRow(const NodeRow& other);
  NodeRow(NodeRow&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  NodeRow& operator=(NodeRow other) noexcept {  // a copy or a move, then swapped in
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~NodeRow();

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }
  [[nodiscard]] CompiledNode& operator[](std::size_t i);
  [[nodiscard]] const CompiledNode& operator[](std::size_t i) const;
  [[nodiscard]] CompiledNode& front() { return (*this)[0]; }
  [[nodiscard]] CompiledNode* begin() { return data_; }
  [[nodiscard]] CompiledNode* end();
  [[nodiscard]] const CompiledNode* begin() const { return data_; }
  [[nodiscard]] const CompiledNode* end() const;

  void reserve(std::size_t capacity);
  void push_back(CompiledNode&& node);
  void erase(std::size_t index);
  void clear();
  void shrink_to_fit();

 private:
  void Reallocate(std::size_t capacity);

  CompiledNode* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

// A variable operand held in its parent (a sum, a call, an arithmetic node) instead of as a node of its own: a
// long chain of variables costs a few bytes per operand instead of a whole node. The name is a range of the
// parent's `text` with the same characters, so it lives as long as the parent; the rest is the lookup memory
// of a variable node (see CompiledEvaluator::Locate). Only names already in their normalised form are held, so
// the name doubles as the case-insensitive key.
struct HeldVariable {
  std::uint32_t nameAt = 0;
  std::uint16_t nameLength = 0;
  std::uint8_t levels = 1;  // the nesting levels the variable counted as a node of its own
  bool formulaVariable = false;
  mutable bool foundLoosely = false;
  mutable std::uint32_t foundAt = 0;
  mutable std::uint64_t foundInKeys = 0;

  [[nodiscard]] std::string_view Name(std::string_view parentText) const {
    return {parentText.data() + nameAt, nameLength};  // within the text by construction
  }
};

// Where each operand of a sum, a call or an arithmetic node is: its next child, its slot (a constant), or its
// next held variable.
enum class OperandSource : std::uint8_t { Child, Held, Variable };

// Which operand of a comparison the node holds in place as `value` instead of as a child node; or, with
// BothVariables, that neither is a constant and both are variables held in the node (see CompiledNode).
enum class HeldSide : std::uint8_t { None, Left, Right, BothVariables };

// The right variable of a comparison of two variables, held beside the left one: the levels and the lookup
// memory of its node (see CompiledEvaluator::Locate). Its name ends the comparison's `name`, after the left one.
struct SecondVariable {
  mutable std::uint32_t foundAt = 0;
  mutable bool foundLoosely = false;
  std::uint8_t levels = 1;
  bool formulaVariable = false;
  std::uint8_t nameLength = 0;  // 0 when the node holds no second variable
  mutable std::uint64_t foundInKeys = 0;
};

// The constant branches a plan If holds in place (see CompiledNode::branches), with the levels their nodes counted.
struct HeldBranches {
  Value whenTrue;
  Value whenFalse;
  std::uint8_t trueLevels = 1;
  std::uint8_t falseLevels = 1;
};

// A comparison keeps the index of its operator's spelling in rules::kComparisonOperators; one loaded from a plan
// hash with some other spelling keeps that text in its details.
inline constexpr std::uint8_t kOtherSpelling = 0xFF;

// What few nodes need: kept beside the node, so that the nodes of a long chain stay small.
struct NodeDetails {
  std::string normalisedName;  // Variable: trimmed and upper-cased when that differs from `name`, else empty
  std::string ops;             // Arithmetic: the operator before each operand
  // The texts this node's views point into (a held text, the classification node that holds it, or texts of
  // the node's own).
  std::shared_ptr<const void> textHolder;
  // EngineFunction: argument texts; Arithmetic: each operand's text; Comparison with kOtherSpelling: the operator
  std::vector<std::string_view> arguments;
  const CompiledPlan* subplan = nullptr;  // Subplan: the plan, kept alive as the text holder
  // Sum, Function: one value per operand. The constant operands are written once, when the node is built, and
  // never written again; the other slots take their operand's value on every evaluation and are reused.
  // Arithmetic: the same layout when some operand is constant, else empty; only the constants are ever read.
  std::vector<Value> slots;
  // Sum, Function, Arithmetic: where each operand is; empty when they are all children (operand i is child i) or
  // all held constants (the node has no children).
  std::vector<OperandSource> sources;
  std::vector<HeldVariable> variables;  // the variables held in place, in the operands' order
};

// A node of the compiled tree. A long chain is a long row of these, so what is rare lives in `details`, and
// constant operands are held by their parent instead of as nodes of their own: a comparison holds its fixed
// side in `value` (and, when the other side is a variable, that variable in its own fields), or both its sides
// when they are variables (the left in its own fields, the right in `second`), a sum, a call or an arithmetic
// node holds its constant operands in its value buffer and its variables as HeldVariable, and a plan If may hold
// its comparison and its constant branches.
struct CompiledNode {
  CompiledNode() = default;
  CompiledNode(const CompiledNode& other);
  CompiledNode(CompiledNode&&) noexcept = default;
  CompiledNode& operator=(const CompiledNode& other);
  CompiledNode& operator=(CompiledNode&&) noexcept = default;
  ~CompiledNode() = default;

  NodeKind kind = NodeKind::Value;
  // The nesting levels evaluating the node counts: 2 for a part's one-node plan copied in place of the part,
  // 0 for what never reached a level of its own.
  std::uint8_t levels = 1;
  // The most levels one of the operands held in place counted when it was a node of its own.
  std::uint8_t heldLevels = 0;
  // Comparison holding its variable in place: the levels that variable counted as a node of its own.
  std::uint8_t variableLevels = 0;
  rules::CompareOp compareOp = rules::CompareOp::Invalid;
  std::uint8_t opSpelling = kOtherSpelling;  // Comparison: the operator as written, see Operator()
  HeldSide heldSide = HeldSide::None;        // Comparison
  // Set once, when the node is built; bit-fields, so that the operator's spelling fits before `foundAt` and a
  // node stays 160 bytes.
  bool textConditions : 1 = false;    // Not, And, Or, If: conditions judged as condition texts, not by plan truthiness
  bool settled : 1 = false;           // a condition decided by its words: `value` holds the logical, nothing evaluates
  bool formulaVariable : 1 = false;   // Variable: written with VAR. or SUM., so a text is a formula
  mutable bool slotsBusy = false;     // Sum, Function: the node is being evaluated further up the stack
  mutable bool foundLoosely = false;  // Variable: found by the case-insensitive match, not under its own name
  // If holding its condition in place (see `branches`): the levels the comparison counted as a node of its own.
  std::uint8_t conditionLevels = 0;
  // Sum, Arithmetic: the nesting levels the node and everything below it span, when everything below is read
  // as a number without evaluating a text (variables, numeric constants, sums and arithmetic of them); the
  // evaluator then computes the node on numbers alone (see CompiledEvaluator). 0 for any other node.
  std::uint8_t numericLevels = 0;
  // Variable: where the name was last found, valid while that hash keeps the same keys (see Hash::keysIdentity).
  mutable std::uint32_t foundAt = 0;
  mutable std::uint64_t foundInKeys = 0;
  Value value;  // Value; settled conditions; Comparison: the side held in place
  // Variable: the name as written; functions: the normalised name; Comparison with BothVariables: the left
  // variable's name and then the right one's.
  std::string name;
  std::string_view text;  // Sum, If (walk), Leaf, Reentry, Subplan: the node's own text; Failure: the error
  SecondVariable second;  // Comparison with BothVariables: the right variable
  NodeRow children;
  std::unique_ptr<NodeDetails> details;
  // A plan If whose condition compares a variable with a constant and whose branches are constants is one node:
  // the comparison's fields are its own (it runs them as the comparison node ran them), the branches are here.
  std::unique_ptr<HeldBranches> branches;

  [[nodiscard]] NodeDetails& Details() {
    if (details == nullptr) details = std::make_unique<NodeDetails>();
    return *details;
  }
  // Variable, or the (left) variable a comparison holds: its name as written.
  [[nodiscard]] std::string_view VariableName() const {
    return {name.data(), name.size() - second.nameLength};  // the name holds the second one's characters
  }
  // The same name trimmed and upper-cased, for the case-insensitive match.
  [[nodiscard]] std::string_view NormalisedName() const {
    return details != nullptr && !details->normalisedName.empty() ? std::string_view(details->normalisedName)
                                                                  : VariableName();
  }
  // Comparison with BothVariables: the right variable's name (only names in their normalised form are held so).
  [[nodiscard]] std::string_view SecondName() const {
    return {name.data() + name.size() - second.nameLength, second.nameLength};
  }
  void SetVariableName(std::string written, std::string normalised);
  // Comparison: the operator as written, and setting it.
  [[nodiscard]] std::string_view Operator() const {
    if (opSpelling != kOtherSpelling) return rules::kComparisonOperators[opSpelling];
    return details != nullptr && !details->arguments.empty() ? details->arguments.front() : std::string_view();
  }
  void SetOperator(std::string_view written);
};

inline CompiledNode& NodeRow::operator[](std::size_t i) { return data_[i]; }
inline const CompiledNode& NodeRow::operator[](std::size_t i) const { return data_[i]; }
inline CompiledNode* NodeRow::end() { return data_ + size_; }
inline const CompiledNode* NodeRow::end() const { return data_ + size_; }

// Sizes the value buffer of a sum or a call, and holds in place the constant operands of a sum, a call, an
// arithmetic node or a comparison (see CompiledNode); sets a sum's or an arithmetic node's numeric levels. Every
// builder calls it once the node's children are complete.
void PlaceOperands(CompiledNode& node);

// Takes the operands of a sum, a call or an arithmetic node in order: for each, where it is, and then the next
// child or the next held variable when it is one of those.
class OperandWalk {
 public:
  explicit OperandWalk(const CompiledNode& node)
      : node_(node),
        sources_(node.details == nullptr || node.details->sources.empty() ? nullptr : node.details->sources.data()),
        allHeld_(node.children.empty()) {}
  [[nodiscard]] OperandSource SourceOf(std::size_t k) const {
    if (sources_ != nullptr) return sources_[k];
    return allHeld_ ? OperandSource::Held : OperandSource::Child;
  }
  const CompiledNode& NextChild() { return node_.children[nextChild_++]; }
  const HeldVariable& NextVariable() { return node_.details->variables[nextVariable_++]; }

 private:
  const CompiledNode& node_;
  const OperandSource* sources_;  // nullptr when the operands are all children or all held
  bool allHeld_;
  std::size_t nextChild_ = 0;
  std::size_t nextVariable_ = 0;
};

// Calls `held(value)`, `variable(heldVariable)` or `child(node)` for each operand of a sum or a call, in the
// operands' order.
template <typename Held, typename Variable, typename Child>
void ForEachOperand(const CompiledNode& node, Held held, Variable variable, Child child) {
  const std::vector<Value>& slots = node.details->slots;
  OperandWalk walk(node);
  for (std::size_t k = 0; k < slots.size(); ++k) {
    switch (walk.SourceOf(k)) {
      case OperandSource::Child: child(walk.NextChild()); break;
      case OperandSource::Variable: variable(walk.NextVariable()); break;
      case OperandSource::Held: held(slots[k]); break;
    }
  }
}

// A compiled formula: the root node and the text it came from. Attached to the root hash of every plan the
// engine builds; held by the plan cache for a formula without plan.
struct CompiledPlan final : HashAttachment {
  CompiledNode root;
  // The most nodes one run evaluates, shared subplans included: the run's share of the engine's work limit.
  std::uint32_t work = 1;
  std::shared_ptr<const std::string> source;  // holds `text`
  std::string_view text;
};

// The plan hash of a plan node, and of a whole plan (its root hash carries the plan as its attachment).
[[nodiscard]] Value PlanHashOf(const CompiledNode& node);
[[nodiscard]] Value PlanHashOf(const std::shared_ptr<const CompiledPlan>& plan);

// A plan hash without compiled form (built by report code, or a plan taken apart) loaded into compiled nodes;
// nullptr when it is too large to load (see PlanHash.cpp).
[[nodiscard]] std::shared_ptr<const CompiledPlan> LoadPlanHash(const Value& plan);

// The nodes of a compiled tree, the subplans it shares included (saturating): a compiled form's `work`.
[[nodiscard]] std::uint32_t CountWork(const CompiledNode& node);

// The heap a compiled node holds below its own object.
[[nodiscard]] std::size_t CompiledNodeHeapBytes(const CompiledNode& node);
// The heap a whole compiled formula holds, the attachment itself included.
[[nodiscard]] std::size_t CompiledPlanHeapBytes(const CompiledPlan& plan);

// Runs a compiled form against a variable hash (the variables must be a hash).
[[nodiscard]] Value RunCompiled(TEvaluadorFormulas& engine, const CompiledPlan& plan, const Value& variables);

}  // namespace corvane
