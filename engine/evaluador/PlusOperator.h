// The "+" operator, shared by the direct walk and compiled plans so that both answer alike.
#pragma once

#include <optional>
#include <span>

#include "value/Value.h"

namespace corvane {

// Numbers add up through their numeric readings, each rounded to its own decimal count, and a whole total
// becomes an integer; anything else among the operands (a numeric text too) makes the whole "+" a
// concatenation of the concatenation forms. Answers nothing when the concatenation would be longer than
// kMaxTextBytes: formula variables that each double the previous one would otherwise build texts of
// terabytes in a few dozen steps.
[[nodiscard]] std::optional<Value> SumOrConcatenate(std::span<const Value> operands);

}  // namespace corvane
