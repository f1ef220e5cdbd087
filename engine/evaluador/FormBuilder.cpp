// The form builder: the compiled form of a formula without plan, made once and run per record.
//
// It compiles exactly what the direct walk does with the text. Every part is taken as EvaluarFormula takes a
// text of its own (trimmed, outer parentheses removed, the empty text answering the empty text), and with
// plans in use a part that has a plan becomes that plan, one nesting level down, as the walk's re-entry gave
// it. Parts without a plan are compiled in turn; conditions are judged as condition texts, IF, IIF and COND
// with other than three arguments fail as the walk fails them, and "-", "*" and "/" are arithmetic nodes.
#include "evaluador/CompiledForm.h"
#include "evaluador/Rules.h"

namespace corvane {

using Classified = ClassificationNode::Kind;

// A friend of the engine: it reads the plan cache for the parts that have a plan.
class FormBuilder {
 public:
  FormBuilder(TEvaluadorFormulas& engine, const std::string* source, bool usePlans)
      : engine_(engine), source_(source), usePlans_(usePlans) {}

  // A part as EvaluarFormula would evaluate it on its own, `depth` levels below the formula's root.
  CompiledNode Part(std::string_view part, int depth) {
    const std::string_view text = scanner::FormulaKeyText(part);
    if (text.empty()) return Fixed(Value(""));
    // Deeper than any evaluation may go: EvaluarFormula cuts the part off when it is reached.
    if (depth > TEvaluadorFormulas::kMaxNestingDepth) return Reentry(text);
    if (usePlans_) {
      const FormulaCaches::PlanSlot& entry = engine_.CachedPlanEntry(text);
      if (entry.HasPlan()) return Subplan(std::static_pointer_cast<const CompiledPlan>(entry.form));
    }
    return Walk(text, depth);
  }

  // The node of a stripped text evaluated without plan.
  CompiledNode Walk(std::string_view text, int depth) {
    const ClassificationNodePtr c = engine_.PlanFormula(text);
    CompiledNode node;
    // The form holds its own text; a part classified from another text keeps that one alive.
    if (c->source.get() != source_) node.Details().textHolder = c;
    node.text = text;
    switch (c->kind) {
      case Classified::Literal:
      case Classified::Leaf:
        node.kind = NodeKind::Leaf;
        return node;
      case Classified::Not:
        node.kind = NodeKind::Not;
        node.textConditions = true;
        node.children.push_back(Condition(c->negated, depth));
        return node;
      case Classified::Or:
      case Classified::And:
        node.kind = c->kind == Classified::Or ? NodeKind::Or : NodeKind::And;
        node.textConditions = true;
        node.children.reserve(c->parts.size());
        for (const std::string_view part : c->parts) node.children.push_back(Condition(part, depth));
        return node;
      case Classified::Comparison:
        node.kind = NodeKind::Comparison;
        node.SetOperator(c->comparison.op);
        node.children.push_back(Part(c->comparison.left, depth + 1));
        node.children.push_back(Part(c->comparison.right, depth + 1));
        PlaceOperands(node);
        return node;
      case Classified::Sum:
        node.kind = NodeKind::Sum;
        AddParts(node, c->parts, depth);
        return node;
      case Classified::Arithmetic:
        return Arithmetic(std::move(node), *c, depth);
      case Classified::Call:
        return Call(std::move(node), *c, depth);
    }
    return node;
  }

 private:
  static CompiledNode Fixed(Value value) {
    CompiledNode node;
    node.kind = NodeKind::Value;
    node.levels = 0;
    node.value = std::move(value);
    return node;
  }

  static CompiledNode Reentry(std::string_view text) {
    CompiledNode node;
    node.kind = NodeKind::Reentry;
    node.levels = 0;
    node.text = text;
    return node;
  }

  // A plan of one node (a variable or a value) is copied in place of the part, counting the part's level and the
  // plan's own; a larger plan is shared.
  static CompiledNode Subplan(std::shared_ptr<const CompiledPlan> plan) {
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

  // A condition written as a text: settled by its words when it is empty or one, else evaluated as a part.
  CompiledNode Condition(std::string_view text, int depth) {
    if (const std::optional<bool> word = rules::ConditionTextShortcut(text)) {
      CompiledNode node = Fixed(Value(*word));
      node.settled = true;
      return node;
    }
    return Part(text, depth + 1);
  }

  void AddParts(CompiledNode& node, std::span<const std::string_view> parts, int depth) {
    node.children.reserve(parts.size());
    for (const std::string_view part : parts) node.children.push_back(Part(part, depth + 1));
    PlaceOperands(node);
  }

  CompiledNode Arithmetic(CompiledNode node, const ClassificationNode& c, int depth) {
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

  // IF / IIF / COND choose; the engine's own functions take their argument texts; the library gets the
  // arguments evaluated left to right, an empty one as the empty text.
  CompiledNode Call(CompiledNode node, const ClassificationNode& c, int depth) {
    switch (rules::RouteOfCall(c.key, c.name)) {
      case rules::CallRoute::Choice:
        if (c.arguments.size() != 3) return Failure(rules::InvalidChoiceText(node.text));
        node.kind = NodeKind::If;
        node.textConditions = true;
        node.children.push_back(Condition(c.arguments[0], depth));
        node.children.push_back(Part(c.arguments[1], depth + 1));
        node.children.push_back(Part(c.arguments[2], depth + 1));
        return node;
      case rules::CallRoute::EngineInternal:
        node.kind = NodeKind::EngineFunction;
        node.name = c.name;
        node.Details().arguments = c.arguments;
        return node;
      case rules::CallRoute::Library:
        break;
    }
    node.kind = NodeKind::Function;
    node.name = c.name;
    AddParts(node, c.arguments, depth);
    return node;
  }

  // The error text is held by the node itself.
  CompiledNode Failure(std::string error) {
    auto held = std::make_shared<const std::string>(std::move(error));
    CompiledNode node;
    node.kind = NodeKind::Failure;
    node.text = *held;
    node.Details().textHolder = std::move(held);
    return node;
  }

  TEvaluadorFormulas& engine_;
  const std::string* source_;
  bool usePlans_;
};

std::shared_ptr<const CompiledPlan> BuildCompiledForm(TEvaluadorFormulas& engine,
                                                      std::shared_ptr<const std::string> source, std::string_view text,
                                                      bool usePlans) {
  auto form = std::make_shared<CompiledPlan>();
  form->source = std::move(source);
  form->text = text;
  form->root = FormBuilder(engine, form->source.get(), usePlans).Walk(text, 0);
  return form;
}

}  // namespace corvane
