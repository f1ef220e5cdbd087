// The rule book of the formula language: free functions on values that every route evaluating a formula
// calls (the direct walk, compiled forms and plans, simple accumulators, running sums, the explain tool and
// the fuzz targets), so that no rule is written twice and no two routes can drift apart.
//
// Nothing here knows the engine: what a rule needs besides values (the function library for a difference of
// dates, the engine-internal function names) is passed in.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "value/Value.h"

namespace corvane {

class TFuncFormulas;

namespace rules {

// ---- Conditions --------------------------------------------------------------------------------------------

// The condition words, compared trimmed and ASCII upper-cased: TRUE .T. T YES SI (also with an accented I)
// and 1 are true; FALSE .F. F NO 0 and the empty text are false; anything else is no word.
[[nodiscard]] std::optional<bool> ConditionWord(std::string_view text);

// How a plan judges a condition's value: a logical is itself; otherwise the text form read as a condition
// word; otherwise whether the value is not empty.
[[nodiscard]] bool PlanTruthy(const Value& value);

// How the walk judges a condition written as a text. `text` is the condition as written; `evaluate` is called
// only when the text itself is neither empty (true) nor a condition word, and answers its value. A text value
// holding "[" (an error value) makes the condition invalid, which counts as false.
struct ConditionOutcome {
  bool holds = true;
  bool invalid = false;
};
[[nodiscard]] ConditionOutcome JudgeConditionValue(const Value& value);
// The reading of a condition text before any evaluation: empty is true, a word is itself.
[[nodiscard]] std::optional<bool> ConditionTextShortcut(std::string_view text);

// ---- Comparisons -------------------------------------------------------------------------------------------

enum class CompareOp : std::uint8_t { Gt, Lt, Ge, Le, Eq, Ne, Invalid };
// The spellings of a comparison operator, two-byte ones first so that ">=" is not read as ">".
inline constexpr std::string_view kComparisonOperators[] = {">=", "<=", "==", "!=", "<>", ">", "<"};
[[nodiscard]] CompareOp ParseCompareOp(std::string_view op);

// Numbers and numeric texts compare as the numbers their text forms show; other values of different kinds
// are only unequal; texts order by their common prefix. An ordering of two values without order (nil,
// arrays, hashes, objects) raises the runtime error, naming the operator as written.
[[nodiscard]] bool Compare(const Value& left, CompareOp op, const Value& right);
// True when Compare would raise.
[[nodiscard]] bool CompareRaises(const Value& left, CompareOp op, const Value& right);

// ---- Operators ---------------------------------------------------------------------------------------------

// "+": numbers add up through their numeric readings, each rounded to its own decimal count, and a whole
// total becomes an integer; anything else among the operands (a numeric text too) makes the whole "+" a
// concatenation of the concatenation forms. Answers nothing when the concatenation would be longer than
// kMaxTextBytes: formula variables that each double the previous one would otherwise build texts of
// terabytes in a few dozen steps.
[[nodiscard]] std::optional<Value> SumOrConcatenate(std::span<const Value> operands);
// The sum when every operand is a number, as SumOrConcatenate answers it, without a Value between.
[[nodiscard]] inline bool AllNumbers(std::span<const Value> operands);
[[nodiscard]] inline NumberValue SumOfNumbers(std::span<const Value> operands);

// One step of "-", "*" or "/" on the running result and the next operand. Both numeric: their numeric
// readings combine (a quotient keeps 2 decimals, a divisor of 0 gives 0). Otherwise a "-" asks the library
// for a difference of dates; without one, or for any other operator, the step is invalid (nothing).
[[nodiscard]] std::optional<Value> ArithmeticStep(const Value& running, char op, const Value& operand,
                                                  TFuncFormulas* library);
// The same step when both sides are numbers: the one ArithmeticStep takes for them, without a Value between.
// Inline: it is most of the work of a per-record arithmetic formula.
[[nodiscard]] inline NumberValue ArithmeticStepOnNumbers(const NumberValue& running, char op,
                                                         const NumberValue& operand);
// The result of a whole chain: a number without fraction becomes an integer.
[[nodiscard]] Value ArithmeticResult(Value running);

// ---- Calls ---------------------------------------------------------------------------------------------------

enum class CallRoute : std::uint8_t { Choice, EngineInternal, Library };
// IF, IIF and COND choose; the engine's own functions take their argument texts; the rest go to the library.
// `key` is the function name trimmed and upper-cased, `name` the normalised name.
[[nodiscard]] CallRoute RouteOfCall(std::string_view key, std::string_view name);
// "[Funcion ...]" in any letter case: the library's way of rejecting a call.
[[nodiscard]] bool IsLibraryRejection(const Value& result);

// ---- Leaves ------------------------------------------------------------------------------------------------

// What a leaf reading asks of the formula's surroundings.
class LeafLookup {
 public:
  virtual ~LeafLookup() = default;
  // A named constant (NULL, TRUE, CRLF, the colour names), compared trimmed and upper-cased.
  [[nodiscard]] virtual bool IsConstant(std::string_view name) const = 0;
  // A variable of that exact name (the lookup decides about letter case).
  [[nodiscard]] virtual bool HasVariable(std::string_view name) const = 0;
};

enum class LeafKind : std::uint8_t {
  Empty,
  Literal,
  ConditionWord,
  Constant,
  Variable,
  AtReference,
  Call,
  Name,
  Invalid
};

struct LeafReading {
  LeafKind kind = LeafKind::Invalid;
  std::string_view atPrefix;  // for an "@" reference: "VAR." or "SUM.", the variable it reads is prefix + rest
};

// How a leaf (trimmed, outer parentheses removed) is read. The order is the priority of the readings: a quoted
// or number literal, a condition word (it hides a variable of the same name, so a variable called T or NO
// cannot be read bare), a constant (likewise), a variable, "@name" when VAR.name or else SUM.name exists (never
// a plain variable called name), a call, a name that no variable holds, and anything else is invalid.
[[nodiscard]] LeafReading ReadLeaf(std::string_view text, const LeafLookup& lookup);

// Written with VAR. or SUM. (in capitals): a text value of such a variable is a formula to evaluate.
[[nodiscard]] inline bool IsFormulaVariableName(std::string_view name) {
  return name.starts_with("VAR.") || name.starts_with("SUM.");
}

// ---- Fixed error texts ---------------------------------------------------------------------------------------

[[nodiscard]] std::string InvalidExpressionText(std::string_view text);
[[nodiscard]] std::string InvalidChoiceText(std::string_view formula);
[[nodiscard]] std::string NotImplementedText(std::string_view name);
// A name no variable holds; an LL.Color name outside the colour table says so instead.
[[nodiscard]] std::string NotFoundText(std::string_view name);
// A formula variable met again inside its own resolution, with circular-reference detection on.
[[nodiscard]] std::string CircularReferenceText(std::string_view name);
// A formula whose evaluation went past the engine's work limit (TEvaluadorFormulas::SetWorkLimit).
[[nodiscard]] std::string WorkLimitText(std::string_view formula);
// A formula whose evaluation report code cancelled (TEvaluadorFormulas::Cancel).
[[nodiscard]] std::string CancelledText(std::string_view formula);

// What an error text is, and what it carries (the text, formula or name between its prefix and "]"): the one
// reading of the engine's and the library's error texts, for the tools that explain them.
enum class ErrorTextKind : std::uint8_t {
  None,               // not an error text of the engine or the library
  InvalidExpression,  // "[Expresion no valida: <text>]"
  InvalidChoice,      // "[Formula IIf no valida: <formula>]"
  NotImplemented,     // "[Funcion no implementada: <name>]"
  NotFound,           // "[Variable no encontrada: <name>]"
  UnsupportedColour,  // "[Constante LL.Color no soportada: <name>]"
  CircularReference,  // "[Referencia circular: <name>]"
  WorkLimit,          // "[Limite de trabajo excedido: <formula>]"
  Cancelled,          // "[Evaluacion cancelada: <formula>]"
  LibraryRejection,   // "[Funcion <display name> no valida]"
};
struct ErrorTextParts {
  ErrorTextKind kind = ErrorTextKind::None;
  std::string_view inner;
};
[[nodiscard]] ErrorTextParts ReadErrorText(std::string_view text);

// ---- Inline definitions ------------------------------------------------------------------------------------

// A product carries the sum of its factors' decimal counts, so a formula that squares a formula variable
// whose formula squares the next one doubles the count at every hop: past about thirty hops the count would
// overflow, and long before that every text form of the number would run to gigabytes. Products therefore
// stop growing the count beyond this, far past any real report and never below either factor's own count.
inline constexpr int kMaxProductDecimals = kMaxDecimals;

[[nodiscard]] inline int ProductDecimals(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::min<long long>(sum, std::max({a, b, kMaxProductDecimals})));
}

// One operator on two numeric readings.
[[nodiscard]] inline NumberValue Combine(char op, const NumberValue& a, const NumberValue& b) {
  switch (op) {
    case '-': return {a.value - b.value, std::max(a.decimals, b.decimals)};
    case '*': return {a.value * b.value, ProductDecimals(a.decimals, b.decimals)};
    case '/': return {b.value == 0.0 ? 0.0 : a.value / b.value, 2};  // dividing by zero gives 0, not an error
    default: return a;
  }
}

// Each step works on the numeric readings, so every number is used rounded to its own decimal count: 1/3
// carries 2 decimals and the next step uses 0.33.
inline NumberValue ArithmeticStepOnNumbers(const NumberValue& running, char op, const NumberValue& operand) {
  return Combine(op, NumericReadingOfNumber(running), NumericReadingOfNumber(operand));
}

inline bool AllNumbers(std::span<const Value> operands) {
  return std::all_of(operands.begin(), operands.end(), [](const Value& v) { return v.IsNumber(); });
}

// A "+" of numbers taken operand by operand, left to right from the empty total: each adds its numeric reading
// and the total keeps the most decimals; the sum is the total with a whole value made an integer.
inline constexpr NumberValue kEmptyNumberSum{0.0, 0};
inline void AddToNumberSum(NumberValue& total, const NumberValue& operand) {
  const NumberValue reading = NumericReadingOfNumber(operand);
  total.value += reading.value;
  total.decimals = std::max(total.decimals, reading.decimals);
}

inline NumberValue SumOfNumbers(std::span<const Value> operands) {
  NumberValue total = kEmptyNumberSum;
  for (const Value& operand : operands) AddToNumberSum(total, operand.Num());
  return IntegerIfWhole(total);
}

}  // namespace rules
}  // namespace corvane
