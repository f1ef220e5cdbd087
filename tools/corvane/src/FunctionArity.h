// How many arguments each function of the formula language takes, as the tool tells template authors.
//
// The library fills missing positions with defaults and ignores arguments beyond those it takes; the
// report-context functions read their first argument text (or none) and ignore the rest. A call outside
// [fewest, most] therefore either fails or quietly drops what the author wrote, which the explain lint and
// the error hints point out.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace corvane_tool {

struct FunctionArity {
  std::string_view key;         // upper case, as the engine dispatches it (after MID -> SUBSTR and the like)
  std::string_view name;        // as the catalogue writes it
  std::size_t fewest = 0;       // fewer arguments give an error value or a value that only looks right
  std::size_t most = 0;         // later arguments are ignored
  std::string_view arguments;   // what they are, in order: "text, count"
};

inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();  // as the library's kAnyCount

// The entry of an upper-case dispatch key (IF, IIF and COND included), or nullptr for an unknown name.
[[nodiscard]] const FunctionArity* FindFunctionArity(std::string_view key);

// Every entry, in catalogue order (the choices, the report-context functions, then the library).
[[nodiscard]] std::span<const FunctionArity> AllFunctionArities();

// "takes 2 arguments (text, count)", "takes 1 to 3 arguments (...)", "takes no arguments".
[[nodiscard]] std::string ArityPhrase(const FunctionArity& arity);

}  // namespace corvane_tool
