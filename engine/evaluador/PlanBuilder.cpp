// The plan builder: a formula text that has a plan becomes the plan hash handed to report code and, attached
// to its root, the same tree compiled into nodes, which is what runs per record.
#include <optional>
#include <span>
#include <tuple>

#include "evaluador/CompiledForm.h"
#include "evaluador/Rules.h"

namespace corvane {
namespace {

using Tipo = ClassificationNode::Tipo;

Value MakeNodeHash(std::string_view tipo) {
  Value node = Value::NewHash();
  node.HashRef()->Set("tipo", Value(tipo));
  return node;
}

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
    switch (c->tipo) {
      case Tipo::Literal:
        return ValueNode(engine_.ResolverArgumentoFuncion(text, noVariables_));
      case Tipo::Argumento:
        return Operand(text);
      case Tipo::Comparacion:
        return Comparison(*c, depth);
      case Tipo::Not:
        // The negated text keeps the blanks after the "!" or "NOT"; the walk reads it trimmed, and so must the
        // plan, or "! ! 1 == 2" would be classified as a comparison of "! 1" with 2.
        return Not(TrimView(c->expresion), depth);
      case Tipo::And:
        return Chain(NodeKind::And, "and", c->partes, depth);
      case Tipo::Or:
        return Chain(NodeKind::Or, "or", c->partes, depth);
      case Tipo::Suma: {
        std::optional<BuiltNode> sum = Chain(NodeKind::Sum, "sum", c->partes, depth);
        if (sum) {
          // named by the error value of an overlong concatenation
          sum->node.textHolder = c;
          sum->node.text = text;
        }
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
    built.node.kind = NodeKind::Value;
    built.node.value = std::move(value);
    return built;
  }

  // A leaf: a condition word or a constant is fixed now, an identifier stays a variable name.
  std::optional<BuiltNode> Operand(std::string_view text) {
    if (const std::optional<bool> word = rules::ConditionWord(text)) return ValueNode(*word);
    if (engine_.EsConstante(text)) return ValueNode(engine_.ValorConstante(text));
    if (!TEvaluadorFormulas::IsIdentifier(text)) return std::nullopt;
    std::string name = Trim(text);
    BuiltNode built{MakeNodeHash("variable"), {}};
    built.hash.HashRef()->Set("nombre", Value(name));
    built.node.kind = NodeKind::Variable;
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
    built.node.kind = NodeKind::Comparison;
    built.node.op = c.comparacion.op;
    built.node.compareOp = rules::ParseCompareOp(built.node.op);
    built.node.children.push_back(std::move(left->node));
    built.node.children.push_back(std::move(right->node));
    return built;
  }

  std::optional<BuiltNode> Not(std::string_view negated, int depth) {
    std::optional<BuiltNode> child = Build(negated, depth + 1);
    if (!child) return std::nullopt;
    BuiltNode built{MakeNodeHash("not"), {}};
    built.hash.HashRef()->Set("child", child->hash);
    built.node.kind = NodeKind::Not;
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

  static BuiltNode WithChildren(NodeKind kind, std::string_view tipo, std::vector<BuiltNode> parts,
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
    built.hash.HashRef()->Set("children", Value::NewArray(std::move(hashes)));
    if (kind == NodeKind::Sum || kind == NodeKind::Function) built.node.slots.resize(built.node.children.size());
    return built;
  }

  std::optional<BuiltNode> Chain(NodeKind kind, std::string_view tipo, std::span<const std::string_view> texts,
                                 int depth) {
    std::optional<std::vector<BuiltNode>> parts = Parts(texts, depth, false);
    if (!parts) return std::nullopt;
    return WithChildren(kind, tipo, std::move(*parts), nullptr);
  }

  std::optional<BuiltNode> Call(const ClassificationNodePtr& node, int depth) {
    const ClassificationNode& c = *node;
    switch (rules::RouteOfCall(c.clave, c.funcion)) {
      case rules::CallRoute::Choice:
        return Choice(c, depth);
      case rules::CallRoute::EngineInternal:
        return EngineFunction(node);
      case rules::CallRoute::Library:
        break;
    }
    std::optional<std::vector<BuiltNode>> parts = Parts(c.argumentos, depth, true);
    if (!parts) return std::nullopt;
    return WithChildren(NodeKind::Function, "function", std::move(*parts), &c.funcion);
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
    built.node.kind = NodeKind::If;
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
    built.node.kind = NodeKind::EngineFunction;
    built.node.name = c.funcion;
    built.node.textHolder = node;
    built.node.arguments = c.argumentos;
    return built;
  }

  TEvaluadorFormulas& engine_;
  Value noVariables_;
};

}  // namespace

Value TEvaluadorFormulas::BuildExecutablePlan(std::string_view text) {
  std::optional<BuiltNode> built = PlanBuilder(*this).Build(text, 0);
  if (!built) return {};
  auto compiled = std::make_shared<CompiledPlan>();
  compiled->root = std::move(built->node);
  std::tie(compiled->source, compiled->text) = HoldText(text);
  built->hash.HashRef()->set_attachment(std::move(compiled));
  return built->hash;
}

}  // namespace corvane
