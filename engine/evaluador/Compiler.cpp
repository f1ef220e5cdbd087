// The compiler: classification nodes into compiled nodes, level by level, under one policy (Compiler.h).
#include "evaluador/Compiler.h"

#include <utility>

#include "evaluador/Rules.h"

namespace corvane {
namespace {

using Classified = ClassificationNode::Kind;

CompiledNode ValueNode(Value value) {
  CompiledNode node;
  node.kind = NodeKind::Value;
  node.value = std::move(value);
  return node;
}

// A value no evaluation level reached: an empty part, or a condition settled by its words.
CompiledNode Fixed(Value value) {
  CompiledNode node = ValueNode(std::move(value));
  node.levels = 0;
  return node;
}

// A part nested deeper than any evaluation may go: evaluated through EvaluarFormula, which cuts it off.
CompiledNode Reentry(std::string_view text) {
  CompiledNode node;
  node.kind = NodeKind::Reentry;
  node.levels = 0;
  node.text = text;
  return node;
}

// A plan of one node (a variable or a value) is copied in place of the part, counting the part's level and the
// plan's own; a larger plan is shared.
CompiledNode Subplan(std::shared_ptr<const CompiledPlan> plan) {
  if (plan->root.kind == NodeKind::Value || plan->root.kind == NodeKind::Variable) {
    CompiledNode leaf = plan->root;
    leaf.levels = 2;
    return leaf;
  }
  CompiledNode node;
  node.kind = NodeKind::Subplan;
  node.text = plan->text;
  NodeDetails& details = node.Details();
  details.subplan = plan.get();
  details.textHolder = std::move(plan);
  return node;
}

// An error value fixed by the text; the node holds the error text itself.
CompiledNode Failure(std::string error) {
  auto held = std::make_shared<const std::string>(std::move(error));
  CompiledNode node;
  node.kind = NodeKind::Failure;
  node.text = *held;
  node.Details().textHolder = std::move(held);
  return node;
}

}  // namespace

std::nullopt_t Compiler::Refuse(std::string_view part, std::string reason) {
  if (!refusal_) refusal_ = PlanRefusal{std::string(part), std::move(reason)};
  return std::nullopt;
}

std::optional<CompiledNode> Compiler::Node(std::string_view text, int depth) {
  if (Planning() && depth > TEvaluadorFormulas::kMaxNestingDepth) {
    return Refuse(text, "nested deeper than a plan may go");
  }
  const ClassificationNodePtr c = engine_.PlanFormula(text);
  CompiledNode node;
  if (!Planning()) {
    // The form holds its own text; a part classified from another text keeps that one alive.
    if (c->source.get() != source_) node.Details().textHolder = c;
    node.text = text;
  }
  switch (c->kind) {
    case Classified::Literal:
    case Classified::Leaf:
      if (!Planning()) {
        node.kind = NodeKind::Leaf;
        return node;
      }
      return Leaf(*c, text);
    case Classified::Comparison: return Comparison(std::move(node), *c, depth);
    case Classified::Not: {
      // The negated text keeps the blanks after the "!" or "NOT"; the walk reads it trimmed, and so must the
      // plan, or "! ! 1 == 2" would be classified as a comparison of "! 1" with 2.
      const std::string_view negated[] = {Planning() ? TrimView(c->negated) : c->negated};
      return Conditions(std::move(node), NodeKind::Not, negated, depth);
    }
    case Classified::And: return Conditions(std::move(node), NodeKind::And, c->parts, depth);
    case Classified::Or: return Conditions(std::move(node), NodeKind::Or, c->parts, depth);
    case Classified::Sum:
      if (Planning()) {
        // named by the error value of an overlong concatenation; its variables are held as ranges of it
        node.text = text;
        node.Details().textHolder = c;
      }
      return Operands(std::move(node), NodeKind::Sum, c->parts, depth);
    case Classified::Arithmetic:
      if (Planning()) return Refuse(text, "subtraction, multiplication and division are evaluated without a plan");
      return Arithmetic(std::move(node), *c, depth);
    case Classified::Call: return Call(std::move(node), c, text, depth);
  }
  return node;
}

CompiledNode Compiler::Part(std::string_view part, int depth) {
  const std::string_view text = scanner::FormulaKeyText(part);
  if (text.empty()) return Fixed(Value(""));
  // Deeper than any evaluation may go: EvaluarFormula cuts the part off when it is reached.
  if (depth > TEvaluadorFormulas::kMaxNestingDepth) return Reentry(text);
  if (policy_ == CompilePolicy::Form) {
    const FormulaCaches::PlanSlot& entry = engine_.CachedPlanEntry(text);
    if (entry.HasPlan()) return Subplan(std::static_pointer_cast<const CompiledPlan>(entry.form));
  }
  return *Node(text, depth);  // a form always compiles
}

std::optional<CompiledNode> Compiler::Child(std::string_view text, int depth) {
  if (Planning()) return Node(text, depth + 1);
  return Part(text, depth + 1);
}

std::optional<CompiledNode> Compiler::Condition(std::string_view text, int depth) {
  if (Planning()) return Node(text, depth + 1);
  if (const std::optional<bool> word = rules::ConditionTextShortcut(text)) {
    CompiledNode node = Fixed(Value(*word));
    node.settled = true;
    return node;
  }
  return Part(text, depth + 1);
}

// Plan: a literal is fixed now, as is a condition word or a constant; an identifier stays a variable name.
std::optional<CompiledNode> Compiler::Leaf(const ClassificationNode& c, std::string_view text) {
  if (c.kind == Classified::Literal) return ValueNode(engine_.ResolverArgumentoFuncion(text, noVariables_));
  if (const std::optional<bool> word = rules::ConditionWord(text)) return ValueNode(*word);
  if (engine_.EsConstante(text)) return ValueNode(engine_.ValorConstante(text));
  if (!TEvaluadorFormulas::IsIdentifier(text)) {
    const std::string_view written = TrimView(text);
    // A parenthesised group is built as it stands in its parent, a leaf that is no name.
    if (!written.empty() && written.front() == '(') {
      return Refuse(text, "a group in its own parentheses inside a larger formula has no plan");
    }
    if (!written.empty() && written.front() == '@') return Refuse(text, "an \"@\" reference has no plan");
    return Refuse(text, "this operand is neither a literal, a condition word, a constant nor a name");
  }
  CompiledNode node;
  node.kind = NodeKind::Variable;
  std::string name = Trim(text);
  std::string normalised = UpperAscii(name);
  node.SetVariableName(std::move(name), std::move(normalised));
  node.formulaVariable = rules::IsFormulaVariableName(node.name);
  return node;
}

std::optional<CompiledNode> Compiler::Comparison(CompiledNode node, const ClassificationNode& c, int depth) {
  std::optional<CompiledNode> left = Child(c.comparison.left, depth);
  if (!left) return std::nullopt;
  std::optional<CompiledNode> right = Child(c.comparison.right, depth);
  if (!right) return std::nullopt;
  node.kind = NodeKind::Comparison;
  node.SetOperator(c.comparison.op);
  node.children.reserve(2);
  node.children.push_back(std::move(*left));
  node.children.push_back(std::move(*right));
  PlaceOperands(node);
  return node;
}

// NOT, .AND. and .OR.: their parts are conditions, judged as condition texts outside plans.
std::optional<CompiledNode> Compiler::Conditions(CompiledNode node, NodeKind kind,
                                                 std::span<const std::string_view> texts, int depth) {
  node.kind = kind;
  node.textConditions = !Planning();
  node.children.reserve(texts.size());
  for (const std::string_view text : texts) {
    std::optional<CompiledNode> part = Condition(text, depth);
    if (!part) return std::nullopt;
    node.children.push_back(std::move(*part));
  }
  return node;
}

// The operands of a sum or a library call. In a plan every operand must have a plan, and an empty argument of
// a call is the empty text, not a condition word. The children are reserved once: a node is a few hundred
// bytes, so the children of a long chain outgrow what the heap serves from its pool, and every regrowth would
// map fresh pages and copy the chain again.
std::optional<CompiledNode> Compiler::Operands(CompiledNode node, NodeKind kind,
                                               std::span<const std::string_view> texts, int depth) {
  node.kind = kind;
  node.children.reserve(texts.size());
  for (const std::string_view text : texts) {
    if (Planning() && kind == NodeKind::Function && text.empty()) {
      node.children.push_back(ValueNode(Value("")));
      continue;
    }
    std::optional<CompiledNode> part = Child(text, depth);
    if (!part) return std::nullopt;
    node.children.push_back(std::move(*part));
  }
  PlaceOperands(node);
  return node;
}

// Form, Walk: "-", "*" and "/" left to right, each operand with the operator written before it.
std::optional<CompiledNode> Compiler::Arithmetic(CompiledNode node, const ClassificationNode& c, int depth) {
  node.kind = NodeKind::Arithmetic;
  NodeDetails& details = node.Details();
  node.children.reserve(c.pairs.size());
  details.arguments.reserve(c.pairs.size());
  for (const ArithmeticPart& pair : c.pairs) {
    node.children.push_back(Part(pair.operand, depth + 1));
    details.ops.push_back(pair.op);
    details.arguments.push_back(pair.operand);
  }
  PlaceOperands(node);
  return node;
}

// IF / IIF / COND choose; the engine's own functions take their argument texts, unevaluated, so the arguments
// are kept, not compiled; the library gets the arguments evaluated left to right.
std::optional<CompiledNode> Compiler::Call(CompiledNode node, const ClassificationNodePtr& c, std::string_view text,
                                           int depth) {
  switch (rules::RouteOfCall(c->key, c->name)) {
    case rules::CallRoute::Choice: return Choice(std::move(node), *c, text, depth);
    case rules::CallRoute::EngineInternal: {
      node.kind = NodeKind::EngineFunction;
      node.name = c->name;
      NodeDetails& details = node.Details();
      if (Planning()) details.textHolder = c;
      details.arguments = c->arguments;
      return node;
    }
    case rules::CallRoute::Library: break;
  }
  node.name = c->name;
  return Operands(std::move(node), NodeKind::Function, c->arguments, depth);
}

std::optional<CompiledNode> Compiler::Choice(CompiledNode node, const ClassificationNode& c, std::string_view text,
                                             int depth) {
  if (c.arguments.size() != 3) {
    if (!Planning()) return Failure(rules::InvalidChoiceText(text));
    return Refuse(text, c.name + " with " + std::to_string(c.arguments.size()) +
                            " arguments: only a choice with exactly three arguments has a plan");
  }
  node.kind = NodeKind::If;
  node.textConditions = !Planning();
  node.children.reserve(3);
  std::optional<CompiledNode> condition = Condition(c.arguments[0], depth);
  if (!condition) return std::nullopt;
  node.children.push_back(std::move(*condition));
  for (const std::string_view branch : {c.arguments[1], c.arguments[2]}) {
    std::optional<CompiledNode> part = Child(branch, depth);
    if (!part) return std::nullopt;
    node.children.push_back(std::move(*part));
  }
  PlaceOperands(node);
  return node;
}

// The plan's nodes point into the held copy of the text, never into the caller's.
std::shared_ptr<const CompiledPlan> Compiler::Plan(TEvaluadorFormulas& engine, std::string_view text,
                                                   PlanRefusal* refusal) {
  auto [holder, held] = engine.HoldText(text);
  const FormulaCaches::TextPin pin(engine.formulaCaches_, holder);
  Compiler compiler(engine, CompilePolicy::Plan, holder.get());
  std::optional<CompiledNode> root = compiler.Node(held, 0);
  if (!root) {
    if (refusal != nullptr && compiler.refusal_) *refusal = *compiler.refusal_;
    return nullptr;
  }
  auto compiled = std::make_shared<CompiledPlan>();
  compiled->root = std::move(*root);
  compiled->work = CountWork(compiled->root);
  compiled->source = std::move(holder);
  compiled->text = held;
  return compiled;
}

std::shared_ptr<const CompiledPlan> Compiler::Form(TEvaluadorFormulas& engine,
                                                   std::shared_ptr<const std::string> source, std::string_view text,
                                                   CompilePolicy policy) {
  auto form = std::make_shared<CompiledPlan>();
  form->source = std::move(source);
  form->text = text;
  form->root = *Compiler(engine, policy, form->source.get()).Node(text, 0);
  form->work = CountWork(form->root);
  return form;
}

PlanRefusal Compiler::WhyNoPlan(TEvaluadorFormulas& engine, std::string_view text) {
  PlanRefusal refusal;
  if (Plan(engine, text, &refusal) != nullptr) return {};
  return refusal;
}

}  // namespace corvane
