// The node format of compiled formulas: copying nodes, holding constant operands in place, and the heap a
// compiled tree holds.
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "evaluador/CompiledForm.h"
#include "evaluador/FormulaCaches.h"

namespace corvane {

CompiledNode::CompiledNode(const CompiledNode& other)
    : kind(other.kind),
      levels(other.levels),
      heldLevels(other.heldLevels),
      variableLevels(other.variableLevels),
      compareOp(other.compareOp),
      opSpelling(other.opSpelling),
      heldSide(other.heldSide),
      textConditions(other.textConditions),
      settled(other.settled),
      formulaVariable(other.formulaVariable),
      conditionLevels(other.conditionLevels),
      numericLevels(other.numericLevels),
      value(other.value),
      name(other.name),
      text(other.text),
      second(other.second),
      children(other.children),
      // A copy shares the texts its views point into (held by textHolder), so the views stay valid.
      details(other.details != nullptr ? std::make_unique<NodeDetails>(*other.details) : nullptr),
      branches(other.branches != nullptr ? std::make_unique<HeldBranches>(*other.branches) : nullptr) {}

NodeRow::NodeRow(const NodeRow& other) {
  reserve(other.size_);
  for (const CompiledNode& node : other) push_back(CompiledNode(node));
}

NodeRow::~NodeRow() {
  clear();
  std::allocator<CompiledNode>().deallocate(data_, capacity_);
}

void NodeRow::reserve(std::size_t capacity) {
  if (capacity > capacity_) Reallocate(capacity);
}

void NodeRow::push_back(CompiledNode&& node) {
  if (size_ == capacity_) Reallocate(capacity_ == 0 ? 1 : 2 * static_cast<std::size_t>(capacity_));
  std::construct_at(data_ + size_, std::move(node));
  ++size_;
}

void NodeRow::erase(std::size_t index) {
  std::move(data_ + index + 1, data_ + size_, data_ + index);
  --size_;
  std::destroy_at(data_ + size_);
}

void NodeRow::clear() {
  std::destroy(data_, data_ + size_);
  size_ = 0;
}

void NodeRow::shrink_to_fit() {
  if (capacity_ > size_) Reallocate(size_);
}

void NodeRow::Reallocate(std::size_t capacity) {
  if (capacity > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many child nodes");
  std::allocator<CompiledNode> allocator;
  CompiledNode* moved = capacity == 0 ? nullptr : allocator.allocate(capacity);
  std::uninitialized_move(data_, data_ + size_, moved);
  std::destroy(data_, data_ + size_);
  allocator.deallocate(data_, capacity_);
  data_ = moved;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

CompiledNode& CompiledNode::operator=(const CompiledNode& other) {
  if (this != &other) *this = CompiledNode(other);
  return *this;
}

void CompiledNode::SetVariableName(std::string written, std::string normalised) {
  name = std::move(written);
  if (normalised != name) Details().normalisedName = std::move(normalised);
}

void CompiledNode::SetOperator(std::string_view written) {
  compareOp = rules::ParseCompareOp(written);
  const auto& spellings = rules::kComparisonOperators;
  const auto* spelling = std::find(std::begin(spellings), std::end(spellings), written);
  if (spelling != std::end(spellings)) {
    opSpelling = static_cast<std::uint8_t>(spelling - std::begin(spellings));
    return;
  }
  // Only a plan hash written by report code spells it otherwise: a copy the node holds.
  opSpelling = kOtherSpelling;
  auto held = std::make_shared<const std::string>(written);
  NodeDetails& details = Details();
  details.arguments.assign(1, *held);
  details.textHolder = std::move(held);
}

namespace {

bool IsConstant(const CompiledNode& node) { return node.kind == NodeKind::Value && !node.settled; }

// Takes over a variable child's fields, so that a comparison with a fixed side needs no child node at all.
void HoldVariable(CompiledNode& comparison, CompiledNode& variable) {
  comparison.name = std::move(variable.name);
  comparison.formulaVariable = variable.formulaVariable;
  comparison.variableLevels = variable.levels;
  if (variable.details != nullptr && !variable.details->normalisedName.empty()) {
    comparison.Details().normalisedName = std::move(variable.details->normalisedName);
  }
  comparison.children.clear();
}

// Both sides variables: the left is held as with a fixed side, the right in `second`, its name after the left
// one's. Only a right name in its normalised form is held, so that the name doubles as its key.
void HoldBothVariables(CompiledNode& node) {
  CompiledNode& left = node.children[0];
  CompiledNode& right = node.children[1];
  if (left.kind != NodeKind::Variable || right.kind != NodeKind::Variable || right.NormalisedName() != right.name ||
      right.name.empty() || right.name.size() > std::numeric_limits<std::uint8_t>::max()) {
    return;
  }
  SecondVariable second;
  second.levels = right.levels;
  second.formulaVariable = right.formulaVariable;
  second.nameLength = static_cast<std::uint8_t>(right.name.size());
  const std::string rightName = std::move(right.name);
  CompiledNode variable = std::move(left);
  HoldVariable(node, variable);
  node.name += rightName;
  node.second = second;
  node.heldSide = HeldSide::BothVariables;
  node.children.shrink_to_fit();
}

void PlaceComparisonOperands(CompiledNode& node) {
  if (node.children.size() != 2) return;
  const bool right = IsConstant(node.children[1]);
  if (!right && !IsConstant(node.children[0])) return HoldBothVariables(node);
  const std::size_t fixed = right ? 1 : 0;
  node.heldSide = right ? HeldSide::Right : HeldSide::Left;
  node.heldLevels = node.children[fixed].levels;
  node.value = std::move(node.children[fixed].value);
  node.children.erase(fixed);
  CompiledNode& other = node.children.front();
  if (other.kind == NodeKind::Variable) {
    CompiledNode variable = std::move(other);
    HoldVariable(node, variable);
  }
  node.children.shrink_to_fit();
}

// A plan If whose condition is a comparison holding a variable and a constant, and whose branches are constants,
// takes over the comparison's fields and holds the branches: `IF(NUM > 1, "a", "b")` is one node. (The walk's If
// judges its condition as a condition text; it keeps its nodes.)
void HoldChoice(CompiledNode& node) {
  if (node.textConditions || node.children.size() != 3 || node.details != nullptr) return;
  CompiledNode& condition = node.children[0];
  const bool heldComparison = condition.kind == NodeKind::Comparison && condition.children.empty() &&
                              (condition.heldSide == HeldSide::Left || condition.heldSide == HeldSide::Right);
  if (!heldComparison || condition.levels == 0 || !IsConstant(node.children[1]) || !IsConstant(node.children[2])) {
    return;
  }
  auto branches = std::make_unique<HeldBranches>();
  branches->whenTrue = std::move(node.children[1].value);
  branches->trueLevels = node.children[1].levels;
  branches->whenFalse = std::move(node.children[2].value);
  branches->falseLevels = node.children[2].levels;
  // The comparison node becomes the If: all its fields stay, the If's own (kind, levels, text) are set again.
  CompiledNode choice = std::move(condition);
  choice.conditionLevels = choice.levels;
  choice.kind = NodeKind::If;
  choice.levels = node.levels;
  choice.text = node.text;
  choice.branches = std::move(branches);
  node = std::move(choice);
}

// Finds the characters of a variable's name in its parent's text, at `from` or after, so that a held variable
// can name them by position. Any place with the same characters serves; the operands come in the text's order,
// so searching on from the last variable found keeps building a long chain linear.
std::optional<std::size_t> NameInText(std::string_view text, std::string_view name, std::size_t from) {
  const std::size_t at = text.find(name, from);
  if (at == std::string_view::npos || at > std::numeric_limits<std::uint32_t>::max() ||
      name.size() > std::numeric_limits<std::uint16_t>::max()) {
    return std::nullopt;
  }
  return at;
}

// A variable child whose name needs no normalising and lies in the parent's text, as a held variable.
std::optional<HeldVariable> HoldableVariable(const CompiledNode& child, std::string_view parentText,
                                             std::size_t& searchFrom) {
  if (child.kind != NodeKind::Variable || child.levels == 0 || child.NormalisedName() != child.name) {
    return std::nullopt;
  }
  const std::optional<std::size_t> at = NameInText(parentText, child.name, searchFrom);
  if (!at) return std::nullopt;
  searchFrom = *at + child.name.size();
  HeldVariable variable;
  variable.nameAt = static_cast<std::uint32_t>(*at);
  variable.nameLength = static_cast<std::uint16_t>(child.name.size());
  variable.levels = child.levels;
  variable.formulaVariable = child.formulaVariable;
  return variable;
}

// Moves the constant operands into their slots and the variables into held records, and keeps the others as
// children. The slots are one per operand; a node without `alwaysSlots` has them only when it holds a constant.
void HoldOperands(CompiledNode& node, bool alwaysSlots) {
  const std::size_t count = node.children.size();
  std::vector<OperandSource> sources;  // sized on the first operand held; empty while none is
  std::vector<HeldVariable> variables;
  bool anyConstant = false;
  std::size_t searchFrom = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const CompiledNode& operand = node.children[k];
    OperandSource source = OperandSource::Child;
    if (IsConstant(operand)) {
      source = OperandSource::Held;
      anyConstant = true;
    } else if (std::optional<HeldVariable> variable = HoldableVariable(operand, node.text, searchFrom)) {
      variables.push_back(*variable);
      source = OperandSource::Variable;
    } else {
      continue;
    }
    if (sources.empty()) sources.assign(count, OperandSource::Child);
    sources[k] = source;
  }
  if (!alwaysSlots && sources.empty()) return;
  NodeDetails& details = node.Details();
  if (alwaysSlots || anyConstant) details.slots.assign(count, Value());
  if (sources.empty()) return;
  NodeRow evaluated;
  evaluated.reserve(static_cast<std::size_t>(std::count(sources.begin(), sources.end(), OperandSource::Child)));
  for (std::size_t k = 0; k < count; ++k) {
    CompiledNode& operand = node.children[k];
    if (sources[k] == OperandSource::Held) {
      node.heldLevels = std::max(node.heldLevels, operand.levels);
      details.slots[k] = std::move(operand.value);
    } else if (sources[k] == OperandSource::Child) {
      evaluated.push_back(std::move(operand));
    }
  }
  node.children = std::move(evaluated);
  // Operands that are all constants need no sources: a node without children holds every operand.
  if (!variables.empty() || !node.children.empty()) details.sources = std::move(sources);
  details.variables = std::move(variables);
  details.variables.shrink_to_fit();  // a long chain's doubling would otherwise hold up to twice its records
}

// The levels a node spans on the numeric route, or -1 when the route cannot read it.
int NumericSpan(const CompiledNode& node) {
  switch (node.kind) {
    case NodeKind::Variable: return node.levels;
    case NodeKind::Value: return node.value.IsNumber() && !node.settled ? node.levels : -1;
    case NodeKind::Sum:
    case NodeKind::Arithmetic: return node.numericLevels == 0 ? -1 : node.numericLevels;
    case NodeKind::Subplan: {
      const int root = NumericSpan(node.details->subplan->root);
      return root < 0 ? -1 : node.levels + root;
    }
    default: return -1;
  }
}

// A held constant that is no number (a text added to numbers) would send every evaluation back from the
// numeric route, so such a node never takes it.
void SetNumericLevels(CompiledNode& node) {
  node.numericLevels = 0;
  if (node.details != nullptr && !std::all_of(node.details->slots.begin(), node.details->slots.end(),
                                              [](const Value& slot) { return slot.IsNil() || slot.IsNumber(); })) {
    return;
  }
  int deepest = node.heldLevels;
  if (node.details != nullptr) {
    for (const HeldVariable& variable : node.details->variables) deepest = std::max<int>(deepest, variable.levels);
  }
  for (const CompiledNode& child : node.children) {
    const int span = NumericSpan(child);
    if (span < 0) return;
    deepest = std::max(deepest, span);
  }
  const int span = node.levels + deepest;
  if (node.levels > 0 && span <= std::numeric_limits<std::uint8_t>::max()) {
    node.numericLevels = static_cast<std::uint8_t>(span);
  }
}

}  // namespace

void PlaceOperands(CompiledNode& node) {
  switch (node.kind) {
    case NodeKind::Comparison: PlaceComparisonOperands(node); return;
    // A sum or a call always has its value buffer: the slots of evaluated operands are reused as scratch. An
    // arithmetic node evaluates its operands into scratch of its own, so it has slots only to hold constants.
    case NodeKind::Sum:
      HoldOperands(node, true);
      SetNumericLevels(node);
      return;
    case NodeKind::Function: HoldOperands(node, true); return;
    case NodeKind::If: HoldChoice(node); return;
    case NodeKind::Arithmetic:
      HoldOperands(node, false);
      SetNumericLevels(node);
      return;
    default: return;
  }
}

std::uint32_t CountWork(const CompiledNode& node) {
  std::uint64_t work = 1;
  for (const CompiledNode& child : node.children) work += CountWork(child);
  if (node.details != nullptr && node.details->subplan != nullptr) work += node.details->subplan->work;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(work, std::numeric_limits<std::uint32_t>::max()));
}

std::size_t CompiledNodeHeapBytes(const CompiledNode& node) {
  const auto vectorBytes = [](const auto& v) {
    return v.capacity() == 0 ? 0 : HeapBlockBytes(v.capacity() * sizeof(v[0]));
  };
  std::size_t bytes = ValueHeapBytes(node.value) + StringHeapBytes(node.name) + vectorBytes(node.children);
  if (const NodeDetails* details = node.details.get()) {
    bytes += HeapBlockBytes(sizeof(NodeDetails)) + StringHeapBytes(details->ops) + vectorBytes(details->arguments) +
             vectorBytes(details->slots) + vectorBytes(details->sources) + vectorBytes(details->variables);
    bytes += StringHeapBytes(details->normalisedName);
    for (const Value& slot : details->slots) bytes += ValueHeapBytes(slot);
  }
  if (const HeldBranches* branches = node.branches.get()) {
    bytes +=
        HeapBlockBytes(sizeof(HeldBranches)) + ValueHeapBytes(branches->whenTrue) + ValueHeapBytes(branches->whenFalse);
  }
  for (const CompiledNode& child : node.children) bytes += CompiledNodeHeapBytes(child);
  return bytes;
}

std::size_t CompiledPlanHeapBytes(const CompiledPlan& plan) {
  return HeapBlockBytes(sizeof(CompiledPlan) + 2 * sizeof(void*)) + CompiledNodeHeapBytes(plan.root);
}

}  // namespace corvane
