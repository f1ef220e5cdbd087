#include "FormulaExplanation.h"

#include <algorithm>

#include "Utf8.h"
#include "evaluador/Rules.h"
#include "funciones/TFuncFormulas.h"

namespace corvane_tool {
namespace {

using corvane::ClassificationNode;
using corvane::TEvaluadorFormulas;
using corvane::Value;
using Tipo = ClassificationNode::Tipo;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool IsChoice(const ClassificationNode& node) {
  return corvane::rules::RouteOfCall(node.clave, node.funcion) == corvane::rules::CallRoute::Choice;
}

// The engine's constants and the sample variables, when there are any, as the leaf reading asks for them.
class SampleLeafLookup final : public corvane::rules::LeafLookup {
 public:
  SampleLeafLookup(const TEvaluadorFormulas& engine, const Value* variables) : engine_(engine), variables_(variables) {}
  bool IsConstant(std::string_view name) const override { return engine_.EsConstante(name); }
  bool HasVariable(std::string_view name) const override {
    return variables_ != nullptr && corvane::HashHasKey(*variables_, name);
  }

 private:
  const TEvaluadorFormulas& engine_;
  const Value* variables_;
};

std::string LeafDescription(corvane::rules::LeafKind kind, std::string_view text) {
  using corvane::rules::LeafKind;
  switch (kind) {
    case LeafKind::Empty: return "the empty text";
    case LeafKind::Literal: return text.front() == '"' || text.front() == '\'' ? "a text literal" : "a number";
    case LeafKind::ConditionWord: return "a condition word (a logical)";
    case LeafKind::Constant: return "a named constant";
    case LeafKind::Variable: return "a variable of the sample";
    case LeafKind::AtReference: return "an \"@\" reference to a VAR. or SUM. formula variable";
    case LeafKind::Call: return "a function call";
    case LeafKind::Name: return "a name, read from the variables";
    case LeafKind::Invalid: return "an invalid expression";
  }
  return "";
}

bool IsAtReferenceShape(std::string_view text) { return text.size() > 1 && text.front() == '@'; }

class Explainer {
 public:
  Explainer(TEvaluadorFormulas& engine, const std::string& formula, const Value* variables)
      : engine_(engine), formula_(formula), variables_(variables) {}

  FormulaExplanation Run() {
    FormulaExplanation e;
    e.formula = formula_;
    ScanQuotesAndParentheses();
    ScanSingleEquals();
    // The evaluator trims the formula and removes redundant outer parentheses before anything else.
    const std::string stripped = TEvaluadorFormulas::QuitarParentesisExternos(corvane::Trim(formula_));
    e.root.role = "formula";
    e.root.rawText = stripped;
    Place(e.root, stripped, formula_.find(stripped));
    Walk(e.root, 0);
    e.complete = complete_;
    e.plan = ExplainPlan(e.root);
    e.accumulator = ExplainAccumulator(e.plan);
    std::stable_sort(mistakes_.begin(), mistakes_.end(),
                     [](const Mistake& a, const Mistake& b) { return a.offset < b.offset; });
    if (mistakes_.size() > kMaxMistakes) {
      e.mistakesNotShown = mistakes_.size() - kMaxMistakes;
      mistakes_.resize(kMaxMistakes);
    }
    e.mistakes = std::move(mistakes_);
    return e;
  }

 private:
  void AddMistake(std::size_t offset, std::string message) {
    mistakes_.push_back({offset == std::string::npos ? 0 : offset, std::move(message)});
  }

  // The node's classified text and where it stands, from its raw text at `rawOffset`.
  void Place(ExplainNode& node, const std::string& raw, std::size_t rawOffset) {
    node.text = TEvaluadorFormulas::QuitarParentesisExternos(corvane::Trim(raw));
    node.rawOffset = rawOffset;
    const std::size_t inner = raw.find(node.text);
    node.offset = rawOffset == std::string::npos || inner == std::string::npos ? rawOffset : rawOffset + inner;
  }

  void Walk(ExplainNode& node, int depth) {
    ++nodes_;
    node.node = engine_.PlanFormula(node.text);
    const ClassificationNode& c = *node.node;
    if (c.tipo == Tipo::Literal || c.tipo == Tipo::Argumento) {
      ExplainLeaf(node);
      return;
    }
    Describe(node);
    std::vector<std::pair<std::string, std::string>> parts = PartsOf(node);  // role, raw text
    if (depth + 1 >= kMaxExplainDepth || nodes_ + parts.size() > kMaxExplainNodes) {
      node.cut = true;
      complete_ = false;
      return;
    }
    // Parts appear in the text in order, so each is searched for after the previous one.
    std::size_t cursor = 0;
    if (c.tipo == Tipo::Funcion) cursor = node.text.find('(') + 1;
    if (c.tipo == Tipo::Not) cursor = node.text.size() - parts.front().second.size();
    for (auto& [role, raw] : parts) {
      ExplainNode child;
      child.role = role;
      child.rawText = raw;
      std::size_t at = node.text.find(raw, cursor);
      std::size_t rawOffset = std::string::npos;
      if (at != std::string::npos && node.offset != std::string::npos) {
        rawOffset = node.offset + at;
        cursor = at + raw.size();
      }
      Place(child, raw, rawOffset);
      Walk(child, depth + 1);
      node.children.push_back(std::move(child));
    }
  }

  std::vector<std::pair<std::string, std::string>> PartsOf(const ExplainNode& node) const {
    const ClassificationNode& c = *node.node;
    std::vector<std::pair<std::string, std::string>> parts;
    switch (c.tipo) {
      case Tipo::Not: parts.emplace_back("negated", c.expresion); break;
      case Tipo::Or:
      case Tipo::And:
      case Tipo::Suma:
        for (std::size_t i = 0; i < c.partes.size(); ++i) parts.emplace_back("part " + std::to_string(i + 1), c.partes[i]);
        break;
      case Tipo::Comparacion:
        parts.emplace_back("left", c.comparacion.left);
        parts.emplace_back("right", c.comparacion.right);
        break;
      case Tipo::Aritmetica:
        for (std::size_t i = 0; i < c.pares.size(); ++i) {
          parts.emplace_back(i == 0 ? std::string("operand 1") : "operand " + std::to_string(i + 1) + " (after " +
                                                                      std::string(1, c.pares[i].op) + ")",
                             c.pares[i].operand);
        }
        break;
      case Tipo::Funcion: {
        static const char* const kChoiceRoles[] = {"condition", "value if true", "value if false"};
        const bool choice = IsChoice(c) && c.argumentos.size() == 3;
        for (std::size_t i = 0; i < c.argumentos.size(); ++i) {
          parts.emplace_back(choice ? kChoiceRoles[i] : "argument " + std::to_string(i + 1), c.argumentos[i]);
        }
        break;
      }
      case Tipo::Literal:
      case Tipo::Argumento: break;
    }
    return parts;
  }

  void Describe(ExplainNode& node) {
    const ClassificationNode& c = *node.node;
    switch (c.tipo) {
      case Tipo::Not: node.detail = "negation: true when the negated part is not"; break;
      case Tipo::Or: node.detail = std::to_string(c.partes.size()) + " parts joined by .OR."; break;
      case Tipo::And: node.detail = std::to_string(c.partes.size()) + " parts joined by .AND."; break;
      case Tipo::Comparacion: node.detail = "comparison " + std::string(c.comparacion.op); break;
      case Tipo::Suma:
        node.detail = std::to_string(c.partes.size()) +
                      " parts joined by \"+\": their sum when every part is a number, else their concatenation";
        break;
      case Tipo::Aritmetica: {
        std::string ops;
        for (std::size_t i = 1; i < c.pares.size(); ++i) ops += std::string(ops.empty() ? "" : " ") + c.pares[i].op;
        node.detail = std::to_string(c.pares.size()) + " operands, left to right: " + ops;
        break;
      }
      case Tipo::Funcion: DescribeCall(node); break;
      case Tipo::Literal:
      case Tipo::Argumento: break;
    }
  }

  void DescribeCall(ExplainNode& node) {
    const ClassificationNode& c = *node.node;
    const std::string count = std::to_string(c.argumentos.size()) + (c.argumentos.size() == 1 ? " argument" : " arguments");
    if (IsChoice(c)) {
      node.detail = c.funcion + ", " + count + ": a choice (IF, IIF and Cond alike)";
      if (c.argumentos.size() != 3) {
        AddMistake(node.offset, c.funcion + " takes exactly three arguments (condition, value if true, value if false); "
                                "this one has " + std::to_string(c.argumentos.size()) + ", so it gives \"" + corvane::rules::InvalidChoiceText("...") + "\"");
      }
      return;
    }
    if (corvane::rules::RouteOfCall(c.clave, c.funcion) == corvane::rules::CallRoute::EngineInternal) {
      node.detail = c.funcion + ", " + count + ": report-context function answered by the engine "
                    "(it receives its argument texts unevaluated)";
      return;
    }
    const corvane::TFuncFormulas* library = engine_.oFuncFormulas.get();
    const Value* display = library != nullptr && library->hFunciones ? library->hFunciones->Find(c.funcion) : nullptr;
    if (display != nullptr) {
      node.detail = c.funcion + ", " + count + ": library function " + corvane::ValorAString(*display);
      return;
    }
    node.detail = c.funcion + ", " + count + ": unknown function";
    const std::string written = corvane::Trim(std::string_view(node.text).substr(0, node.text.find('(')));
    std::string message = Quoted(written) + " is no function: neither the engine nor the library answers it, so it "
                          "gives \"" + corvane::rules::NotImplementedText(c.funcion) + "\"";
    if (c.funcion == "NOT") message += "; to negate, write NOT followed by a blank, or .NOT.";
    AddMistake(node.offset, message);
  }

  void ExplainLeaf(ExplainNode& node) {
    using corvane::rules::LeafKind;
    LeafKind kind = corvane::rules::ReadLeaf(node.text, SampleLeafLookup(engine_, variables_)).kind;
    // Without a sample, whether VAR.name or SUM.name exists is unknown: "@name" is taken as the reference.
    const bool unresolvedAt = kind == LeafKind::Invalid && IsAtReferenceShape(node.text);
    if (unresolvedAt && variables_ == nullptr) kind = LeafKind::AtReference;
    node.leaf = LeafDescription(kind, node.text);
    const std::string upper = corvane::UpperAscii(node.text);
    if (kind == LeafKind::Name && upper.starts_with("LL.COLOR.")) {
      AddMistake(node.offset, Quoted(node.text) + " is not one of the 16 LL.Color constants, so it gives \"" +
                                  corvane::rules::NotFoundText(node.text) + "\"");
    } else if (unresolvedAt && variables_ != nullptr) {
      const std::string rest = node.text.substr(1);
      AddMistake(node.offset, Quoted(node.text) + " refers to VAR." + rest + " or SUM." + rest +
                                  ", and the sample variables hold neither, so it gives \"" +
                                  corvane::rules::InvalidExpressionText(node.text) + "\"");
    } else if (kind == LeafKind::Invalid) {
      AddMistake(node.offset, Quoted(node.text) + " can only give \"" + corvane::rules::InvalidExpressionText(node.text) +
                                  "\"" + InvalidHint(node.text));
    } else if (kind == LeafKind::Name && variables_ != nullptr) {
      AddMistake(node.offset, Quoted(node.text) + " is not in the sample variables (it gives \"" +
                                  corvane::rules::NotFoundText(node.text) + "\" unless report data supply it)");
    }
  }

  static std::string InvalidHint(const std::string& text) {
    if (text.front() == '-') return " (a minus sign before a name is no sign; write 0 - NAME)";
    if (text.find('=') != std::string::npos) return "";
    if (text.front() == '"' || text.front() == '\'') return " (the quote is not closed where the operand ends)";
    return "";
  }

  // ---- Whole-text scans -------------------------------------------------------------------------------------

  void ScanQuotesAndParentheses() {
    char quote = 0;
    std::size_t quoteAt = 0;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < formula_.size(); ++i) {
      const char c = formula_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
        quoteAt = i;
      } else if (c == '(') {
        open.push_back(i);
      } else if (c == ')') {
        if (open.empty()) {
          AddMistake(i, "this \")\" closes no \"(\"");
        } else {
          open.pop_back();
        }
      }
    }
    if (quote != 0) {
      AddMistake(quoteAt, std::string("this ") + quote + " opens a text that is never closed: everything after it is text");
    }
    for (const std::size_t at : open) AddMistake(at, "this \"(\" is never closed");
  }

  void ScanSingleEquals() {
    char quote = 0;
    for (std::size_t i = 0; i < formula_.size(); ++i) {
      const char c = formula_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        continue;
      }
      if (c != '=') continue;
      const char before = i > 0 ? formula_[i - 1] : '\0';
      const char after = i + 1 < formula_.size() ? formula_[i + 1] : '\0';
      if (after == '=') {
        ++i;  // "==": a comparison
        continue;
      }
      if (before == '<' || before == '>' || before == '!') continue;
      AddMistake(i, "a single \"=\" is no operator here: write \"==\" to compare");
    }
  }

  // ---- Plan and accumulator ---------------------------------------------------------------------------------

  PlanExplanation ExplainPlan(const ExplainNode& root) {
    PlanExplanation p;
    const Value plan = engine_.CompileFormulaPlan(Value(formula_));
    if (plan.IsHash()) {
      p.compiled = true;
      p.tipo = corvane::ValorAString(corvane::HashGet(plan, "tipo"));
      plan_ = plan;
      return p;
    }
    // The blocker is the deepest part, along the first failing branch, that has no plan although every part
    // of it has one: asked of the engine's own plan builder.
    const ExplainNode* blocker = &root;
    for (bool descended = true; descended;) {
      descended = false;
      if (blocker->node && blocker->node->tipo == Tipo::Funcion &&
          TEvaluadorFormulas::EsFuncionInternaMotor(blocker->node->funcion)) {
        break;
      }
      for (const ExplainNode& child : blocker->children) {
        if (child.rawText.empty()) continue;  // an empty operand is built into a value
        if (!engine_.BuildExecutablePlan(child.rawText).IsHash()) {
          blocker = &child;
          descended = true;
          break;
        }
      }
    }
    // A parenthesised group is built as it stands in its parent, so it is the group that has no plan.
    const bool group = IsParenthesisedGroup(*blocker);
    p.blockerText = group ? corvane::Trim(blocker->rawText) : blocker->text;
    p.blockerOffset = group ? blocker->rawOffset + (blocker->rawText.size() - corvane::TrimView(blocker->rawText).size())
                            : blocker->offset;
    p.reason = NoPlanReason(*blocker);
    return p;
  }

  static bool IsParenthesisedGroup(const ExplainNode& node) {
    const std::string_view raw = corvane::TrimView(node.rawText);
    return !raw.empty() && raw.front() == '(' && raw != node.text && node.rawOffset != std::string::npos;
  }

  static std::string NoPlanReason(const ExplainNode& node) {
    if (IsParenthesisedGroup(node)) return "a group in its own parentheses inside a larger formula has no plan";
    if (!node.node) return "no plan";
    const ClassificationNode& c = *node.node;
    if (c.tipo == Tipo::Aritmetica) return "subtraction, multiplication and division are evaluated without a plan";
    if (c.tipo == Tipo::Funcion && IsChoice(c)) {
      return c.funcion + " with " + std::to_string(c.argumentos.size()) +
             " arguments: only a choice with exactly three arguments has a plan";
    }
    if (c.tipo == Tipo::Argumento) {
      if (!node.text.empty() && node.text.front() == '@') return "an \"@\" reference has no plan";
      return "this operand is neither a literal, a condition word, a constant nor a name";
    }
    if (node.cut) return "a part below the explained depth has no plan";
    return "no plan";
  }

  AccumulatorExplanation ExplainAccumulator(const PlanExplanation& plan) {
    AccumulatorExplanation a;
    if (!plan.compiled) {
      a.reason = "the formula has no plan, so it cannot reduce to a simple accumulator";
      return a;
    }
    if (plan.tipo != "if") {
      a.reason = "only an IF(condition, value, otherwise) plan reduces to a simple accumulator";
      return a;
    }
    a.applicable = true;
    const Value accumulator = engine_.CompileSimpleAccumulatorPlan(plan_);
    if (accumulator.IsArray()) {
      a.reduces = true;
      a.accumulator = accumulator;
      a.falseIsZero = engine_.SimpleAccumulatorFalseIsZero(accumulator);
      return a;
    }
    a.reason = AccumulatorRefusal(plan_);
    return a;
  }

  static std::string TipoOf(const Value& node) { return corvane::ValorAString(corvane::HashGet(node, "tipo")); }

  static std::string OperandRefusal(const Value& node, const std::string& where) {
    const std::string tipo = TipoOf(node);
    if (tipo == "value") return "";
    if (tipo != "variable") return where + " is computed (a " + tipo + " plan node); only a name or a constant reduces";
    const std::string name = corvane::ValorAString(corvane::HashGet(node, "nombre"));
    const std::string upper = corvane::UpperAscii(name);
    if (name.find('.') == std::string::npos) {
      return where + " " + Quoted(name) + " has no \".\": only qualified names such as OMEMQUERY.iva reduce";
    }
    if (upper.starts_with("VAR.") || upper.starts_with("SUM.")) {
      return where + " " + Quoted(name) + " is a formula variable; formula variables do not reduce";
    }
    return "";
  }

  static std::string ConditionRefusal(const Value& node) {
    const std::string tipo = TipoOf(node);
    if (tipo == "comparison") {
      std::string r = OperandRefusal(corvane::HashGet(node, "left"), "the compared operand");
      if (r.empty()) r = OperandRefusal(corvane::HashGet(node, "right"), "the compared operand");
      return r;
    }
    if (tipo == "and") {
      const Value children = corvane::HashGet(node, "children");
      if (const corvane::Array* list = children.IfArray()) {
        for (const Value& child : *list) {
          if (std::string r = ConditionRefusal(child); !r.empty()) return r;
        }
      }
      return "";
    }
    return "the condition is a " + tipo + " plan node; only comparisons, alone or joined by .AND., reduce";
  }

  static std::string AccumulatorRefusal(const Value& plan) {
    std::string r = ConditionRefusal(corvane::HashGet(plan, "condition"));
    if (r.empty()) r = OperandRefusal(corvane::HashGet(plan, "true"), "the value if true");
    if (r.empty()) r = OperandRefusal(corvane::HashGet(plan, "false"), "the value if false");
    return r.empty() ? "the engine does not reduce it" : r;
  }

  TEvaluadorFormulas& engine_;
  const std::string& formula_;
  const Value* variables_;
  std::vector<Mistake> mistakes_;
  std::size_t nodes_ = 0;
  bool complete_ = true;
  Value plan_;
};

}  // namespace

FormulaExplanation ExplainFormula(TEvaluadorFormulas& engine, const std::string& formula, const Value* variables) {
  return Explainer(engine, formula, variables).Run();
}

TextPosition PositionIn(std::string_view text, std::size_t offset) {
  if (offset == std::string::npos || offset > text.size()) return {};
  TextPosition p{1, 1};
  for (std::size_t i = 0; i < offset;) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
      ++i;
      continue;
    }
    const int length = Utf8SequenceLength(text.substr(i));
    i += std::size_t(length > 0 ? length : -length);
    ++p.column;
  }
  return p;
}

}  // namespace corvane_tool
