// Every function a formula can call, as the engine answers it: the choices (IF, IIF, Cond), the report-context
// functions the engine answers itself, and the library's functions. This is the one list that the tool, its lint
// and hints, the workbench, the C API and Python read, so what they say about a function is what it does.
//
//   const corvane::FunctionFacts* f = corvane::FindFunctionFacts("ASKSTRING");
//   corvane::ArityPhrase(*f);  // "takes 1 to 4 arguments (prompt, not used, default answer, maximum length)"
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "evaluador/Rules.h"

namespace corvane {

struct FunctionFacts {
  std::string_view key;          // upper case, as the engine dispatches it (after MID -> SUBSTR and the like)
  std::string_view name;         // as messages and documentation write it
  std::size_t fewest = 0;        // fewer arguments give an error value or a value that only looks right
  std::size_t most = 0;          // later arguments are ignored; kAnyArgumentCount for any number
  std::string_view arguments;    // what they are, in order: "text, count"
  std::string_view description;  // one line: what the call answers
  std::string_view example;      // a call that evaluates without an error value
  rules::CallRoute route = rules::CallRoute::Library;
};

inline constexpr std::size_t kAnyArgumentCount = static_cast<std::size_t>(-1);

// Every function, the choices first, then the report-context functions, then the library in its own order.
[[nodiscard]] std::span<const FunctionFacts> FunctionCatalogue();

// The entry of an upper-case dispatch key, or nullptr for a name no route answers.
[[nodiscard]] const FunctionFacts* FindFunctionFacts(std::string_view key);

// "takes 2 arguments (text, count)", "takes 1 to 3 arguments (...)", "takes no arguments".
[[nodiscard]] std::string ArityPhrase(const FunctionFacts& function);

// The route's word as surfaces show it: "choice", "report" or "library".
[[nodiscard]] std::string_view RouteName(rules::CallRoute route);

}  // namespace corvane
