// A formula as the evaluator reads it, level by level: each part's text, where it stands in the formula, its
// classification and, for a leaf, what the leaf is. The lint, the tool's explanation and the hints all read this
// one outline, so none of them reads the language a second way.
//
//   corvane::FormulaOutline o = corvane::OutlineFormula(engine, "IF(TOTAL > 1000, \"VIP\", \"Normal\")", nullptr);
//   o.root.children[0].text;  // "TOTAL > 1000", the condition
//
// The walk is bounded (kMaxOutlineDepth levels, kMaxOutlineNodes nodes), so a huge formula is read in bounded
// time; `complete` tells whether the whole tree was reached.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

inline constexpr int kMaxOutlineDepth = 40;
inline constexpr std::size_t kMaxOutlineNodes = 400;

struct OutlineNode {
  std::string role;     // "formula", "part 2", "left", "argument 1", "negated", "condition", ...
  std::string rawText;  // the part as its parent holds it (what the compiler builds)
  std::string text;     // as the evaluator classifies it: trimmed, redundant outer parentheses removed
  std::size_t offset = std::string::npos;     // byte offset of `text` in the formula
  std::size_t rawOffset = std::string::npos;  // byte offset of `rawText`
  ClassificationNodePtr node;
  rules::LeafKind leaf = rules::LeafKind::Invalid;  // for leaves (Literal and Argumento nodes)
  std::vector<OutlineNode> children;
  bool cut = false;  // the walk stopped here (depth or size bound)

  [[nodiscard]] bool IsLeaf() const;
  [[nodiscard]] bool Is(ClassificationNode::Kind kind) const { return node && node->kind == kind; }
};

struct FormulaOutline {
  std::string formula;
  OutlineNode root;
  bool complete = true;
};

// `variables` is a sample variable hash, or nullptr: leaves it holds are variables, other names are names. An
// "@name" leaf is a reference when the sample holds VAR.name or SUM.name, or when there is no sample.
[[nodiscard]] FormulaOutline OutlineFormula(TEvaluadorFormulas& engine, std::string_view formula,
                                            const Value* variables);

// A place in a formula text: 1-based line and column, columns counting UTF-8 characters.
struct TextPosition {
  std::size_t line = 0;  // 0 when the offset lies outside the text
  std::size_t column = 0;
};
[[nodiscard]] TextPosition PositionIn(std::string_view text, std::size_t offset);

// A call written with empty parentheses has one empty argument text; it passes none.
[[nodiscard]] std::size_t ArgumentCount(const ClassificationNode& call);

}  // namespace corvane
