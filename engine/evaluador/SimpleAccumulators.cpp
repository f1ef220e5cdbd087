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

#include "evaluador/Accumulators.h"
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
//
// Each step gives what it reduced to, or nil and why not: the accumulator and the reason it is refused are
// one reading of the plan, so the tools say exactly what the engine does.

namespace {

struct Reduced {
  Value value;          // nil when refused
  std::string refusal;  // why, when refused and there is something to say
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string_view KindOf(const Value& node) {
  const Value* tipo = node.IsHash() ? HashLookup(*node.IfHash(), "tipo") : nullptr;
  return tipo != nullptr && tipo->IsText() ? std::string_view(tipo->Text()) : std::string_view();
}

// A constant, or a qualified variable that is not a formula variable; a computed branch does not reduce.
Reduced ReduceOperand(const Value& node, std::string_view where) {
  const std::string_view kind = KindOf(node);
  if (kind == "value") return {MakeArray({Value::Integer(kConstantOperand), HashGet(node, "valor")}), {}};
  const std::string place(where);
  if (kind != "variable") {
    return {{}, place + " is computed (a " + std::string(kind) + " plan node); only a name or a constant reduces"};
  }
  const std::string name = ValorAString(HashGet(node, "nombre"));
  if (name.find('.') == std::string::npos) {
    return {{}, place + " " + Quoted(name) + " has no \".\": only qualified names such as OMEMQUERY.iva reduce"};
  }
  // Checked in any letter case: a reduced operand is read without formula-variable resolution.
  const std::string upper = UpperAscii(name);
  if (StartsWith(upper, "VAR.") || StartsWith(upper, "SUM.")) {
    return {{}, place + " " + Quoted(name) + " is a formula variable; formula variables do not reduce"};
  }
  return {MakeArray({Value::Integer(kVariableOperand), Value(name)}), {}};
}

// A comparison gives one condition; a conjunction the conditions of all its parts, in order. Anything else
// (an .OR., a negation, a bare variable) does not reduce.
Reduced ReduceConditions(const Value& node) {
  const std::string_view kind = KindOf(node);
  if (kind == "comparison") {
    Reduced left = ReduceOperand(HashGet(node, "left"), "the compared operand");
    if (left.value.IsNil()) return left;
    Reduced right = ReduceOperand(HashGet(node, "right"), "the compared operand");
    if (right.value.IsNil()) return right;
    return {MakeArray({MakeArray({std::move(left.value), HashGet(node, "operator"), std::move(right.value)})}), {}};
  }
  if (kind == "and") {
    const Value children = HashGet(node, "children");
    const Array* parts = children.IfArray();
    if (parts == nullptr) return {};
    Array triples;
    for (const Value& child : *parts) {
      Reduced conditions = ReduceConditions(child);
      const Array* childTriples = conditions.value.IfArray();
      if (childTriples == nullptr) return conditions;
      triples.insert(triples.end(), childTriples->begin(), childTriples->end());
    }
    return {Value::NewArray(std::move(triples)), {}};
  }
  return {{},
          "the condition is a " + std::string(kind) + " plan node; only comparisons, alone or joined by .AND., reduce"};
}

}  // namespace

AccumulatorReduction ReduceToAccumulator(const Value& plan) {
  Reduced conditions = ReduceConditions(HashGet(plan, "condition"));
  Reduced whenTrue = ReduceOperand(HashGet(plan, "true"), "the value if true");
  Reduced whenFalse = ReduceOperand(HashGet(plan, "false"), "the value if false");
  AccumulatorReduction reduction;
  for (const Reduced* step : {&conditions, &whenTrue, &whenFalse}) {
    if (reduction.refusal.empty()) reduction.refusal = step->refusal;
  }
  const Array* triples = conditions.value.IfArray();
  if (KindOf(plan) != "if" || triples == nullptr || triples->empty() || whenTrue.value.IsNil() ||
      whenFalse.value.IsNil()) {
    if (reduction.refusal.empty()) reduction.refusal = "the engine does not reduce it";
    return reduction;
  }
  reduction.refusal.clear();
  reduction.accumulator =
      MakeArray({std::move(conditions.value), std::move(whenTrue.value), std::move(whenFalse.value)});
  return reduction;
}

Value TEvaluadorFormulas::CompileSimpleAccumulatorPlan(const Value& plan) {
  return ReduceToAccumulator(plan).accumulator;
}

Value TEvaluadorFormulas::BuildSimpleAccumulatorConditions(const Value& node) { return ReduceConditions(node).value; }

Value TEvaluadorFormulas::BuildSimpleAccumulatorOperand(const Value& node) { return ReduceOperand(node, {}).value; }

// ---- Evaluating --------------------------------------------------------------------------------------------

namespace {

// The operand's value without copying it: the constant itself or the variable as every route reads it. A
// variable missing from the hash reads as the plan reads it, the not-found text, so that the accumulator
// answers what its plan answers record by record; unlike the plan it records nothing as the last error.
// Reduction refuses formula variables; one in a hand-made accumulator still resolves as in a formula.
const Value& OperandValue(TEvaluadorFormulas& engine, NamePlaces& places, const Value& operand, const Hash& variables,
                          const Value& variablesValue, Value& out) {
  const Array* parts = operand.IfArray();
  if (parts == nullptr || parts->size() < 2) return out = Value();
  const Value* second = &(*parts)[1];
  if (IsOperandKind((*parts)[0], kConstantOperand)) return *second;
  std::string spelled;
  const std::string* name = second->IfText();
  if (name == nullptr) name = &(spelled = ValorAString(*second));
  const Value* found = places.Find(variables, *name);
  if (found == nullptr) return out = Value(rules::NotFoundText(*name));
  return VariableValue(engine, *name, rules::IsFormulaVariableName(*name), *found, variablesValue, out);
}

}  // namespace

Value TEvaluadorFormulas::EvaluateSimpleAccumulatorOperand(const Value& operand, const Value& variables) {
  const Value& vars = VariablesOrEmpty(variables);
  Value out;
  return OperandValue(*this, accumulatorNames_, operand, *vars.IfHash(), vars, out);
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
    const Value& left = OperandValue(*this, accumulatorNames_, (*parts)[0], hash, vars, leftOut);
    const Value& right = OperandValue(*this, accumulatorNames_, (*parts)[2], hash, vars, rightOut);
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
