#include "evaluador/FormulaOutline.h"

namespace corvane {
namespace {

using Classified = ClassificationNode::Kind;

// The engine's constants and the sample variables, when there are any, as the leaf reading asks for them.
class SampleLeafLookup final : public rules::LeafLookup {
 public:
  SampleLeafLookup(const TEvaluadorFormulas& engine, const Value* variables) : engine_(engine), variables_(variables) {}
  bool IsConstant(std::string_view name) const override { return engine_.EsConstante(name); }
  bool HasVariable(std::string_view name) const override {
    return variables_ != nullptr && HashHasKey(*variables_, name);
  }

 private:
  const TEvaluadorFormulas& engine_;
  const Value* variables_;
};

bool IsChoice(const ClassificationNode& node) {
  return rules::RouteOfCall(node.key, node.name) == rules::CallRoute::Choice;
}

class Outliner {
 public:
  Outliner(TEvaluadorFormulas& engine, std::string_view formula, const Value* variables)
      : engine_(engine), formula_(formula), variables_(variables), lookup_(engine, variables) {}

  FormulaOutline Run() {
    FormulaOutline o;
    o.formula = std::string(formula_);
    // The evaluator trims the formula and removes redundant outer parentheses before anything else.
    const std::string stripped = TEvaluadorFormulas::QuitarParentesisExternos(Trim(formula_));
    o.root.role = "formula";
    o.root.rawText = stripped;
    Place(o.root, stripped, formula_.find(stripped));
    Walk(o.root, 0);
    o.complete = complete_;
    return o;
  }

 private:
  // The node's classified text and where it stands, from its raw text at `rawOffset`.
  static void Place(OutlineNode& node, const std::string& raw, std::size_t rawOffset) {
    node.text = TEvaluadorFormulas::QuitarParentesisExternos(Trim(raw));
    node.rawOffset = rawOffset;
    const std::size_t inner = raw.find(node.text);
    node.offset = rawOffset == std::string::npos || inner == std::string::npos ? rawOffset : rawOffset + inner;
  }

  void Walk(OutlineNode& node, int depth) {
    ++nodes_;
    node.node = engine_.PlanFormula(node.text);
    const ClassificationNode& c = *node.node;
    if (node.IsLeaf()) {
      node.leaf = LeafOf(node.text);
      return;
    }
    std::vector<std::pair<std::string, std::string>> parts = PartsOf(c);  // role, raw text
    if (depth + 1 >= kMaxOutlineDepth || nodes_ + parts.size() > kMaxOutlineNodes) {
      node.cut = true;
      complete_ = false;
      return;
    }
    // Parts appear in the text in order, so each is searched for after the previous one.
    std::size_t cursor = 0;
    if (c.kind == Classified::Call) cursor = node.text.find('(') + 1;
    if (c.kind == Classified::Not) cursor = node.text.size() - parts.front().second.size();
    for (auto& [role, raw] : parts) {
      OutlineNode child;
      child.role = role;
      child.rawText = raw;
      const std::size_t at = node.text.find(raw, cursor);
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

  rules::LeafKind LeafOf(std::string_view text) const {
    const rules::LeafKind kind = rules::ReadLeaf(text, lookup_).kind;
    // Without a sample, whether VAR.name or SUM.name exists is unknown: "@name" is taken as the reference.
    const bool atShape = text.size() > 1 && text.front() == '@';
    if (kind == rules::LeafKind::Invalid && atShape && variables_ == nullptr) return rules::LeafKind::AtReference;
    return kind;
  }

  static std::vector<std::pair<std::string, std::string>> PartsOf(const ClassificationNode& c) {
    std::vector<std::pair<std::string, std::string>> parts;
    switch (c.kind) {
      case Classified::Not: parts.emplace_back("negated", c.negated); break;
      case Classified::Or:
      case Classified::And:
      case Classified::Sum:
        for (std::size_t i = 0; i < c.parts.size(); ++i)
          parts.emplace_back("part " + std::to_string(i + 1), c.parts[i]);
        break;
      case Classified::Comparison:
        parts.emplace_back("left", c.comparison.left);
        parts.emplace_back("right", c.comparison.right);
        break;
      case Classified::Arithmetic:
        for (std::size_t i = 0; i < c.pairs.size(); ++i) {
          parts.emplace_back(
              i == 0 ? std::string("operand 1")
                     : "operand " + std::to_string(i + 1) + " (after " + std::string(1, c.pairs[i].op) + ")",
              c.pairs[i].operand);
        }
        break;
      case Classified::Call: {
        static const char* const kChoiceRoles[] = {"condition", "value if true", "value if false"};
        const bool choice = IsChoice(c) && c.arguments.size() == 3;
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
          parts.emplace_back(choice ? kChoiceRoles[i] : "argument " + std::to_string(i + 1), c.arguments[i]);
        }
        break;
      }
      case Classified::Literal:
      case Classified::Leaf: break;
    }
    return parts;
  }

  TEvaluadorFormulas& engine_;
  std::string_view formula_;
  const Value* variables_;
  SampleLeafLookup lookup_;
  std::size_t nodes_ = 0;
  bool complete_ = true;
};

}  // namespace

bool OutlineNode::IsLeaf() const {
  return node && (node->kind == Classified::Literal || node->kind == Classified::Leaf);
}

FormulaOutline OutlineFormula(TEvaluadorFormulas& engine, std::string_view formula, const Value* variables) {
  return Outliner(engine, formula, variables).Run();
}

TextPosition PositionIn(std::string_view text, std::size_t offset) {
  if (offset == std::string::npos || offset > text.size()) return {};
  TextPosition p{1, 1};
  for (std::size_t i = 0; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++p.line;
      p.column = 1;
    } else if ((byte & 0xC0) != 0x80) {  // continuation bytes belong to the character before
      ++p.column;
    }
  }
  return p;
}

std::size_t ArgumentCount(const ClassificationNode& call) {
  if (call.arguments.size() == 1 && TrimView(call.arguments.front()).empty()) return 0;
  return call.arguments.size();
}

}  // namespace corvane
