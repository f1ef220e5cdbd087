// Plain-English hints beside the error texts of the engine, the library and the barcode builder.
//
// The engine's texts stay exactly as they are; a hint only says what to do about them. Where the engine's lint
// has a diagnostic that explains the error, the hint is that diagnostic's message, so that a result's hint and
// `corvane explain` agree (a missing name behind an invalid arithmetic step, with the closest one of the
// sample); otherwise it names the arguments a function takes, the check digit an EAN symbol expects, the barcode
// types there are, the capacity a symbol has.
//
//   ErrorHints hints;
//   hints.For("DISCOUNT * PRICE", "[Expresion no valida: PRICE]", variables)
//   // "\"DISCOUNT\" is not among the variables; did you mean DISCOUNTS?"
//
// What a formula holds (its calls and barcode contents) is read once per formula text, with an engine of
// the hints' own, and each hint is kept for the next record that meets the same error.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "evaluador/TEvaluadorFormulas.h"
#include "value/Value.h"

namespace corvane_tool {

class ErrorHints {
 public:
  ErrorHints();
  ~ErrorHints();
  ErrorHints(const ErrorHints&) = delete;
  ErrorHints& operator=(const ErrorHints&) = delete;

  // The hint for `errorText` (an error value, or a barcode refusal's `error`), produced by `formula` with
  // `variables` (a hash, or nil); "" when there is nothing to add.
  [[nodiscard]] std::string For(const std::string& formula, const std::string& errorText,
                                const corvane::Value& variables);

  // For a result that did not fail: the lint's first warning of `formula` with `variables` (a date plus a
  // number, VAR. in small letters, a quotient used at two decimals, ...), "" when it has none. Worked out once
  // per formula: the records of a run share their names.
  [[nodiscard]] std::string WarningFor(const std::string& formula, const corvane::Value& variables);

  // What a formula holds, read from its classification.
  struct FormulaFacts {
    struct Call {
      std::string key;  // upper case
      std::size_t arguments = 0;
      std::vector<std::string> argumentTexts;
    };
    std::vector<Call> calls;
  };

 private:
  const FormulaFacts& FactsOf(const std::string& formula);
  std::string WorkOut(const std::string& formula, const std::string& errorText, const corvane::Value& variables);

  std::shared_ptr<corvane::TEvaluadorFormulas> engine_;
  std::map<std::string, FormulaFacts> facts_;
  std::map<std::pair<std::string, std::string>, std::string> hints_;  // (formula, error) -> hint
  std::map<std::string, std::string> warnings_;                       // formula -> warning
};

// The hint for a barcode refusal, knowing the content and the type that were asked for.
[[nodiscard]] std::string BarcodeHint(const std::string& errorText, const std::string& content);

// The types the barcode builder accepts, canonical names as it reports them: "EAN13, EAN8, ...".
[[nodiscard]] std::string SupportedBarcodeTypes();

}  // namespace corvane_tool
