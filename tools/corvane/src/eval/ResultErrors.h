// Which results of `eval` are failures, and the `--strict` summary of them.
//
// The engine records the last error it made; the tool clears it before every formula, so the last error read
// right after an evaluation belongs to that formula alone. An evaluation fails when it recorded an error, whatever
// its result ("Client: " + a missing name prints a plausible text; a comparison with a missing name quietly takes
// one branch), or when its result is an error value. A result counts as an error value when it is
//   - a text in square brackets while that formula recorded an error (a literal "[x]" is no failure), or a
//     circular-reference text, which the engine returns without recording it;
//   - a barcode description hash that carries an `error` text (a refused symbol);
//   - a condition hash while the condition recorded an error (an invalid condition).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "value/Value.h"

namespace corvane_tool {

[[nodiscard]] bool IsErrorResult(const corvane::Value& result, const std::string& lastError);

// The error an evaluation failed with: the error value of its result, else the error it recorded; "" when the
// evaluation did not fail.
[[nodiscard]] std::string FailureOf(const corvane::Value& result, const std::string& lastError);

// The failed results of a run, listed on the error stream under --strict.
class StrictReport {
 public:
  // At most this many failures are listed one by one; the rest are counted.
  static constexpr std::size_t kListed = 20;

  // `where` is "" for a single evaluation, else "record 3 (line 4)"; `field` the template field's name or "".
  void Add(const std::string& where, const std::string& field, const std::string& formula,
           const std::string& errorText);
  [[nodiscard]] std::size_t count() const { return count_; }
  // "corvane eval: --strict: 2 evaluations failed:" and one line per failure.
  void Print(std::ostream& err) const;

 private:
  std::vector<std::string> listed_;
  std::size_t count_ = 0;
};

// The error text of a failed result: the text itself, a barcode's `error`, or the last error.
[[nodiscard]] std::string ErrorResultText(const corvane::Value& result, const std::string& lastError);

}  // namespace corvane_tool
