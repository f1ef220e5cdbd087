#include "evaluador/Rules.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"
#include "platform/RuntimeError.h"
#include "value/Limits.h"

namespace corvane::rules {
namespace {

template <typename T>
int Compare3(const T& l, const T& r) {
  return l < r ? -1 : (r < l ? 1 : 0);
}

bool ApplyOrdering(CompareOp op, int cmp) {
  switch (op) {
    case CompareOp::Gt: return cmp > 0;
    case CompareOp::Lt: return cmp < 0;
    case CompareOp::Ge: return cmp >= 0;
    case CompareOp::Le: return cmp <= 0;
    case CompareOp::Eq: return cmp == 0;
    case CompareOp::Ne: return cmp != 0;
    case CompareOp::Invalid: return false;
  }
  return false;
}

// Only an ordering raises, and each ordering has one spelling, so the error names the operator as written.
[[noreturn]] void RaiseUnorderedComparison(CompareOp op) {
  struct Ordering {
    int subCode;
    std::string_view written;
  };
  Ordering ordering{0, {}};
  switch (op) {
    case CompareOp::Gt: ordering = {1075, ">"}; break;
    case CompareOp::Lt: ordering = {1073, "<"}; break;
    case CompareOp::Ge: ordering = {1076, ">="}; break;
    case CompareOp::Le: ordering = {1074, "<="}; break;
    default: break;
  }
  RaiseRuntimeError(RuntimeError("BASE", ordering.subCode, "Argument error", std::string(ordering.written)));
}

// Values without order (nil, arrays, hashes, objects): equal only when they are the very same thing.
bool CompareUnordered(CompareOp op, bool same) {
  switch (op) {
    case CompareOp::Eq: return same;
    case CompareOp::Ne: return !same;
    case CompareOp::Invalid: return false;
    default: RaiseUnorderedComparison(op);
  }
}

bool HasNoOrder(Kind kind) {
  return kind == Kind::Nil || kind == Kind::Array || kind == Kind::Hash || kind == Kind::Object;
}

// A number's text form is a condition word only when it is "0" or "1"; a whole number's text form has no
// "." and a number kept with decimals shows one, so only a fraction kept without decimals needs its text.
std::optional<bool> NumberTruthyWithoutText(const NumberValue& number) {
  if (IsWholeNumber(number.value)) return number.value != 0.0;
  if (number.decimals > 0) return true;
  return std::nullopt;
}

void AppendConcatenationForm(std::string& out, const Value& value) {
  if (const std::string* text = value.IfText()) {
    out += *text;
  } else if (value.IsLogical()) {
    out += value.Logical() ? "true" : "false";
  } else if (!value.IsNil()) {
    out += ValorAString(value);
  }
}

std::size_t ConcatenationLength(const Value& value) {
  if (const std::string* text = value.IfText()) return text->size();
  if (value.IsLogical()) return value.Logical() ? 4 : 5;
  if (value.IsNil()) return 0;
  return ValorAString(value).size();
}

}  // namespace

// ---- Conditions --------------------------------------------------------------------------------------------

// The accented SI is matched as its UTF-8 bytes 53 C3 8D; upper-casing leaves the lower-case accented i
// (C3 AD) alone, so that spelling is no word.
std::optional<bool> ConditionWord(std::string_view text) {
  const std::string_view t = TrimView(text);
  if (t.size() > 5) return std::nullopt;
  const std::string word = UpperAscii(t);
  static constexpr std::string_view kTrue[] = {"TRUE", ".T.", "T", "YES", "SI", "S\xC3\x8D", "1"};
  static constexpr std::string_view kFalse[] = {"FALSE", ".F.", "F", "NO", "0", ""};
  for (std::string_view w : kTrue) {
    if (word == w) return true;
  }
  for (std::string_view w : kFalse) {
    if (word == w) return false;
  }
  return std::nullopt;
}

bool PlanTruthy(const Value& value) {
  switch (value.kind()) {
    case Kind::Logical: return value.Logical();
    case Kind::Text:
      if (const std::optional<bool> word = ConditionWord(value.Text())) return *word;
      return !IsBlank(value.Text());
    case Kind::Number:
      if (const std::optional<bool> truthy = NumberTruthyWithoutText(value.Num())) return *truthy;
      if (const std::optional<bool> word = ConditionWord(ValorAString(value))) return *word;
      return true;
    case Kind::Date:
    case Kind::Timestamp:
      // A date's text form has "/" in it: never a condition word.
      return !IsEmptyValue(value);
    default:
      // Nil, arrays, hashes and objects have the empty text form, which is the word for false.
      return false;
  }
}

std::optional<bool> ConditionTextShortcut(std::string_view text) {
  const std::string_view t = TrimView(text);
  if (t.empty()) return true;
  return ConditionWord(t);
}

ConditionOutcome JudgeConditionValue(const Value& value) {
  const auto plain = [](bool holds) { return ConditionOutcome{holds, false}; };
  if (const std::string* t = value.IfText()) {
    if (t->find('[') != std::string::npos) return {false, true};
    if (std::optional<bool> w = ConditionWord(*t)) return plain(*w);
    return plain(!IsEmptyValue(value));
  }
  if (value.IsLogical()) return plain(value.Logical());
  // Numbers read as condition words through their text form (0 and 1, also 0.4 written with no decimals).
  if (std::optional<bool> w = ConditionWord(ValorAString(value))) return plain(*w);
  return plain(!IsEmptyValue(value));
}

// ---- Comparisons -------------------------------------------------------------------------------------------

CompareOp ParseCompareOp(std::string_view op) {
  if (op == ">") return CompareOp::Gt;
  if (op == "<") return CompareOp::Lt;
  if (op == ">=") return CompareOp::Ge;
  if (op == "<=") return CompareOp::Le;
  if (op == "==") return CompareOp::Eq;
  if (op == "!=" || op == "<>") return CompareOp::Ne;
  return CompareOp::Invalid;
}

bool CompareRaises(const Value& left, CompareOp op, const Value& right) {
  if (op == CompareOp::Eq || op == CompareOp::Ne || op == CompareOp::Invalid) return false;
  return left.kind() == right.kind() && HasNoOrder(left.kind());
}

bool Compare(const Value& left, CompareOp op, const Value& right) {
  if (left.IsNumber() && right.IsNumber()) {
    return ApplyOrdering(op,
                         Compare3(NumericReadingOfNumber(left.Num()).value, NumericReadingOfNumber(right.Num()).value));
  }
  if (EsNumerico(left) && EsNumerico(right)) {
    return ApplyOrdering(op, Compare3(NumericReading(left).value, NumericReading(right).value));
  }
  if (left.kind() != right.kind()) return op == CompareOp::Ne;

  switch (left.kind()) {
    case Kind::Number: return ApplyOrdering(op, Compare3(left.Number(), right.Number()));
    case Kind::Text:
      if (op == CompareOp::Eq) return left.Text() == right.Text();
      if (op == CompareOp::Ne) return left.Text() != right.Text();
      return ApplyOrdering(op, CompareTextPrefix(left.Text(), right.Text()));
    case Kind::Logical: return ApplyOrdering(op, Compare3(left.Logical(), right.Logical()));
    case Kind::Date: return ApplyOrdering(op, Compare3(left.Date().julianDay, right.Date().julianDay));
    case Kind::Timestamp: {
      const auto& l = left.Timestamp();
      const auto& r = right.Timestamp();
      const int byDay = Compare3(l.julianDay, r.julianDay);
      return ApplyOrdering(op, byDay != 0 ? byDay : Compare3(l.millisecond, r.millisecond));
    }
    case Kind::Nil: return CompareUnordered(op, true);
    case Kind::Array: return CompareUnordered(op, left.ArrayRef() == right.ArrayRef());
    case Kind::Hash: return CompareUnordered(op, left.HashRef() == right.HashRef());
    case Kind::Object: return CompareUnordered(op, left.ObjectRef() == right.ObjectRef());
  }
  return false;
}

// ---- Operators ---------------------------------------------------------------------------------------------

std::optional<Value> SumOrConcatenate(std::span<const Value> operands) {
  if (AllNumbers(operands)) return Value(SumOfNumbers(operands));
  std::size_t length = 0;
  for (const Value& operand : operands) {
    length += ConcatenationLength(operand);
    if (length > kMaxTextBytes) return std::nullopt;
  }
  std::string text;
  text.reserve(length);
  for (const Value& operand : operands) AppendConcatenationForm(text, operand);
  return Value(std::move(text));
}

std::optional<Value> ArithmeticStep(const Value& running, char op, const Value& operand, TFuncFormulas* library) {
  if (running.IsNumber() && operand.IsNumber()) return Value(ArithmeticStepOnNumbers(running.Num(), op, operand.Num()));
  if (EsNumerico(running) && EsNumerico(operand)) {
    return Value(Combine(op, NumericReading(running), NumericReading(operand)));
  }
  if (op != '-' || library == nullptr) return std::nullopt;  // without a library nothing counts as a date
  Value days = library->DateDifference(running, operand);
  if (!EsNumerico(days)) return std::nullopt;
  return days;
}

Value ArithmeticResult(Value running) {
  if (running.IsNumber()) return WholeToInteger(running.Num());
  return running;
}

// ---- Calls ---------------------------------------------------------------------------------------------------

CallRoute RouteOfCall(std::string_view key, std::string_view name) {
  if (key == "IF" || key == "IIF" || key == "COND") return CallRoute::Choice;
  if (TEvaluadorFormulas::EsFuncionInternaMotor(name)) return CallRoute::EngineInternal;
  return CallRoute::Library;
}

LeafReading ReadLeaf(std::string_view text, const LeafLookup& lookup) {
  if (text.empty()) return {LeafKind::Empty, {}};
  const char first = text.front();
  if ((first == '"' || first == '\'') && text.back() == first) return {LeafKind::Literal, {}};
  if (EsNumericoTexto(text)) return {LeafKind::Literal, {}};
  if (ConditionWord(text)) return {LeafKind::ConditionWord, {}};
  if (lookup.IsConstant(text)) return {LeafKind::Constant, {}};
  if (lookup.HasVariable(text)) return {LeafKind::Variable, {}};
  if (first == '@' && text.size() > 1) {
    const std::string_view rest = text.substr(1);
    for (const std::string_view prefix : {std::string_view("VAR."), std::string_view("SUM.")}) {
      if (lookup.HasVariable(std::string(prefix) + std::string(rest))) return {LeafKind::AtReference, prefix};
    }
  }
  if (TEvaluadorFormulas::EsLlamadaFuncion(text)) return {LeafKind::Call, {}};
  if (TEvaluadorFormulas::IsIdentifier(text)) return {LeafKind::Name, {}};
  return {LeafKind::Invalid, {}};
}

bool IsLibraryRejection(const Value& result) {
  const std::string* t = result.IfText();
  if (t == nullptr || t->size() < 10 || t->back() != ']') return false;
  return LowerAscii(std::string_view(*t).substr(0, 9)) == "[funcion ";
}

// ---- Fixed error texts ---------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kInvalidExpressionPrefix = "[Expresion no valida: ";
constexpr std::string_view kInvalidChoicePrefix = "[Formula IIf no valida: ";
constexpr std::string_view kNotImplementedPrefix = "[Funcion no implementada: ";
constexpr std::string_view kNotFoundPrefix = "[Variable no encontrada: ";
constexpr std::string_view kUnsupportedColourPrefix = "[Constante LL.Color no soportada: ";
constexpr std::string_view kCircularReferencePrefix = "[Referencia circular: ";
constexpr std::string_view kWorkLimitPrefix = "[Limite de trabajo excedido: ";
constexpr std::string_view kCancelledPrefix = "[Evaluacion cancelada: ";
constexpr std::string_view kLibraryRejectionPrefix = "[Funcion ";
constexpr std::string_view kLibraryRejectionSuffix = " no valida]";

std::string Enclosed(std::string_view prefix, std::string_view inner) {
  std::string text(prefix);
  text += inner;
  text += ']';
  return text;
}

}  // namespace

std::string InvalidExpressionText(std::string_view text) { return Enclosed(kInvalidExpressionPrefix, text); }
std::string InvalidChoiceText(std::string_view formula) { return Enclosed(kInvalidChoicePrefix, formula); }
std::string NotImplementedText(std::string_view name) { return Enclosed(kNotImplementedPrefix, name); }
std::string CircularReferenceText(std::string_view name) { return Enclosed(kCircularReferencePrefix, name); }
std::string WorkLimitText(std::string_view formula) { return Enclosed(kWorkLimitPrefix, formula); }
std::string CancelledText(std::string_view formula) { return Enclosed(kCancelledPrefix, formula); }

std::string NotFoundText(std::string_view name) {
  if (StartsWith(UpperAscii(TrimView(name)), "LL.COLOR.")) return Enclosed(kUnsupportedColourPrefix, name);
  return Enclosed(kNotFoundPrefix, name);
}

ErrorTextParts ReadErrorText(std::string_view text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return {};
  constexpr std::pair<std::string_view, ErrorTextKind> kPrefixes[] = {
      {kInvalidExpressionPrefix, ErrorTextKind::InvalidExpression},
      {kInvalidChoicePrefix, ErrorTextKind::InvalidChoice},
      {kNotImplementedPrefix, ErrorTextKind::NotImplemented},
      {kNotFoundPrefix, ErrorTextKind::NotFound},
      {kUnsupportedColourPrefix, ErrorTextKind::UnsupportedColour},
      {kCircularReferencePrefix, ErrorTextKind::CircularReference},
      {kWorkLimitPrefix, ErrorTextKind::WorkLimit},
      {kCancelledPrefix, ErrorTextKind::Cancelled},
  };
  for (const auto& [prefix, kind] : kPrefixes) {
    if (StartsWith(text, prefix)) return {kind, text.substr(prefix.size(), text.size() - prefix.size() - 1)};
  }
  if (StartsWith(text, kLibraryRejectionPrefix) && text.ends_with(kLibraryRejectionSuffix) &&
      text.size() > kLibraryRejectionPrefix.size() + kLibraryRejectionSuffix.size()) {
    const std::size_t nameSize = text.size() - kLibraryRejectionPrefix.size() - kLibraryRejectionSuffix.size();
    return {ErrorTextKind::LibraryRejection, text.substr(kLibraryRejectionPrefix.size(), nameSize)};
  }
  return {};
}

}  // namespace corvane::rules
