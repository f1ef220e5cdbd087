// The scanner's walk over a formula text, for every reader that must see the text as the splitters do: which
// bytes stand inside a quoted literal, and how deep in parentheses the others stand. Inside a literal every byte
// is taken as it is and only the same quote closes it; backslashes mean nothing; the depth never drops below
// zero, so a stray ")" is ignored.
//
//   corvane::TopLevelWalker walker;
//   for (char c : text) if (walker.Step(c) && c == '+') { /* a "+" at top level */ }
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace corvane {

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
