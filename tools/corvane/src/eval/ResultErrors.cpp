#include "eval/ResultErrors.h"

#include <ostream>

#include "evaluador/Rules.h"
#include "formats/PrintableText.h"

namespace corvane_tool {
namespace {

using corvane::Value;

bool IsBracketed(const std::string& text) { return text.size() >= 2 && text.front() == '[' && text.back() == ']'; }

// The circular-reference text is the one error value the engine returns without recording it.
bool IsCircularReference(const std::string& text) {
  return corvane::rules::ReadErrorText(text).kind == corvane::rules::ErrorTextKind::CircularReference;
}

const Value* BarcodeRefusal(const Value& result) {
  if (!result.IsHash()) return nullptr;
  const corvane::Hash& hash = *result.HashRef();
  const Value* tipo = hash.Find("tipo");
  const Value* error = hash.Find("error");
  if (tipo == nullptr || !tipo->IsText() || tipo->Text() != "barcode" || error == nullptr || !error->IsText()) {
    return nullptr;
  }
  return error;
}

bool IsConditionHash(const Value& result) {
  return result.IsHash() && result.HashRef()->Has("lVisible") && result.HashRef()->Has("cMotivo");
}

}  // namespace

bool IsErrorResult(const Value& result, const std::string& lastError) {
  if (result.IsText()) {
    return (!lastError.empty() && IsBracketed(result.Text())) || IsCircularReference(result.Text());
  }
  if (BarcodeRefusal(result) != nullptr) return true;
  return IsConditionHash(result) && !lastError.empty();
}

std::string FailureOf(const Value& result, const std::string& lastError) {
  if (IsErrorResult(result, lastError)) return ErrorResultText(result, lastError);
  return lastError;
}

std::string ErrorResultText(const Value& result, const std::string& lastError) {
  if (result.IsText()) return result.Text();
  if (const Value* refusal = BarcodeRefusal(result)) return refusal->Text();
  return lastError;
}

void StrictReport::Add(const std::string& where, const std::string& field, const std::string& formula,
                       const std::string& errorText) {
  ++count_;
  if (listed_.size() >= kListed) return;
  std::string line = "  ";
  if (!where.empty()) line += where + (field.empty() ? ": " : ", ");
  if (!field.empty()) line += "field \"" + PrintableText(field) + "\": ";
  line += PrintableText(formula) + " => " + PrintableText(errorText);
  listed_.push_back(std::move(line));
}

void StrictReport::Print(std::ostream& err) const {
  if (count_ == 0) return;
  err << "corvane eval: --strict: " << count_ << (count_ == 1 ? " evaluation failed:\n" : " evaluations failed:\n");
  for (const std::string& line : listed_) err << line << '\n';
  if (count_ > listed_.size()) err << "  ... and " << count_ - listed_.size() << " more\n";
}

}  // namespace corvane_tool
