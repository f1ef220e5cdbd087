// Formula plans: a formula text analysed once into a tree of plan nodes, cached per text and evaluated per
// record without looking at the text again.
//
// A plan is handed out as a tree of hashes (`tipo` first, then the node's fields in a fixed order) because
// report code holds it, inspects it and may reduce an IF plan to a simple accumulator. Reading hashes key by
// key for every record would be slow, so the builder compiles the same tree into C++ nodes and attaches them
// to the root hash; EvaluateFormulaPlan runs that compiled form. A plan hash made by someone else (or taken
// apart) has no attachment and is walked key by key with exactly the same rules.
//
// Evaluation of the compiled form hands values around by reference wherever it can (a constant of the plan,
// an entry of the variable hash), so that reading a variable copies nothing; the sum and function nodes keep
// a buffer of their children's values that is reused from one evaluation to the next.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <typeinfo>

#include "evaluador/PlusOperator.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {

namespace {

enum class PlanKind : std::uint8_t { Value, Variable, Comparison, Not, And, Or, Sum, If, EngineFunction, Function };

// One compiled plan node. Children keep the order of the hash form: comparison left, right; not its child;
// if condition, true, false; and, or, sum and function one per part.
struct CompiledNode {
  PlanKind kind = PlanKind::Value;
  Value value;                          // Value: the value fixed at build time
  std::string name;                     // Variable: the name as written; functions: the normalised name
  std::string normalisedName;           // Variable: trimmed and upper-cased, for the case-insensitive match
  bool formulaVariable = false;         // Variable: written with VAR. or SUM., so a text is a formula
  std::string op;                       // Comparison: the operator
  std::vector<CompiledNode> children;
  // EngineFunction: the argument texts, unevaluated (views into the formula text the plan keeps alive)
  std::shared_ptr<const std::string> argumentSource;
  std::vector<std::string_view> arguments;
  mutable std::vector<Value> slots;     // Sum, Function: the children's values, sized once
  mutable bool slotsBusy = false;       // the node is being evaluated further up the stack
  // Variable: where the name was last found, valid while that hash keeps the same keys (see Hash::keysIdentity).
  mutable std::uint64_t foundInKeys = 0;
  mutable std::size_t foundAt = 0;
  mutable bool foundLoosely = false;  // found by the case-insensitive match, not under its own name
};

}  // namespace

// The compiled form attached to the root hash of every plan the engine builds.
class CompiledPlan final : public HashAttachment {
 public:
  CompiledNode root;
  std::shared_ptr<const std::string> source;  // holds `text`
  std::string_view text;                      // the formula the plan came from, named when nesting runs too deep
};

namespace {

Value MakeNodeHash(std::string_view tipo) {
  Value node = Value::NewHash();
  node.HashRef()->Set("tipo", Value(tipo));
  return node;
}

Value ArrayOfHashes(std::vector<Value> hashes) { return Value::NewArray(std::move(hashes)); }

// A plan node in both forms while the tree is being built.
struct BuiltNode {
  Value hash;
  CompiledNode node;
};

// Turns classification nodes into plan nodes, level by level. Depth is counted from the formula being built,
// not from wherever the build was asked for, so the same text always gets the same plan.
class PlanBuilder {
 public:
  explicit PlanBuilder(TEvaluadorFormulas& engine) : engine_(engine), noVariables_(Value::NewHash()) {}

  std::optional<BuiltNode> Build(std::string_view text, int depth) {
    if (depth > TEvaluadorFormulas::kMaxNestingDepth) return std::nullopt;
    const ClassificationNodePtr c = engine_.PlanFormula(text);
    using Tipo = ClassificationNode::Tipo;
    switch (c->tipo) {
      case Tipo::Literal:
        return ValueNode(engine_.ResolverArgumentoFuncion(text, noVariables_));
      case Tipo::Argumento:
        return Operand(text);
      case Tipo::Comparacion:
        return Comparison(*c, depth);
      case Tipo::Not:
        return Not(*c, depth);
      case Tipo::And:
        return Chain(PlanKind::And, "and", c->partes, depth);
      case Tipo::Or:
        return Chain(PlanKind::Or, "or", c->partes, depth);
      case Tipo::Suma: {
        std::optional<BuiltNode> sum = Chain(PlanKind::Sum, "sum", c->partes, depth);
        if (sum) sum->node.name = std::string(text);  // named by the error value of an overlong concatenation
        return sum;
      }
      case Tipo::Funcion:
        return Call(c, depth);
      case Tipo::Aritmetica:
        return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  static BuiltNode ValueNode(Value value) {
    BuiltNode built{MakeNodeHash("value"), {}};
    built.hash.HashRef()->Set("valor", value);
    built.node.kind = PlanKind::Value;
    built.node.value = std::move(value);
    return built;
  }

  // A leaf: a condition word or a constant is fixed now, an identifier stays a variable name.
  std::optional<BuiltNode> Operand(std::string_view text) {
    if (const std::optional<bool> word = TEvaluadorFormulas::ValorBooleanoCondicion(text)) return ValueNode(*word);
    if (engine_.EsConstante(text)) return ValueNode(engine_.ValorConstante(text));
    if (!TEvaluadorFormulas::IsIdentifier(text)) return std::nullopt;
    std::string name = Trim(text);
    BuiltNode built{MakeNodeHash("variable"), {}};
    built.hash.HashRef()->Set("nombre", Value(name));
    built.node.kind = PlanKind::Variable;
    built.node.normalisedName = UpperAscii(name);
    built.node.formulaVariable = TEvaluadorFormulas::IsFormulaVariableName(name);
    built.node.name = std::move(name);
    return built;
  }

  std::optional<BuiltNode> Comparison(const ClassificationNode& c, int depth) {
    std::optional<BuiltNode> left = Build(c.comparacion.left, depth + 1);
    if (!left) return std::nullopt;
    std::optional<BuiltNode> right = Build(c.comparacion.right, depth + 1);
    if (!right) return std::nullopt;
    BuiltNode built{MakeNodeHash("comparison"), {}};
    Hash& h = *built.hash.HashRef();
    h.Set("left", left->hash);
    h.Set("operator", Value(c.comparacion.op));
    h.Set("right", right->hash);
    built.node.kind = PlanKind::Comparison;
    built.node.op = c.comparacion.op;
    built.node.children.push_back(std::move(left->node));
    built.node.children.push_back(std::move(right->node));
    return built;
  }

  std::optional<BuiltNode> Not(const ClassificationNode& c, int depth) {
    std::optional<BuiltNode> child = Build(c.expresion, depth + 1);
    if (!child) return std::nullopt;
    BuiltNode built{MakeNodeHash("not"), {}};
    built.hash.HashRef()->Set("child", child->hash);
    built.node.kind = PlanKind::Not;
    built.node.children.push_back(std::move(child->node));
    return built;
  }

  // Every part must have a plan; an empty function argument is the empty text, not a condition word.
  std::optional<std::vector<BuiltNode>> Parts(std::span<const std::string_view> texts, int depth,
                                              bool emptyIsText) {
    std::vector<BuiltNode> parts;
    parts.reserve(texts.size());
    for (const std::string_view text : texts) {
      if (emptyIsText && text.empty()) {
        parts.push_back(ValueNode(Value("")));
        continue;
      }
      std::optional<BuiltNode> part = Build(text, depth + 1);
      if (!part) return std::nullopt;
      parts.push_back(std::move(*part));
    }
    return parts;
  }

  static BuiltNode WithChildren(PlanKind kind, std::string_view tipo, std::vector<BuiltNode> parts,
                                const std::string* functionName) {
    BuiltNode built{MakeNodeHash(tipo), {}};
    std::vector<Value> hashes;
    hashes.reserve(parts.size());
    // Reserved once: a node is a few hundred bytes, so the children of a long chain outgrow what the heap
    // serves from its pool, and every regrowth would map fresh pages and copy the chain again.
    built.node.children.reserve(parts.size());
    built.node.kind = kind;
    for (BuiltNode& part : parts) {
      hashes.push_back(part.hash);
      built.node.children.push_back(std::move(part.node));
    }
    if (functionName != nullptr) {
      built.hash.HashRef()->Set("name", Value(*functionName));
      built.node.name = *functionName;
    }
    built.hash.HashRef()->Set("children", ArrayOfHashes(std::move(hashes)));
    if (kind == PlanKind::Sum || kind == PlanKind::Function) built.node.slots.resize(built.node.children.size());
    return built;
  }

  std::optional<BuiltNode> Chain(PlanKind kind, std::string_view tipo, std::span<const std::string_view> texts,
                                 int depth) {
    std::optional<std::vector<BuiltNode>> parts = Parts(texts, depth, false);
    if (!parts) return std::nullopt;
    return WithChildren(kind, tipo, std::move(*parts), nullptr);
  }

  std::optional<BuiltNode> Call(const ClassificationNodePtr& node, int depth) {
    const ClassificationNode& c = *node;
    if (c.clave == "IF" || c.clave == "IIF" || c.clave == "COND") return Choice(c, depth);
    if (TEvaluadorFormulas::EsFuncionInternaMotor(c.funcion)) return EngineFunction(node);
    std::optional<std::vector<BuiltNode>> parts = Parts(c.argumentos, depth, true);
    if (!parts) return std::nullopt;
    return WithChildren(PlanKind::Function, "function", std::move(*parts), &c.funcion);
  }

  std::optional<BuiltNode> Choice(const ClassificationNode& c, int depth) {
    if (c.argumentos.size() != 3) return std::nullopt;
    std::optional<std::vector<BuiltNode>> parts = Parts(c.argumentos, depth, false);
    if (!parts) return std::nullopt;
    BuiltNode built{MakeNodeHash("if"), {}};
    Hash& h = *built.hash.HashRef();
    h.Set("condition", (*parts)[0].hash);
    h.Set("true", (*parts)[1].hash);
    h.Set("false", (*parts)[2].hash);
    built.node.kind = PlanKind::If;
    for (BuiltNode& part : *parts) built.node.children.push_back(std::move(part.node));
    return built;
  }

  // Engine-internal functions evaluate their own argument texts, so the arguments are kept, not built.
  static BuiltNode EngineFunction(const ClassificationNodePtr& node) {
    const ClassificationNode& c = *node;
    BuiltNode built{MakeNodeHash("engine_function"), {}};
    std::vector<Value> texts;
    texts.reserve(c.argumentos.size());
    for (const std::string_view argument : c.argumentos) texts.emplace_back(argument);
    built.hash.HashRef()->Set("name", Value(c.funcion));
    built.hash.HashRef()->Set("arguments", Value::NewArray(std::move(texts)));
    built.node.kind = PlanKind::EngineFunction;
    built.node.name = c.funcion;
    built.node.argumentSource = c.fuente;
    built.node.arguments = c.argumentos;
    return built;
  }

  TEvaluadorFormulas& engine_;
  Value noVariables_;
};

// Lends a node's value buffer for one evaluation. A node met again further down the same evaluation (a
// formula variable whose formula is the plan's own text) gets a buffer of its own instead.
class SlotLease {
 public:
  explicit SlotLease(const CompiledNode& node) : node_(node), borrowed_(!node.slotsBusy) {
    if (borrowed_) {
      node_.slotsBusy = true;
    } else {
      own_.resize(node.children.size());
    }
  }
  ~SlotLease() {
    if (borrowed_) node_.slotsBusy = false;
  }
  SlotLease(const SlotLease&) = delete;
  SlotLease& operator=(const SlotLease&) = delete;

  [[nodiscard]] std::vector<Value>& slots() { return borrowed_ ? node_.slots : own_; }

 private:
  const CompiledNode& node_;
  bool borrowed_;
  std::vector<Value> own_;
};

// The plan's compiled form, when the engine made this hash. CompiledPlan is final, so comparing the
// dynamic type is enough and cheaper than a general cast.
const CompiledPlan* CompiledPlanOf(const Hash& plan) {
  const HashAttachment* attachment = plan.attachment().get();
  if (attachment == nullptr || typeid(*attachment) != typeid(CompiledPlan)) return nullptr;
  return static_cast<const CompiledPlan*>(attachment);
}

}  // namespace

// Evaluates a compiled plan for one variable hash. Each step answers a reference: to a value fixed in the
// plan, to an entry of the variable hash, or to the caller's `out`, which then holds a freshly made value.
class CompiledPlanEvaluator {
 public:
  CompiledPlanEvaluator(TEvaluadorFormulas& engine, const CompiledPlan& plan, const Value& variables)
      : engine_(engine), plan_(plan), variables_(variables), hash_(*variables.IfHash()) {}

  const Value& Eval(const CompiledNode& node, Value& out) {
    TEvaluadorFormulas::DepthGuard guard(engine_);
    if (guard.Exceeded()) {
      return out = engine_.ErrorValue(Value("[Expresion no valida: " + std::string(plan_.text) + "]"));
    }
    switch (node.kind) {
      case PlanKind::Value:
        return node.value;
      case PlanKind::Variable:
        return Variable(node, out);
      case PlanKind::Comparison: {
        Value leftOut;
        Value rightOut;
        const Value& left = Eval(node.children[0], leftOut);
        const Value& right = Eval(node.children[1], rightOut);
        return out = Value(engine_.CompararValores(left, node.op, right));
      }
      case PlanKind::Not:
        return out = Value(!Truthy(node.children[0]));
      case PlanKind::And:
        for (const CompiledNode& child : node.children) {
          if (!Truthy(child)) return out = Value(false);
        }
        return out = Value(true);
      case PlanKind::Or:
        for (const CompiledNode& child : node.children) {
          if (Truthy(child)) return out = Value(true);
        }
        return out = Value(false);
      case PlanKind::Sum: {
        SlotLease lease(node);
        FillSlots(node, lease.slots());
        if (std::optional<Value> result = SumOrConcatenate(lease.slots())) return out = std::move(*result);
        return out = engine_.ErrorValue(Value("[Expresion no valida: " + node.name + "]"));
      }
      case PlanKind::If:
        return Eval(Truthy(node.children[0]) ? node.children[1] : node.children[2], out);
      case PlanKind::EngineFunction:
        return out = engine_.ResolverFuncionInternaMotor(node.name, node.arguments, variables_);
      case PlanKind::Function:
        return Function(node, out);
    }
    return out = Value();
  }

 private:
  bool Truthy(const CompiledNode& node) {
    Value out;
    return engine_.FormulaPlanTruthy(Eval(node, out));
  }

  // Exact name first; then the case-insensitive match. Only a formula variable's text needs the engine.
  const Value& Variable(const CompiledNode& node, Value& out) {
    const Value* raw = Locate(node);
    if (raw == nullptr) return out = engine_.VariableNoEncontrada(node.name);
    if (!node.formulaVariable || !raw->IsText()) return *raw;
    return out = engine_.ResolveVariableValue(node.name, *raw, variables_);
  }

  // Report code passes record after record with the same fields, often the very same hash refilled, so the
  // node remembers where it found its name; while the hash's keys are unchanged the entry there is the one
  // both lookups would find again, and the lookups are skipped.
  const Value* Locate(const CompiledNode& node) {
    const std::vector<Hash::Entry>& entries = hash_.entries();
    if (node.foundInKeys == hash_.keysIdentity()) {
      if (node.foundLoosely) hash_.NoteRememberedLooseLookup(node.normalisedName);
      return &entries[node.foundAt].second;
    }
    std::size_t position = hash_.Position(node.name);
    const bool loosely = position == Hash::npos;
    if (loosely) position = hash_.PositionNormalised(node.normalisedName);
    if (position == Hash::npos) return nullptr;
    node.foundInKeys = hash_.keysIdentity();
    node.foundAt = position;
    node.foundLoosely = loosely;
    return &entries[position].second;
  }

  // Assigning into a slot that already holds a text of the same size reuses its storage.
  void FillSlots(const CompiledNode& node, std::vector<Value>& slots) {
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      const Value& value = Eval(node.children[i], slots[i]);
      if (&value != &slots[i]) slots[i] = value;
    }
  }

  const Value& Function(const CompiledNode& node, Value& out) {
    SlotLease lease(node);
    FillSlots(node, lease.slots());
    return out = engine_.LlamarBiblioteca(node.name, lease.slots());
  }

  TEvaluadorFormulas& engine_;
  const CompiledPlan& plan_;
  const Value& variables_;
  const Hash& hash_;
};

// ---- Compiling ---------------------------------------------------------------------------------------------

Value TEvaluadorFormulas::CompileFormulaPlan(const Value& formula) {
  std::string formText;
  const std::string* text = formula.IfText();
  if (text == nullptr) text = &(formText = ValorAString(formula));
  const Value& plan = PlanEjecutableCacheado(QuitarParentesisExternosView(TrimView(*text)));
  return plan.IsHash() ? plan : Value();
}

namespace {

// The heap a compiled node holds below its own object, which its parent's children vector (or the plan)
// holds.
std::size_t CompiledNodeHeapBytes(const CompiledNode& node) {
  std::size_t bytes = ValueHeapBytes(node.value) + StringHeapBytes(node.name) + StringHeapBytes(node.normalisedName) +
                      StringHeapBytes(node.op);
  const auto vectorBytes = [](const auto& v) {
    return v.capacity() == 0 ? 0 : HeapBlockBytes(v.capacity() * sizeof(v[0]));
  };
  bytes += vectorBytes(node.children) + vectorBytes(node.arguments) + vectorBytes(node.slots);
  for (const CompiledNode& child : node.children) bytes += CompiledNodeHeapBytes(child);
  return bytes;
}

// What a plan costs the cache: its tree of hashes and the compiled form attached to the root.
std::size_t PlanHeapBytes(const Value& plan) {
  const Hash* root = plan.IfHash();
  if (root == nullptr) return 0;
  std::size_t bytes = ValueHeapBytes(plan);
  if (const CompiledPlan* compiled = CompiledPlanOf(*root)) {
    bytes += HeapBlockBytes(sizeof(CompiledPlan) + 2 * sizeof(void*)) + CompiledNodeHeapBytes(compiled->root);
  }
  return bytes;
}

}  // namespace

// A text without a plan is remembered as false, so that it is never built twice. The text stays registered
// while its plan is built, so that every part classified meanwhile points into it instead of copying it.
const Value& TEvaluadorFormulas::PlanEjecutableCacheado(std::string_view strippedText) {
  if (const Value* found = formulaCaches_.FindPlan(strippedText)) return *found;
  auto [holder, key] = RetenerTexto(strippedText);
  const FormulaCaches::TextPin pin(formulaCaches_, holder);
  Value plan = BuildExecutablePlan(key);
  const std::size_t bytes = PlanHeapBytes(plan);
  if (!plan.IsHash()) plan = Value(false);
  return formulaCaches_.AddPlan(key, std::move(holder), std::move(plan), bytes);
}

Value TEvaluadorFormulas::BuildExecutablePlan(std::string_view text) {
  std::optional<BuiltNode> built = PlanBuilder(*this).Build(text, 0);
  if (!built) return {};
  auto compiled = std::make_shared<CompiledPlan>();
  compiled->root = std::move(built->node);
  std::tie(compiled->source, compiled->text) = RetenerTexto(text);
  built->hash.HashRef()->set_attachment(std::move(compiled));
  return built->hash;
}

// ---- Evaluating ----------------------------------------------------------------------------------------------

Value TEvaluadorFormulas::EvaluateFormulaPlan(const Value& plan, const Value& variables) {
  const Hash* root = plan.IfHash();
  if (root == nullptr) return {};
  const Value& vars = VariablesOrEmpty(variables);
  if (const CompiledPlan* compiled = CompiledPlanOf(*root)) {
    // Holding the compiled form keeps it alive even if the evaluation replaces the caller's plan value or the
    // caches evict the plan's entry.
    const std::shared_ptr<const HashAttachment> keep = root->attachment();
    CompiledPlanEvaluator evaluator(*this, *compiled, vars);
    Value out;
    const Value& result = evaluator.Eval(compiled->root, out);
    if (&result == &out) return out;
    return result;
  }
  return EvaluateFormulaPlanInternal(plan, vars);
}

namespace {

const Array* ChildrenOf(const Value& node) {
  const Value* children = nullptr;
  if (const Hash* h = node.IfHash()) children = HashLookup(*h, "children");
  return children != nullptr ? children->IfArray() : nullptr;
}

}  // namespace

// The key-by-key walk of a plan hash that carries no compiled form. A hand-built tree nested beyond the
// engine's limit (or one that contains itself) is cut off as a node of unknown kind would be: nil.
Value TEvaluadorFormulas::EvaluateFormulaPlanInternal(const Value& node, const Value& variables) {
  DepthGuard guard(*this);
  if (guard.Exceeded()) return {};
  const Value& vars = VariablesOrEmpty(variables);
  const Value tipoValue = HashGet(node, "tipo");
  const std::string* tipoText = tipoValue.IfText();
  if (tipoText == nullptr) return {};
  const std::string_view tipo = *tipoText;
  const Array noChildren;
  const Array* children = ChildrenOf(node);
  if (children == nullptr) children = &noChildren;

  if (tipo == "value") return HashGet(node, "valor");
  if (tipo == "variable") {
    const std::string name = ValorAString(HashGet(node, "nombre"));
    if (const Value* raw = vars.IfHash()->Find(name)) return ResolveVariableValue(name, *raw, vars);
    if (HashHasKey(vars, name)) return ValorVariable(name, vars);
    return VariableNoEncontrada(name);
  }
  if (tipo == "comparison") {
    const Value left = EvaluateFormulaPlanInternal(HashGet(node, "left"), vars);
    const Value right = EvaluateFormulaPlanInternal(HashGet(node, "right"), vars);
    return Value(CompararValores(left, ValorAString(HashGet(node, "operator")), right));
  }
  if (tipo == "and") {
    for (const Value& child : *children) {
      if (!FormulaPlanTruthy(EvaluateFormulaPlanInternal(child, vars))) return Value(false);
    }
    return Value(true);
  }
  if (tipo == "or") {
    for (const Value& child : *children) {
      if (FormulaPlanTruthy(EvaluateFormulaPlanInternal(child, vars))) return Value(true);
    }
    return Value(false);
  }
  if (tipo == "not") return Value(!FormulaPlanTruthy(EvaluateFormulaPlanInternal(HashGet(node, "child"), vars)));
  if (tipo == "sum" || tipo == "function") {
    std::vector<Value> values;
    values.reserve(children->size());
    for (const Value& child : *children) values.push_back(EvaluateFormulaPlanInternal(child, vars));
    if (tipo == "sum") {
      // A hand-built plan carries no formula text to name; the operator stands in for it.
      if (std::optional<Value> result = SumOrConcatenate(values)) return std::move(*result);
      return ErrorValue(Value("[Expresion no valida: +]"));
    }
    return LlamarBiblioteca(ValorAString(HashGet(node, "name")), values);
  }
  if (tipo == "if") {
    const bool holds = FormulaPlanTruthy(EvaluateFormulaPlanInternal(HashGet(node, "condition"), vars));
    return EvaluateFormulaPlanInternal(HashGet(node, holds ? "true" : "false"), vars);
  }
  if (tipo == "engine_function") {
    std::vector<std::string> arguments;
    if (const Array* texts = HashGet(node, "arguments").IfArray()) {
      for (const Value& text : *texts) arguments.push_back(ValorAString(text));
    }
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return ResolverFuncionInternaMotor(ValorAString(HashGet(node, "name")), views, vars);
  }
  return {};
}

// ---- Truthiness ----------------------------------------------------------------------------------------------

namespace {

// A number's text form is a condition word only when it is "0" or "1"; a whole number shows just its
// digits and a number with decimals shows a ".", so only a fraction kept without decimals needs its text.
std::optional<bool> NumberTruthyWithoutText(const NumberValue& number) {
  if (number.value == std::trunc(number.value)) return number.value != 0.0;
  if (number.decimals > 0) return true;
  return std::nullopt;
}

}  // namespace

// Logicals are themselves; otherwise the text form read as a condition word; otherwise not empty.
bool TEvaluadorFormulas::FormulaPlanTruthy(const Value& value) {
  switch (value.kind()) {
    case Kind::Logical:
      return value.Logical();
    case Kind::Text:
      if (const std::optional<bool> word = ValorBooleanoCondicion(value.Text())) return *word;
      return !IsBlank(value.Text());
    case Kind::Number:
      if (const std::optional<bool> truthy = NumberTruthyWithoutText(value.Num())) return *truthy;
      if (const std::optional<bool> word = ValorBooleanoCondicion(ValorAString(value))) return *word;
      return true;
    case Kind::Date:
    case Kind::Timestamp:
      // A date's text form has "/" in it: never a condition word.
      return !IsEmptyValue(value);
    default:
      // Nil, arrays, hashes and objects have the empty text form, which is the word for false.
      return false;
  }
}

}  // namespace corvane
