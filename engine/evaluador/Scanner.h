// The formula scanner: a formula stays text, analysed by cutting it at operators that stand at top level (outside
// quoted literals and parentheses). Here are the cuts as views into the text, for classification, and the
// scanner's walk for every reader that must see the text as the splitters do: which bytes stand inside a quoted
// literal, and how deep in parentheses the others stand. Inside a literal every byte
// is taken as it is and only the same quote closes it; backslashes mean nothing; the depth never drops below
// zero, so a stray ")" is ignored.
//
//   corvane::TopLevelWalker walker;
//   for (char c : text) if (walker.Step(c) && c == '+') { /* a "+" at top level */ }
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "value/Value.h"

namespace corvane {

// One operand of an arithmetic chain and the operator written before it ('\0' for the first operand), as a view
// into the text it was cut from.
struct ArithmeticPart {
  std::string_view operand;
  char op = '\0';
};

// The first top-level comparison of a text, as views into it.
struct ComparisonParts {
  std::string_view left;
  std::string_view op;  // one of the fixed operator texts: ">=", "<=", "==", "!=", "<>", ">" or "<"
  std::string_view right;
};

namespace scanner {

// The parts between top-level separators (any byte of `separators`), each trimmed; the whole text when none.
[[nodiscard]] std::vector<std::string_view> TopLevelParts(std::string_view text, std::string_view separators);
// The argument texts of a call's inside: cut at top-level "," and ";"; none for a blank text.
[[nodiscard]] std::vector<std::string_view> ArgumentParts(std::string_view text);
// The parts between top-level occurrences of a logical operator such as ".OR.", matched in any letter case.
[[nodiscard]] std::vector<std::string_view> LogicalParts(std::string_view text, std::string_view op);
// The first top-level comparison, or nothing.
[[nodiscard]] std::optional<ComparisonParts> FirstComparison(std::string_view text);
// The operands of a chain of `operators`; none when no operator stands at top level. With `unaryMinus`, a "-"
// opening a blank segment is a sign. `operandMissing`, when given, is set when an operator had no operand on one
// side (a dropped empty segment).
[[nodiscard]] std::vector<ArithmeticPart> ArithmeticParts(std::string_view text, std::string_view operators,
                                                          bool unaryMinus, bool* operandMissing = nullptr);
// The text without the parentheses that wrap it whole, level after level, each level trimmed: a part of `text`.
[[nodiscard]] std::string_view StripOuterParentheses(std::string_view text);
// The value of a whole quoted or number literal (trimmed, without outer parentheses), or nothing.
[[nodiscard]] std::optional<Value> ReadLiteral(std::string_view text);

// The text a formula is looked up and run by: trimmed, outer parentheses removed. Most texts come trimmed and
// unwrapped, which both scans would answer unchanged, so those skip them.
[[nodiscard]] inline std::string_view FormulaKeyText(std::string_view source) {
  const bool plain = !source.empty() && source.back() != ' ' &&
                     !IsTrimSpace(static_cast<unsigned char>(source.front())) &&
                     (source.front() != '(' || source.back() != ')');
  return plain ? source : StripOuterParentheses(TrimView(source));
}

}  // namespace scanner

class TopLevelWalker {
 public:
  // Consumes one byte and tells whether it stands at top level and is neither a quote character nor a
  // parenthesis (the only bytes that can be part of an operator).
  bool Step(char c) {
    if (quote_ != '\0') {
      if (c == quote_) quote_ = '\0';
      return false;
    }
    if (c == '"' || c == '\'') {
      quote_ = c;
      return false;
    }
    if (c == '(') {
      deepest_ = std::max(deepest_, ++depth_);
      return false;
    }
    if (c == ')') {
      if (depth_ > 0) --depth_;
      return false;
    }
    return depth_ == 0;
  }

  // The quote character of the literal open after the last byte consumed, or '\0'.
  [[nodiscard]] char OpenQuote() const { return quote_; }
  [[nodiscard]] std::size_t Depth() const { return depth_; }
  // The deepest the parentheses went so far.
  [[nodiscard]] std::size_t Deepest() const { return deepest_; }

 private:
  char quote_ = '\0';
  std::size_t depth_ = 0;
  std::size_t deepest_ = 0;
};

// The deepest the parentheses of a text go, outside quoted literals.
[[nodiscard]] inline std::size_t DeepestParentheses(std::string_view text) {
  TopLevelWalker walker;
  for (const char c : text) walker.Step(c);
  return walker.Deepest();
}

}  // namespace corvane
