// The hash form of a plan, the one report code holds: a compiled plan written as a tree of hashes (PlanHashOf),
// and a tree of hashes loaded into compiled nodes (LoadPlanHash), for plans report code builds or takes apart.
#include <algorithm>
#include <optional>

#include "evaluador/CompiledForm.h"
#include "evaluador/Compiler.h"
#include "evaluador/Rules.h"

namespace corvane {
namespace {

Value MakeNodeHash(std::string_view tipo) {
  Value node = Value::NewHash();
  node.HashRef()->Set("tipo", Value(tipo));
  return node;
}

Value ValueNodeHash(const Value& value) {
  Value hash = MakeNodeHash("value");
  hash.HashRef()->Set("valor", value);
  return hash;
}

Value VariableNodeHash(const std::string& name) {
  Value hash = MakeNodeHash("variable");
  hash.HashRef()->Set("nombre", Value(name));
  return hash;
}

// One element per operand, the operands held in place included.
Value ChildrenArray(const CompiledNode& node) {
  if (node.kind != NodeKind::Sum && node.kind != NodeKind::Function) {
    Array children;
    children.reserve(node.children.size());
    for (const CompiledNode& child : node.children) children.push_back(PlanHashOf(child));
    return Value::NewArray(std::move(children));
  }
  Array operands;
  operands.reserve(node.details->slots.size());
  ForEachOperand(
      node, [&](const Value& held) { operands.push_back(ValueNodeHash(held)); },
      [&](const HeldVariable& variable) {
        operands.push_back(VariableNodeHash(std::string(variable.Name(node.text))));
      },
      [&](const CompiledNode& child) { operands.push_back(PlanHashOf(child)); });
  return Value::NewArray(std::move(operands));
}

// A side of a comparison: the value or the variable held in place, or the child node.
Value ComparisonSideHash(const CompiledNode& node, HeldSide side) {
  if (node.heldSide == HeldSide::BothVariables) {
    return VariableNodeHash(std::string(side == HeldSide::Left ? node.VariableName() : node.SecondName()));
  }
  if (node.heldSide == side) return ValueNodeHash(node.value);
  if (node.children.empty()) return VariableNodeHash(node.name);
  return PlanHashOf(node.children[node.heldSide == HeldSide::None && side == HeldSide::Right ? 1 : 0]);
}

// A comparison node's hash; also the condition of an If that holds its comparison.
Value ComparisonHash(const CompiledNode& node) {
  Value hash = MakeNodeHash("comparison");
  Hash& h = *hash.HashRef();
  h.Set("left", ComparisonSideHash(node, HeldSide::Left));
  h.Set("operator", Value(node.Operator()));
  h.Set("right", ComparisonSideHash(node, HeldSide::Right));
  return hash;
}

// A plan hash made by report code (or a handed-out plan taken apart) loaded into compiled nodes: the inverse of
// PlanHashOf, read with the same key lookups the hash form documents. What is not a node of a known kind loads as
// nil, as does anything nested deeper than the engine's limit, so a tree that contains itself ends there. A tree
// whose parts are shared (a node that is both sides of a comparison, over and over) would load into
// exponentially many nodes; past kMaxLoadedNodes the whole plan is refused instead.
class PlanHashLoader {
 public:
  static constexpr std::size_t kMaxLoadedNodes = 100000;

  std::optional<CompiledNode> Load(const Value& hash) {
    CompiledNode root = Node(hash, 0);
    if (loaded_ > kMaxLoadedNodes) return std::nullopt;
    return root;
  }

 private:
  // Counts no nesting level: cut off where the hash walk used to stop, it must not trip the limit itself.
  static CompiledNode Nil() {
    CompiledNode nil;
    nil.levels = 0;
    return nil;
  }

  static std::string TextAt(const Hash& hash, std::string_view key) {
    const Value* value = HashLookup(hash, key);
    return value != nullptr ? ValorAString(*value) : std::string();
  }

  CompiledNode Node(const Value& value, int depth) {
    if (++loaded_ > kMaxLoadedNodes || depth >= TEvaluadorFormulas::kMaxNestingDepth) return Nil();
    const Hash* hash = value.IfHash();
    const Value* tipoValue = hash != nullptr ? HashLookup(*hash, "tipo") : nullptr;
    const std::string* tipo = tipoValue != nullptr ? tipoValue->IfText() : nullptr;
    if (tipo == nullptr) return Nil();
    CompiledNode node;
    if (*tipo == "value") {
      if (const Value* fixed = HashLookup(*hash, "valor")) node.value = *fixed;
    } else if (*tipo == "variable") {
      node.kind = NodeKind::Variable;
      std::string name = TextAt(*hash, "nombre");
      std::string normalised = UpperAscii(TrimView(name));
      node.SetVariableName(std::move(name), std::move(normalised));
      node.formulaVariable = rules::IsFormulaVariableName(node.name);
    } else if (*tipo == "comparison") {
      node.kind = NodeKind::Comparison;
      LoadOperator(node, *hash);
      AddChild(node, *hash, "left", depth);
      AddChild(node, *hash, "right", depth);
      PlaceOperands(node);
    } else if (*tipo == "not") {
      node.kind = NodeKind::Not;
      AddChild(node, *hash, "child", depth);
    } else if (*tipo == "and" || *tipo == "or" || *tipo == "sum") {
      node.kind = *tipo == "and" ? NodeKind::And : *tipo == "or" ? NodeKind::Or : NodeKind::Sum;
      node.text = "+";  // no formula text to name in an error value: the operator stands in for it
      AddChildren(node, *hash, depth);
      PlaceOperands(node);
    } else if (*tipo == "function") {
      node.kind = NodeKind::Function;
      node.name = TextAt(*hash, "name");
      AddChildren(node, *hash, depth);
      PlaceOperands(node);
    } else if (*tipo == "if") {
      node.kind = NodeKind::If;
      for (const std::string_view key : {"condition", "true", "false"}) AddChild(node, *hash, key, depth);
      PlaceOperands(node);
    } else if (*tipo == "engine_function") {
      node.kind = NodeKind::EngineFunction;
      node.name = TextAt(*hash, "name");
      LoadArgumentTexts(node, *hash);
    } else {
      return Nil();
    }
    return node;
  }

  void AddChild(CompiledNode& node, const Hash& hash, std::string_view key, int depth) {
    const Value* child = HashLookup(hash, key);
    node.children.push_back(child != nullptr ? Node(*child, depth + 1) : Nil());
  }

  void AddChildren(CompiledNode& node, const Hash& hash, int depth) {
    const Value* children = HashLookup(hash, "children");
    const Array* array = children != nullptr ? children->IfArray() : nullptr;
    if (array == nullptr) return;
    node.children.reserve(std::min(array->size(), kMaxLoadedNodes));
    for (const Value& child : *array) {
      node.children.push_back(Node(child, depth + 1));
      if (loaded_ > kMaxLoadedNodes) return;
    }
  }

  // The node keeps its own copies of the texts; its views point into them.
  static void LoadArgumentTexts(CompiledNode& node, const Hash& hash) {
    const Value* texts = HashLookup(hash, "arguments");
    const Array* array = texts != nullptr ? texts->IfArray() : nullptr;
    if (array == nullptr) return;
    auto held = std::make_shared<std::vector<std::string>>();
    held->reserve(array->size());
    for (const Value& text : *array) held->push_back(ValorAString(text));
    NodeDetails& details = node.Details();
    details.arguments.assign(held->begin(), held->end());
    details.textHolder = std::move(held);
  }

  static void LoadOperator(CompiledNode& node, const Hash& hash) { node.SetOperator(TextAt(hash, "operator")); }

  std::size_t loaded_ = 0;
};

}  // namespace

// The plan hash of a compiled plan node: `tipo` first, then the node's fields in their fixed order.
Value PlanHashOf(const CompiledNode& node) {
  switch (node.kind) {
    case NodeKind::Value: return ValueNodeHash(node.value);
    case NodeKind::Variable: return VariableNodeHash(node.name);
    case NodeKind::Comparison: return ComparisonHash(node);
    case NodeKind::Not: {
      Value hash = MakeNodeHash("not");
      hash.HashRef()->Set("child", PlanHashOf(node.children[0]));
      return hash;
    }
    case NodeKind::And:
    case NodeKind::Or:
    case NodeKind::Sum: {
      Value hash = MakeNodeHash(node.kind == NodeKind::And ? "and" : node.kind == NodeKind::Or ? "or" : "sum");
      hash.HashRef()->Set("children", ChildrenArray(node));
      return hash;
    }
    case NodeKind::If: {
      Value hash = MakeNodeHash("if");
      Hash& h = *hash.HashRef();
      if (const HeldBranches* branches = node.branches.get()) {
        h.Set("condition", ComparisonHash(node));
        h.Set("true", ValueNodeHash(branches->whenTrue));
        h.Set("false", ValueNodeHash(branches->whenFalse));
        return hash;
      }
      h.Set("condition", PlanHashOf(node.children[0]));
      h.Set("true", PlanHashOf(node.children[1]));
      h.Set("false", PlanHashOf(node.children[2]));
      return hash;
    }
    case NodeKind::EngineFunction: {
      Value hash = MakeNodeHash("engine_function");
      Array texts;
      texts.reserve(node.details->arguments.size());
      for (const std::string_view argument : node.details->arguments) texts.emplace_back(argument);
      hash.HashRef()->Set("name", Value(node.name));
      hash.HashRef()->Set("arguments", Value::NewArray(std::move(texts)));
      return hash;
    }
    case NodeKind::Function: {
      Value hash = MakeNodeHash("function");
      hash.HashRef()->Set("name", Value(node.name));
      hash.HashRef()->Set("children", ChildrenArray(node));
      return hash;
    }
    default: return {};  // nodes of formulas without a plan have no plan hash
  }
}

Value PlanHashOf(const std::shared_ptr<const CompiledPlan>& plan) {
  Value hash = PlanHashOf(plan->root);
  hash.HashRef()->set_attachment(plan);
  return hash;
}

std::shared_ptr<const CompiledPlan> LoadPlanHash(const Value& plan) {
  std::optional<CompiledNode> root = PlanHashLoader().Load(plan);
  if (!root) return nullptr;
  auto loaded = std::make_shared<CompiledPlan>();
  loaded->root = std::move(*root);
  loaded->work = CountWork(loaded->root);
  return loaded;
}

Value TEvaluadorFormulas::BuildExecutablePlan(std::string_view text) {
  std::shared_ptr<const CompiledPlan> compiled = Compiler::Plan(*this, text);
  return compiled != nullptr ? PlanHashOf(compiled) : Value();
}

}  // namespace corvane
