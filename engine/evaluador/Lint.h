// Likely mistakes in a formula, found without evaluating it: texts the engine reads differently from what their
// author meant, each with where it stands, a stable code, an English message that says what to write, and the
// error value the engine answers there when it answers one. `corvane explain`, the hints beside results, the
// workbench and the library's check calls all report these diagnostics and no others.
//
//   for (const corvane::Diagnostic& d : corvane::LintFormula(engine, "LIN.QTY = 10", nullptr)) {
//     // d.code == "single-equals", d.line == 1, d.column == 9, d.token == "=", d.message "... write \"==\" ..."
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "evaluador/TEvaluadorFormulas.h"
#include "value/Value.h"

namespace corvane {

inline constexpr std::size_t kMaxDiagnostics = 50;

enum class Severity : std::uint8_t {
  Error,    // the formula as written answers an error value or cannot mean what it says
  Warning,  // it evaluates, but probably not as its author meant
};

struct Diagnostic {
  std::string code;  // stable, kebab-case: "single-equals", "unknown-function", ...
  Severity severity = Severity::Warning;
  std::size_t offset = 0;  // byte offset in the formula
  std::size_t line = 1;    // 1-based; columns count UTF-8 characters
  std::size_t column = 1;
  std::string token;      // the text at fault, as written
  std::string message;    // what is wrong and what to write instead
  std::string errorText;  // the error value the engine answers there ("[...]"), or "" when none is known
};

struct LintReport {
  std::vector<Diagnostic> diagnostics;  // in text order, at most kMaxDiagnostics
  std::size_t notShown = 0;             // found beyond that bound
  bool complete = true;                 // the whole formula was read (false past the outline's bounds)
};

// `variables` is a sample variable hash, or nullptr: only with a sample are names it lacks reported, and are
// its dates known as dates.
[[nodiscard]] LintReport LintFormula(TEvaluadorFormulas& engine, std::string_view formula, const Value* variables);

// The diagnostic that explains an error value the formula answered: the one that names that very error text,
// else the first error-severity diagnostic (a missing name or a sign after "*" makes the step after it fail,
// and that step's error text names the step, not the cause); nullptr when the formula has none.
[[nodiscard]] const Diagnostic* DiagnosticForError(std::span<const Diagnostic> diagnostics, std::string_view errorText);

[[nodiscard]] std::string_view SeverityName(Severity severity);

}  // namespace corvane
