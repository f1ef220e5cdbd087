// Simple accumulators: a conditional total IF(condition, value, 0) reduced to a small fixed-shape array that
// report code keeps per total and evaluates with two cheap calls per record.
//
//   accumulator = { conditions, true operand, false operand }
//   condition   = { left operand, operator text, right operand }     (all must hold)
//   operand     = { 1, constant }  or  { 2, qualified variable name }
//
// Only comparisons of qualified variables (names with a ".") and constants joined by .AND. reduce, and only
// plain variables or constants as branches: evaluating the accumulator then costs one hash lookup per operand
// and one comparison per condition, with no formula text, no plan walk and no formula-variable resolution.

#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "evaluador/Variables.h"

namespace corvane {

namespace {

constexpr double kConstantOperand = 1;
constexpr double kVariableOperand = 2;

Value MakeArray(std::initializer_list<Value> elements) { return Value::NewArray(Array(elements)); }

// The accumulator's three elements, or nullptr when it is malformed.
const Array* AccumulatorElements(const Value& accumulator) {
  const Array* elements = accumulator.IfArray();
  return elements != nullptr && elements->size() >= 3 ? elements : nullptr;
}

bool IsOperandKind(const Value& kind, double expected) { return kind.IsNumber() && kind.Number() == expected; }

}  // namespace

// ---- Reducing a plan ---------------------------------------------------------------------------------------

Value TEvaluadorFormulas::CompileSimpleAccumulatorPlan(const Value& plan) {
  if (!plan.IsHash()) return {};
  const Value tipo = HashGet(plan, "tipo");
  if (!tipo.IsText() || tipo.Text() != "if") return {};
  Value conditions = BuildSimpleAccumulatorConditions(HashGet(plan, "condition"));
  Value whenTrue = BuildSimpleAccumulatorOperand(HashGet(plan, "true"));
  Value whenFalse = BuildSimpleAccumulatorOperand(HashGet(plan, "false"));
  const Array* triples = conditions.IfArray();
  if (triples == nullptr || triples->empty() || !whenTrue.IsArray() || !whenFalse.IsArray()) return {};
  return MakeArray({std::move(conditions), std::move(whenTrue), std::move(whenFalse)});
}

// A comparison gives one condition; a conjunction the conditions of all its parts, in order. Anything else
// (an .OR., a negation, a bare variable) does not reduce.
Value TEvaluadorFormulas::BuildSimpleAccumulatorConditions(const Value& node) {
  if (!node.IsHash()) return {};
  const Value tipo = HashGet(node, "tipo");
  const std::string_view kind = tipo.IsText() ? std::string_view(tipo.Text()) : std::string_view();
  if (kind == "comparison") {
    Value left = BuildSimpleAccumulatorOperand(HashGet(node, "left"));
    Value right = BuildSimpleAccumulatorOperand(HashGet(node, "right"));
    if (!left.IsArray() || !right.IsArray()) return {};
    return MakeArray({MakeArray({std::move(left), HashGet(node, "operator"), std::move(right)})});
  }
  if (kind == "and") {
    const Value children = HashGet(node, "children");
    const Array* parts = children.IfArray();
    if (parts == nullptr) return {};
    Array triples;
    for (const Value& child : *parts) {
      const Value conditions = BuildSimpleAccumulatorConditions(child);
      const Array* childTriples = conditions.IfArray();
      if (childTriples == nullptr) return {};
      triples.insert(triples.end(), childTriples->begin(), childTriples->end());
    }
    return Value::NewArray(std::move(triples));
  }
  return {};
}

// A constant, or a qualified variable that is not a formula variable; a computed branch does not reduce.
Value TEvaluadorFormulas::BuildSimpleAccumulatorOperand(const Value& node) {
  if (!node.IsHash()) return {};
  const Value tipo = HashGet(node, "tipo");
  const std::string_view kind = tipo.IsText() ? std::string_view(tipo.Text()) : std::string_view();
  if (kind == "value") return MakeArray({Value::Integer(kConstantOperand), HashGet(node, "valor")});
  if (kind != "variable") return {};
  const std::string name = ValorAString(HashGet(node, "nombre"));
  const std::string upper = UpperAscii(name);
  if (name.empty() || name.find('.') == std::string::npos || StartsWith(upper, "VAR.") || StartsWith(upper, "SUM.")) {
    return {};
  }
  return MakeArray({Value::Integer(kVariableOperand), Value(name)});
}

// ---- Evaluating --------------------------------------------------------------------------------------------

namespace {

// The operand's value without copying it: the constant itself or the variable as every route reads it. A
// variable missing from the hash reads as the plan reads it, the not-found text, so that the accumulator
// answers what its plan answers record by record; unlike the plan it records nothing as the last error.
// Reduction refuses formula variables; one in a hand-made accumulator still resolves as in a formula.
const Value& OperandValue(TEvaluadorFormulas& engine, const Value& operand, const Hash& variables,
                          const Value& variablesValue, Value& out) {
  const Array* parts = operand.IfArray();
  if (parts == nullptr || parts->size() < 2) return out = Value();
  const Value* second = &(*parts)[1];
  if (IsOperandKind((*parts)[0], kConstantOperand)) return *second;
  std::string spelled;
  const std::string* name = second->IfText();
  if (name == nullptr) name = &(spelled = ValorAString(*second));
  const Value* found = FindVariable(variables, *name);
  if (found == nullptr) return out = Value(rules::NotFoundText(*name));
  return VariableValue(engine, *name, rules::IsFormulaVariableName(*name), *found, variablesValue, out);
}

}  // namespace

Value TEvaluadorFormulas::EvaluateSimpleAccumulatorOperand(const Value& operand, const Value& variables) {
  const Value& vars = VariablesOrEmpty(variables);
  Value out;
  return OperandValue(*this, operand, *vars.IfHash(), vars, out);
}

bool TEvaluadorFormulas::EvaluateSimpleAccumulatorCondition(const Value& accumulator, const Value& variables) {
  const Array* elements = AccumulatorElements(accumulator);
  if (elements == nullptr) return false;
  const Array* triples = (*elements)[0].IfArray();
  if (triples == nullptr) return false;
  const Value& vars = VariablesOrEmpty(variables);
  const Hash& hash = *vars.IfHash();
  for (const Value& triple : *triples) {
    const Array* parts = triple.IfArray();
    if (parts == nullptr || parts->size() < 3) return false;
    const std::string* op = (*parts)[1].IfText();
    if (op == nullptr) return false;
    Value leftOut;
    Value rightOut;
    const Value& left = OperandValue(*this, (*parts)[0], hash, vars, leftOut);
    const Value& right = OperandValue(*this, (*parts)[2], hash, vars, rightOut);
    // Where the plan would stop the report (an ordering of two values without order, such as two nils), the
    // accumulator only says that the condition does not hold.
    const rules::CompareOp compareOp = rules::ParseCompareOp(*op);
    if (rules::CompareRaises(left, compareOp, right) || !rules::Compare(left, compareOp, right)) return false;
  }
  return true;
}

Value TEvaluadorFormulas::EvaluateSimpleAccumulatorValue(const Value& accumulator, bool condition,
                                                        const Value& variables) {
  const Array* elements = AccumulatorElements(accumulator);
  if (elements == nullptr) return {};
  return EvaluateSimpleAccumulatorOperand((*elements)[condition ? 1 : 2], variables);
}

// True when the false branch is the constant number 0, so that report code may skip the value call for
// records whose condition fails. The text "0", nil and variables do not count.
bool TEvaluadorFormulas::SimpleAccumulatorFalseIsZero(const Value& accumulator) const {
  const Array* elements = AccumulatorElements(accumulator);
  if (elements == nullptr) return false;
  const Array* operand = (*elements)[2].IfArray();
  if (operand == nullptr || operand->size() < 2 || !IsOperandKind((*operand)[0], kConstantOperand)) return false;
  const Value& constant = (*operand)[1];
  return constant.IsNumber() && constant.Number() == 0.0;
}

}  // namespace corvane
