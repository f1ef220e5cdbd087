// The one evaluator of compiled formulas, for plans and for formulas without a plan alike.
//
// Each step answers a reference: to a value fixed in the tree, to an entry of the variable hash, or to the
// caller's `out`, which then holds a freshly made value; so reading a variable copies nothing. The sum and
// function nodes keep a buffer of their operands' values that is reused from one evaluation to the next.
// Arithmetic over numbers (variables, numeric constants, sums and arithmetic of them) takes a numeric route
// with no value between the steps.
//
// Operands held in place (see CompiledNode) count their nesting levels as their own nodes did. Going past the
// bound anywhere makes the whole formula answer the invalid-expression error value, so a node whose held
// operands would go past it answers that error at once instead of evaluating its other operands first.
#include <optional>

#include "evaluador/CompiledForm.h"
#include "evaluador/Rules.h"
#include "evaluador/Variables.h"

namespace corvane {
namespace {

// Lends a node's value buffer for one evaluation. A node met again further down the same evaluation (a
// formula variable whose formula is the plan's own text) gets a buffer of its own instead.
class SlotLease {
 public:
  static constexpr std::size_t kKeptTextBytes = 256;

  explicit SlotLease(const CompiledNode& node) : node_(node), borrowed_(!node.slotsBusy) {
    if (borrowed_) {
      node_.slotsBusy = true;
    } else {
      own_ = node.details->slots;  // the constant operands with them
    }
  }
  // The buffer keeps short texts and plain values for the next evaluation to write over; anything that would
  // hold memory between evaluations (a long text, a caller's array or hash) is let go.
  [[gnu::always_inline]] ~SlotLease() {
    if (!borrowed_) return;
    std::vector<Value>& slots = node_.details->slots;
    const OperandWalk walk(node_);
    for (std::size_t k = 0; k < slots.size(); ++k) {
      Value& slot = slots[k];
      const Kind kind = slot.kind();
      const bool holdsMemory = kind == Kind::Array || kind == Kind::Hash || kind == Kind::Object ||
                               (kind == Kind::Text && slot.Text().capacity() > kKeptTextBytes);
      if (holdsMemory && walk.SourceOf(k) != OperandSource::Held) slot = Value();  // never a constant
    }
    node_.slotsBusy = false;
  }
  SlotLease(const SlotLease&) = delete;
  SlotLease& operator=(const SlotLease&) = delete;

  [[nodiscard]] std::vector<Value>& slots() { return borrowed_ ? node_.details->slots : own_; }

 private:
  const CompiledNode& node_;
  bool borrowed_;
  std::vector<Value> own_;
};

}  // namespace

class CompiledEvaluator {
 public:
  CompiledEvaluator(TEvaluadorFormulas& engine, const Value& variables)
      : engine_(engine), variables_(variables), hash_(*variables.IfHash()) {}

  // A run's work is its nodes; false when the evaluation stopped, and the run is then cut off.
  bool ChargeWork(std::uint32_t units) { return engine_.ChargeWork(units); }
  Value Stopped(std::string_view text) { return engine_.StoppedValue(text); }

  const Value& Eval(const CompiledNode& node, Value& out) {
    if (node.levels == 0) return Uncounted(node, out);
    TEvaluadorFormulas::DepthGuard guard(engine_, node.levels);
    if (guard.Exceeded()) return out = engine_.ErrorValue(Value(rules::InvalidExpressionText(node.text)));
    switch (node.kind) {
      case NodeKind::Value: return node.value;
      case NodeKind::Variable: return Variable(node, out);
      case NodeKind::Comparison: return Comparison(node, out);
      case NodeKind::Not: return out = Value(!Holds(node, node.children[0]));
      case NodeKind::And:
        for (const CompiledNode& child : node.children) {
          if (!Holds(node, child)) return out = Value(false);
        }
        return out = Value(true);
      case NodeKind::Or:
        for (const CompiledNode& child : node.children) {
          if (Holds(node, child)) return out = Value(true);
        }
        return out = Value(false);
      case NodeKind::Sum: return Sum(node, out);
      case NodeKind::If: return If(node, out);
      case NodeKind::EngineFunction:
        return out = engine_.ResolverFuncionInternaMotor(node.name, node.details->arguments, variables_);
      case NodeKind::Function: return Function(node, out);
      case NodeKind::Arithmetic: return Arithmetic(node, out);
      case NodeKind::Leaf: return out = engine_.ResolverArgumentoFuncion(node.text, variables_);
      case NodeKind::Subplan: return Eval(node.details->subplan->root, out);
      case NodeKind::Failure: return out = engine_.ErrorValue(Value(node.text));
      case NodeKind::Reentry: return out = engine_.EvaluateFormulaText(node.text, variables_);
    }
    return out = Value();
  }

 private:
  // Nodes that stand for what never reached a nesting level: a fixed value, or a part evaluated through
  // EvaluarFormula, which counts its own.
  const Value& Uncounted(const CompiledNode& node, Value& out) {
    if (node.kind == NodeKind::Reentry) return out = engine_.EvaluateFormulaText(node.text, variables_);
    return node.value;
  }

  // A condition of a not, and, or or if node.
  rules::ConditionOutcome Condition(const CompiledNode& parent, const CompiledNode& child) {
    if (child.settled) return {child.value.Logical(), false};
    Value out;
    const Value& value = Eval(child, out);
    if (!parent.textConditions) return {rules::PlanTruthy(value), false};
    return rules::JudgeConditionValue(value);
  }
  bool Holds(const CompiledNode& parent, const CompiledNode& child) { return Condition(parent, child).holds; }

  // True when the operands held in place would have gone past the nesting bound as nodes of their own.
  bool HeldOperandsTooDeep(const CompiledNode& node) {
    if (node.heldLevels == 0) return false;
    const TEvaluadorFormulas::DepthGuard guard(engine_, node.heldLevels);
    return guard.Exceeded();
  }
  // The error value a held operand answered past the bound (a value node has no text of its own).
  const Value& TooDeep(Value& out) { return out = engine_.ErrorValue(Value(rules::InvalidExpressionText({}))); }

  const Value& Comparison(const CompiledNode& node, Value& out) {
    Value leftOut;
    Value rightOut;
    if (node.heldSide == HeldSide::None) {
      const Value& left = Eval(node.children[0], leftOut);
      const Value& right = Eval(node.children[1], rightOut);
      return out = Value(rules::Compare(left, node.compareOp, right));
    }
    if (HeldOperandsTooDeep(node)) return TooDeep(out);
    // The variable the node holds (with a constant side: that side's other; with two variables: the left one).
    const Value& first = node.children.empty() ? VariableAtLevel(node.variableLevels, NodeSite{node}, leftOut)
                                               : Eval(node.children[0], leftOut);
    if (node.heldSide == HeldSide::BothVariables) {
      const Value& right = VariableAtLevel(node.second.levels, SecondSite{node}, rightOut);
      return out = Value(rules::Compare(first, node.compareOp, right));
    }
    const bool heldLeft = node.heldSide == HeldSide::Left;
    return out = Value(rules::Compare(heldLeft ? node.value : first, node.compareOp, heldLeft ? first : node.value));
  }

  const Value& If(const CompiledNode& node, Value& out) {
    if (node.branches != nullptr) return HeldChoice(node, out);
    const rules::ConditionOutcome condition = Condition(node, node.children[0]);
    if (condition.invalid) return out = engine_.ErrorValue(Value(rules::InvalidChoiceText(node.text)));
    return Eval(node.children[condition.holds ? 1 : 2], out);
  }

  // A plan If holding its comparison and its branches: the comparison at the level its node counted, judged by
  // plan truthiness, then the branch at the level its node counted. Out of line, so that an If with nodes of its
  // own stays as small as it was.
  [[gnu::noinline]] const Value& HeldChoice(const CompiledNode& node, Value& out) {
    bool holds = false;
    {
      Value conditionOut;
      const TEvaluadorFormulas::DepthGuard guard(engine_, node.conditionLevels);
      holds = rules::PlanTruthy(guard.Exceeded() ? TooDeep(conditionOut) : Comparison(node, conditionOut));
    }
    const HeldBranches& branches = *node.branches;
    const Value& branch = holds ? branches.whenTrue : branches.whenFalse;
    const int levels = holds ? branches.trueLevels : branches.falseLevels;
    if (levels == 0) return branch;
    const TEvaluadorFormulas::DepthGuard guard(engine_, levels);
    return guard.Exceeded() ? TooDeep(out) : branch;
  }

  // Where a variable is read: a variable node, the second variable of a comparison, or a variable held in its
  // parent. Each gives its name, its case-insensitive key and the lookup memory (foundAt, foundInKeys,
  // foundLoosely), the names only when asked.
  struct NodeSite {
    const CompiledNode& node;
    const CompiledNode& memory() const { return node; }
    std::string_view Name() const { return node.VariableName(); }
    std::string_view Normalised() const { return node.NormalisedName(); }
    bool FormulaVariable() const { return node.formulaVariable; }
  };
  struct SecondSite {
    const CompiledNode& node;
    const SecondVariable& memory() const { return node.second; }
    std::string_view Name() const { return node.SecondName(); }
    std::string_view Normalised() const { return Name(); }  // only names in their normalised form are held
    bool FormulaVariable() const { return node.second.formulaVariable; }
  };
  struct HeldSite {
    const HeldVariable& variable;
    std::string_view parentText;
    const HeldVariable& memory() const { return variable; }
    std::string_view Name() const { return variable.Name(parentText); }
    std::string_view Normalised() const { return Name(); }  // only names in their normalised form are held
    bool FormulaVariable() const { return variable.formulaVariable; }
  };

  // Exact name first; then the case-insensitive match. Only a formula variable's text needs the engine.
  // Inlined into both callers: reading a variable is most of what a per-record formula does.
  [[gnu::always_inline]] const Value& Variable(const CompiledNode& node, Value& out) {
    return ReadVariable(NodeSite{node}, out);
  }
  // A variable held in place (by a comparison, a sum, a call, an arithmetic node), at the level its node stood.
  // Inlined into a comparison, which reads one or two (left to the compiler, a comparison's read became a call,
  // 4 % more instructions for IF(TOTAL > 1000, ...)); a sum's, a call's or an arithmetic node's held variable is
  // read through HeldOperand, out of line, so that the operand loop stays small enough to inline.
  template <typename Site>
  [[gnu::always_inline]] const Value& VariableAtLevel(int levels, const Site& site, Value& out) {
    const TEvaluadorFormulas::DepthGuard guard(engine_, levels);
    if (guard.Exceeded()) return TooDeep(out);
    return ReadVariable(site, out);
  }
  template <typename Site>
  [[gnu::always_inline]] const Value& ReadVariable(const Site& site, Value& out) {
    const Value* found = Locate(site);
    if (found == nullptr) return out = engine_.VariableNoEncontrada(site.Name());
    return VariableValue(engine_, site.Name(), site.FormulaVariable(), *found, variables_, out);
  }

  // FindVariable with a memory. Report code passes record after record with the same fields, often the very
  // same hash refilled, so the site remembers where it found its name; while the hash's keys are unchanged the entry
  // there is the one both lookups would find again, and the lookups are skipped. Inlined, with its name comparison,
  // into the variable reading and the numeric route: left to the compiler, a second caller made both out-of-line calls
  // and a plan of one variable 4 % dearer.
  template <typename Site>
  [[gnu::always_inline]] const Value* Locate(const Site& site) {
    const auto& memory = site.memory();
    const std::vector<Hash::Entry>& entries = hash_.entries();
    if (memory.foundInKeys == hash_.keysIdentity()) {
      if (memory.foundLoosely) hash_.NoteRememberedLooseLookup(site.Normalised());
      return &entries[memory.foundAt].second;
    }
    // A record laid out like the last one holds the name at the same place. Keys are unique, so a key equal to
    // the name there is the entry the exact lookup would find; only a loose match needs the lookups again.
    if (!memory.foundLoosely && memory.foundAt < entries.size() &&
        SameText(entries[memory.foundAt].first, site.Name())) {
      memory.foundInKeys = hash_.keysIdentity();
      return &entries[memory.foundAt].second;
    }
    std::size_t position = hash_.Position(site.Name());
    const bool loosely = position == Hash::npos;
    if (loosely) position = hash_.PositionNormalised(site.Normalised());
    if (position == Hash::npos) return nullptr;
    memory.foundInKeys = hash_.keysIdentity();
    memory.foundAt = static_cast<std::uint32_t>(position);
    memory.foundLoosely = loosely;
    return &entries[position].second;
  }

  // An operand of a sum, a call or an arithmetic node that is evaluated: its child node or its held variable.
  const Value& EvalOperand(const CompiledNode& node, OperandWalk& walk, OperandSource source, Value& out) {
    if (source == OperandSource::Variable) {
      return HeldOperand(walk.NextVariable(), node.text, out);
    }
    return Eval(walk.NextChild(), out);
  }
  [[gnu::noinline]] const Value& HeldOperand(const HeldVariable& variable, std::string_view parentText, Value& out) {
    return VariableAtLevel(variable.levels, HeldSite{variable, parentText}, out);
  }

  // Assigning into a slot that already holds a text of the same size reuses its storage.
  [[gnu::always_inline]] void FillSlots(const CompiledNode& node, std::vector<Value>& slots) {
    OperandWalk walk(node);
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const OperandSource source = walk.SourceOf(k);
      if (source == OperandSource::Held) continue;
      Value& slot = slots[k];
      const Value& value = EvalOperand(node, walk, source, slot);
      if (&value != &slot) slot = value;
    }
  }

  // Every operand is evaluated, always.
  const Value& Sum(const CompiledNode& node, Value& out) {
    if (HeldOperandsTooDeep(node)) return TooDeep(out);
    SlotLease lease(node);
    FillSlots(node, lease.slots());
    if (rules::AllNumbers(lease.slots())) {
      out.SetNumber(rules::SumOfNumbers(lease.slots()));
      return out;
    }
    if (std::optional<Value> result = rules::SumOrConcatenate(lease.slots())) return out = std::move(*result);
    return out = engine_.ErrorValue(Value(rules::InvalidExpressionText(node.text)));
  }

  const Value& Function(const CompiledNode& node, Value& out) {
    if (HeldOperandsTooDeep(node)) return TooDeep(out);
    SlotLease lease(node);
    FillSlots(node, lease.slots());
    return out = engine_.CallLibrary(node.name, lease.slots());
  }

  // Left to right over the operands; a failing step names its own operand. While every value is a number the
  // running result stays a plain number.
  const Value& Arithmetic(const CompiledNode& node, Value& out) {
    if (HeldOperandsTooDeep(node)) return TooDeep(out);
    if (NumericRouteFits(node)) {
      NumberValue result;
      if (NumericArithmetic(node, result)) {
        out.SetNumber(result);
        return out;
      }
    }
    OperandCursor cursor{node};
    // One scratch value for every operand: a number is taken out of it before the next operand is evaluated.
    Value scratch;
    const Value& first = NextOperand(cursor, scratch);
    if (!first.IsNumber()) return ArithmeticFrom(cursor, first, out);
    NumberValue running = first.Num();
    while (cursor.k < cursor.count) {
      const Value& operand = NextOperand(cursor, scratch);
      if (!operand.IsNumber()) return ArithmeticFrom(cursor, Value(running), out, &operand);
      running = rules::ArithmeticStepOnNumbers(running, node.details->ops[cursor.k - 1], operand.Num());
    }
    out.SetNumber(IntegerIfWhole(running));
    return out;
  }

  // ---- The numeric route ----------------------------------------------------------------------------------
  // A node whose every part reads as a number is computed on numbers alone, with no value, nesting guard or
  // buffer per part: the steps are the ones the general route takes when every value is a number, in the same
  // order, so the result is the same. Reading a variable has no effect beyond the lookup, so when some value
  // turns out not to be a number the route gives up and the general route evaluates the node from the start.
  // It is taken only when the deepest part stays within the nesting bound, where no guard below would fire.
  bool NumericRouteFits(const CompiledNode& node) const {
    return node.numericLevels != 0 && engine_.HasDepthFor(node.numericLevels - node.levels);
  }

  bool NumericPart(const CompiledNode& node, NumberValue& result) {
    switch (node.kind) {
      case NodeKind::Variable: return NumberIn(Locate(NodeSite{node}), result);
      case NodeKind::Value: return NumberIn(&node.value, result);
      case NodeKind::Arithmetic: return NumericArithmetic(node, result);
      case NodeKind::Sum: return NumericSum(node, result);
      case NodeKind::Subplan: return NumericPart(node.details->subplan->root, result);
      default: return false;
    }
  }
  static bool NumberIn(const Value* value, NumberValue& result) {
    if (value == nullptr || !value->IsNumber()) return false;
    result = value->Num();
    return true;
  }
  // Operand k of a sum or an arithmetic node: the next child, the next held variable, or the constant held in
  // its slot.
  bool NumericOperand(const CompiledNode& node, OperandWalk& walk, std::size_t k, NumberValue& result) {
    switch (walk.SourceOf(k)) {
      case OperandSource::Child: return NumericPart(walk.NextChild(), result);
      case OperandSource::Variable: return NumberIn(Locate(HeldSite{walk.NextVariable(), node.text}), result);
      case OperandSource::Held: break;
    }
    return NumberIn(&node.details->slots[k], result);
  }

  // As Arithmetic: the first value as it is, then each step on the numeric readings; a whole result is an integer.
  bool NumericArithmetic(const CompiledNode& node, NumberValue& result) {
    const std::string& ops = node.details->ops;
    OperandWalk walk(node);
    NumberValue running;
    if (ops.empty() || !NumericOperand(node, walk, 0, running)) return false;
    for (std::size_t k = 1; k < ops.size(); ++k) {
      NumberValue operand;
      if (!NumericOperand(node, walk, k, operand)) return false;
      running = rules::ArithmeticStepOnNumbers(running, ops[k], operand);
    }
    result = IntegerIfWhole(running);
    return true;
  }

  // As rules::SumOfNumbers over the operands' values.
  bool NumericSum(const CompiledNode& node, NumberValue& result) {
    const std::size_t count = node.details->slots.size();
    OperandWalk walk(node);
    NumberValue total = rules::kEmptyNumberSum;
    for (std::size_t k = 0; k < count; ++k) {
      NumberValue operand;
      if (!NumericOperand(node, walk, k, operand)) return false;
      rules::AddToNumberSum(total, operand);
    }
    result = IntegerIfWhole(total);
    return true;
  }

  // An arithmetic node's operands in order, counted so that a failing step can name its own.
  struct OperandCursor {
    const CompiledNode& node;
    OperandWalk walk{node};
    std::size_t count = node.details->ops.size();
    std::size_t k = 0;  // the next operand
  };
  const Value& NextOperand(OperandCursor& cursor, Value& out) {
    const std::size_t k = cursor.k++;
    const OperandSource source = cursor.walk.SourceOf(k);
    if (source == OperandSource::Held) return cursor.node.details->slots[k];
    return EvalOperand(cursor.node, cursor.walk, source, out);
  }

  // The general steps on from the cursor, with any kind of running result; `evaluated` is the operand just
  // before the cursor when the caller evaluated it already.
  const Value& ArithmeticFrom(OperandCursor& cursor, Value running, Value& out, const Value* evaluated = nullptr) {
    const NodeDetails& details = *cursor.node.details;
    while (evaluated != nullptr || cursor.k < cursor.count) {
      Value operandOut;
      const Value& operand = evaluated != nullptr ? *evaluated : NextOperand(cursor, operandOut);
      evaluated = nullptr;
      const std::size_t k = cursor.k - 1;
      std::optional<Value> next = rules::ArithmeticStep(running, details.ops[k], operand, engine_.oFuncFormulas.get());
      if (!next) return out = engine_.ErrorValue(Value(rules::InvalidExpressionText(details.arguments[k])));
      running = std::move(*next);
    }
    return out = rules::ArithmeticResult(std::move(running));
  }

  TEvaluadorFormulas& engine_;
  const Value& variables_;
  const Hash& hash_;
};

Value RunCompiled(TEvaluadorFormulas& engine, const CompiledPlan& plan, const Value& variables) {
  CompiledEvaluator evaluator(engine, variables);
  if (!evaluator.ChargeWork(plan.work)) return evaluator.Stopped(plan.text);
  Value out;
  const Value& result = evaluator.Eval(plan.root, out);
  if (&result == &out) return out;
  return result;
}

}  // namespace corvane
