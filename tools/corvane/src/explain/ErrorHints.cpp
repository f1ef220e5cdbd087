#include "explain/ErrorHints.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "barcode/BarcodeRefusals.h"
#include "barcode/BarcodeTypes.h"
#include "barcode/TBarcodeUtil.h"
#include "evaluador/FormulaOutline.h"
#include "evaluador/FunctionCatalogue.h"
#include "evaluador/Lint.h"
#include "evaluador/Rules.h"

namespace corvane_tool {
namespace {

using corvane::ClassificationNode;
using corvane::Value;
using Classified = ClassificationNode::Kind;
namespace refusals = corvane::barcode_refusals;

// Hints kept per (formula, error) before they are worked out afresh.
constexpr std::size_t kMaxKeptHints = 1000;

void Collect(const corvane::OutlineNode& node, ErrorHints::FormulaFacts& facts) {
  if (node.Is(Classified::Call)) {
    ErrorHints::FormulaFacts::Call call{node.node->key, corvane::ArgumentCount(*node.node), {}};
    call.argumentTexts.assign(node.node->arguments.begin(), node.node->arguments.end());
    facts.calls.push_back(std::move(call));
  }
  for (const corvane::OutlineNode& child : node.children) Collect(child, facts);
}

// An arithmetic step fails on an operand that is no number. (A missing name behind it is the lint's
// unknown-name diagnostic, which DiagnosticForError answers before this.)
std::string InvalidStepHint(const std::string& step) {
  return "\"" + step +
         "\" is an operand of an arithmetic step that is not a number, or is no valid expression; "
         "check that every operand of -, * and / gives a number";
}

std::string FunctionHint(const std::string& display, const ErrorHints::FormulaFacts& facts) {
  const std::string key = corvane::UpperAscii(display);
  const corvane::FunctionFacts* function = corvane::FindFunctionFacts(key);
  if (function == nullptr) return "";
  std::string hint = std::string(function->name) + " " + corvane::ArityPhrase(*function);
  for (const ErrorHints::FormulaFacts::Call& call : facts.calls) {
    if (call.key != key) continue;
    if (call.arguments < function->fewest || call.arguments > function->most) {
      hint += "; this call has " + std::to_string(call.arguments);
      return hint;
    }
  }
  return hint + "; check that each argument has the kind it expects";
}

std::string Ean13CheckDigit(const std::string& digits12) {
  int sum = 0;
  for (std::size_t i = 0; i < 12; ++i) sum += (digits12[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return std::to_string((10 - sum % 10) % 10);
}

std::string Ean8CheckDigit(const std::string& digits7) {
  int sum = 0;
  for (std::size_t i = 0; i < 7; ++i) sum += (digits7[i] - '0') * (i % 2 == 0 ? 3 : 1);
  return std::to_string((10 - sum % 10) % 10);
}

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first argument of a Barcode call as the hint can know it without evaluating anything: a literal, or a
// name of the variables.
bool BarcodeContent(const ErrorHints::FormulaFacts& facts, const Value& variables, std::string& content) {
  for (const ErrorHints::FormulaFacts::Call& call : facts.calls) {
    if (call.key != "BARCODE" || call.argumentTexts.empty()) continue;
    const std::string text = corvane::Trim(call.argumentTexts.front());
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
      content = corvane::ORVEXUNESCAPEFORMULALITERAL(std::string_view(text).substr(1, text.size() - 2), text.front());
      return true;
    }
    if (variables.IsHash() && corvane::HashHasKey(variables, text)) {
      content = corvane::ValorAString(corvane::HashGet(variables, text, Value()));
      return true;
    }
  }
  return false;
}

}  // namespace

std::string SupportedBarcodeTypes() {
  std::string out;
  for (const corvane::barcode::BarcodeType& type : corvane::barcode::kBarcodeTypes) {
    const std::string canonical(type.canonical);
    out += (out.empty() ? "" : ", ") + canonical + (canonical == "EAN128" ? " (GS1-128)" : "");
  }
  return out;
}

std::string BarcodeHint(const std::string& errorText, const std::string& content) {
  if (errorText == refusals::kUnsupportedType) {
    return "supported types: " + SupportedBarcodeTypes() + "; only letters and digits of the name count, in any case";
  }
  if (errorText == refusals::kEan13CheckDigit) {
    if (content.size() == 13 && AllDigits(content)) {
      return "the check digit of " + content.substr(0, 12) + " is " + Ean13CheckDigit(content.substr(0, 12)) +
             ", not " + content.substr(12) + "; or give the 12 digits alone and the check digit is added";
    }
    return "the 13th digit must be the check digit of the first 12; or give the 12 digits alone";
  }
  if (errorText == refusals::kEan8CheckDigit) {
    if (content.size() == 8 && AllDigits(content)) {
      return "the check digit of " + content.substr(0, 7) + " is " + Ean8CheckDigit(content.substr(0, 7)) + ", not " +
             content.substr(7) + "; or give the 7 digits alone and the check digit is added";
    }
    return "the 8th digit must be the check digit of the first 7; or give the 7 digits alone";
  }
  if (errorText == refusals::kEan13Length) {
    return "give 12 digits (the check digit is added) or 13 with their check digit, and nothing else" +
           (content.empty() ? std::string() : "; the content has " + std::to_string(content.size()) + " characters");
  }
  if (errorText == refusals::kEan8Length) {
    return "give 7 digits (the check digit is added) or 8 with their check digit, and nothing else" +
           (content.empty() ? std::string() : "; the content has " + std::to_string(content.size()) + " characters");
  }
  if (errorText == refusals::kQrTooLong) {
    return "a QR symbol holds at most 271 bytes here" +
           (content.empty() ? std::string() : "; the content has " + std::to_string(content.size()) + " bytes");
  }
  if (errorText == refusals::kDataMatrixTooLong) {
    return "a Data Matrix symbol holds at most 144 codewords here (about 288 digits, 142 letters or 70 bytes "
           "above 127)" +
           (content.empty() ? std::string() : "; the content has " + std::to_string(content.size()) + " bytes");
  }
  if (errorText == refusals::kCode128Content) {
    return "Code 128 takes printable ASCII only (space to ~); no accents, tabs or line breaks";
  }
  if (errorText == refusals::kEan128Content) {
    return "GS1-128 takes printable ASCII and GS (character 29) separators; for the bracketed form "
           "(01)...(10)... use 'corvane barcode --gs1'";
  }
  if (errorText == refusals::kBarcodeCall) return "Barcode takes 2 arguments (content, type)";
  return "";
}

ErrorHints::ErrorHints() : engine_(corvane::TEvaluadorFormulas::New()) { engine_->Create(); }
ErrorHints::~ErrorHints() = default;

const ErrorHints::FormulaFacts& ErrorHints::FactsOf(const std::string& formula) {
  auto found = facts_.find(formula);
  if (found != facts_.end()) return found->second;
  FormulaFacts facts;
  Collect(corvane::OutlineFormula(*engine_, formula, nullptr).root, facts);
  if (facts_.size() > kMaxKeptHints) facts_.clear();  // bound the memory of a long list of distinct formulas
  return facts_.emplace(formula, std::move(facts)).first->second;
}

std::string ErrorHints::For(const std::string& formula, const std::string& errorText, const Value& variables) {
  // The records of a run share their names, so a hint is worked out once per formula and error.
  const std::pair<std::string, std::string> key{formula, errorText};
  if (const auto kept = hints_.find(key); kept != hints_.end()) return kept->second;
  if (hints_.size() > kMaxKeptHints) hints_.clear();
  return hints_.emplace(key, WorkOut(formula, errorText, variables)).first->second;
}

std::string ErrorHints::WarningFor(const std::string& formula, const Value& variables) {
  if (const auto kept = warnings_.find(formula); kept != warnings_.end()) return kept->second;
  if (warnings_.size() > kMaxKeptHints) warnings_.clear();
  // Error-severity findings explain failures; a result that did not fail is told of the warnings only.
  const corvane::LintReport lint = corvane::LintFormula(*engine_, formula, variables.IsHash() ? &variables : nullptr);
  const auto warning = std::find_if(lint.diagnostics.begin(), lint.diagnostics.end(), [](const corvane::Diagnostic& d) {
    return d.severity == corvane::Severity::Warning;
  });
  return warnings_.emplace(formula, warning == lint.diagnostics.end() ? std::string() : warning->message).first->second;
}

std::string ErrorHints::WorkOut(const std::string& formula, const std::string& errorText, const Value& variables) {
  // The lint's diagnostic, when one explains the error: explain, the workbench and this hint say the same.
  const corvane::LintReport lint = corvane::LintFormula(*engine_, formula, variables.IsHash() ? &variables : nullptr);
  if (const corvane::Diagnostic* d = corvane::DiagnosticForError(lint.diagnostics, errorText)) return d->message;
  using corvane::rules::ErrorTextKind;
  const corvane::rules::ErrorTextParts error = corvane::rules::ReadErrorText(errorText);
  const std::string inner(error.inner);
  switch (error.kind) {
    case ErrorTextKind::InvalidExpression: return InvalidStepHint(inner);
    case ErrorTextKind::NotFound:
      return "no variable is named " + inner + " (names match exactly, then ignoring case and outer blanks)";
    case ErrorTextKind::NotImplemented: return "\"" + inner + "\" is neither a library function nor a report function";
    case ErrorTextKind::LibraryRejection: return FunctionHint(inner, FactsOf(formula));
    case ErrorTextKind::InvalidChoice:
      return "IF, IIF and Cond take exactly 3 arguments (condition, value if true, value if false), and the "
             "condition must give a logical";
    case ErrorTextKind::CircularReference:
      return "the formula variable " + inner + " needs its own value, through itself or another formula variable";
    case ErrorTextKind::WorkLimit:
      return "the formula does more work than one evaluation may (searches and texts of many megabytes, or very "
             "many steps); the limit is the engine's work limit";
    case ErrorTextKind::Cancelled: return "the evaluation was cancelled before it ended (a deadline or an interrupt)";
    case ErrorTextKind::UnsupportedColour:
    case ErrorTextKind::None: break;
  }
  if (!errorText.empty() && errorText.front() != '[') {
    std::string content;
    BarcodeContent(FactsOf(formula), variables, content);
    return BarcodeHint(errorText, content);
  }
  return "";
}

}  // namespace corvane_tool
