// The evaluator: the public evaluation operations and the walk over classification nodes.
//
// EvaluarFormula tries the compiled plan first; only formulas without a plan are walked here, re-entering
// EvaluarFormula for every part. Every failure is an error value recorded as the last error; the one fault that
// unwinds is an ordering comparison of values that have no order. Each re-entry counts one nesting level, and
// beyond kMaxNestingDepth the formula answers the invalid-expression error value instead of recursing further,
// so no nesting of parentheses, calls, negations or formula variables can exhaust the stack.
#include <algorithm>
#include <span>

#include "evaluador/PlusOperator.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"
#include "platform/RuntimeError.h"

namespace corvane {
namespace {

using Tipo = ClassificationNode::Tipo;

// The outcome of a condition, without building its hash (CumpleCondicion needs only the logical).
struct CondicionResultado {
  bool visible = true;
  std::string_view motivo;
};

constexpr std::string_view kCondicionFalsa = "condicion falsa";
constexpr std::string_view kCondicionNoValida = "condicion no valida";

CondicionResultado FromLogical(bool w) { return {w, w ? std::string_view() : kCondicionFalsa}; }

// A condition given as its text form (the caller's text, or a part of the classification node being walked).
CondicionResultado ResolverCondicionTexto(TEvaluadorFormulas& engine, std::string_view source,
                                          const Value& variables) {
  const std::string_view text = TrimView(source);
  if (text.empty()) return {};
  if (std::optional<bool> w = TEvaluadorFormulas::ValorBooleanoCondicion(text)) return FromLogical(*w);

  // The evaluation trims the text itself, so the condition goes as it came.
  const Value value = engine.EvaluarTextoFormula(source, variables);
  if (const std::string* t = value.IfText()) {
    if (t->find('[') != std::string::npos) return {false, kCondicionNoValida};
    if (std::optional<bool> w = TEvaluadorFormulas::ValorBooleanoCondicion(*t)) return FromLogical(*w);
    return FromLogical(!IsEmptyValue(value));
  }
  if (value.IsLogical()) return FromLogical(value.Logical());
  // Numbers read as condition words through their text form (0 and 1, also 0.4 written with no decimals).
  if (std::optional<bool> w = TEvaluadorFormulas::ValorBooleanoCondicion(ValorAString(value))) return FromLogical(*w);
  return FromLogical(!IsEmptyValue(value));
}

// A logical condition becomes "1" or "": false thus counts as no condition at all.
CondicionResultado ResolverCondicion(TEvaluadorFormulas& engine, const Value& condicion, const Value& variables) {
  if (const std::string* text = condicion.IfText()) return ResolverCondicionTexto(engine, *text, variables);
  return ResolverCondicionTexto(engine, ValorAString(condicion), variables);
}

template <typename T>
int Compare3(const T& l, const T& r) {
  return l < r ? -1 : (r < l ? 1 : 0);
}

enum class Op { Gt, Lt, Ge, Le, Eq, Ne, Invalid };

Op ParseOp(std::string_view op) {
  if (op == ">") return Op::Gt;
  if (op == "<") return Op::Lt;
  if (op == ">=") return Op::Ge;
  if (op == "<=") return Op::Le;
  if (op == "==") return Op::Eq;
  if (op == "!=" || op == "<>") return Op::Ne;
  return Op::Invalid;
}

bool ApplyOrdering(Op op, int cmp) {
  switch (op) {
    case Op::Gt: return cmp > 0;
    case Op::Lt: return cmp < 0;
    case Op::Ge: return cmp >= 0;
    case Op::Le: return cmp <= 0;
    case Op::Eq: return cmp == 0;
    case Op::Ne: return cmp != 0;
    case Op::Invalid: return false;
  }
  return false;
}

[[noreturn]] void RaiseUnorderedComparison(Op op, std::string_view written) {
  int subCode = 0;
  switch (op) {
    case Op::Gt: subCode = 1075; break;
    case Op::Lt: subCode = 1073; break;
    case Op::Ge: subCode = 1076; break;
    case Op::Le: subCode = 1074; break;
    default: break;
  }
  RaiseRuntimeError(RuntimeError("BASE", subCode, "Argument error", std::string(written)));
}

// Values without order (nil, arrays, hashes, objects): equal only when they are the very same thing.
bool CompareUnordered(Op op, std::string_view written, bool same) {
  switch (op) {
    case Op::Eq: return same;
    case Op::Ne: return !same;
    case Op::Invalid: return false;
    default: RaiseUnorderedComparison(op, written);
  }
}

// A product carries the sum of its factors' decimal counts, so a formula that squares a formula variable
// whose formula squares the next one doubles the count at every hop: past about thirty hops the count would
// overflow, and long before that every text form of the number would run to gigabytes. Products therefore
// stop growing the count beyond this, far past any real report and never below either factor's own count.
constexpr int kMaxProductDecimals = 1 << 16;

int ProductDecimals(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::min<long long>(sum, std::max({a, b, kMaxProductDecimals})));
}

NumberValue Combine(char op, const NumberValue& a, const NumberValue& b) {
  switch (op) {
    case '-': return {a.value - b.value, std::max(a.decimals, b.decimals)};
    case '*': return {a.value * b.value, ProductDecimals(a.decimals, b.decimals)};
    case '/': return {b.value == 0.0 ? 0.0 : a.value / b.value, 2};  // dividing by zero gives 0, not an error
    default: return a;
  }
}

// "[Funcion ...]" in any letter case: the library's way of rejecting a call.
bool IsLibraryErrorText(const Value& result) {
  const std::string* t = result.IfText();
  if (t == nullptr || t->size() < 10 || t->back() != ']') return false;
  return LowerAscii(std::string_view(*t).substr(0, 9)) == "[funcion ";
}

}  // namespace

Value TEvaluadorFormulas::Evaluar(const Value& formula, const Value& variables) {
  ResetLastError();
  return EvaluarFormula(formula, variables);
}

std::string TEvaluadorFormulas::EvaluarTexto(const Value& formula, const Value& variables) {
  return ResolverTexto(formula, variables);
}

Value TEvaluadorFormulas::EvaluarFormulaSinPlanes(const Value& formula, const Value& variables) {
  const bool previous = plansEnabled_;
  plansEnabled_ = false;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{plansEnabled_, previous};
  return EvaluarFormula(formula, variables);
}

std::string TEvaluadorFormulas::ResolverTexto(const Value& formula, const Value& variables) {
  return ValorATexto(EvaluarFormula(formula, variables));
}

Value TEvaluadorFormulas::EvaluarFormula(const Value& formula, const Value& variablesArg) {
  if (const std::string* source = formula.IfText()) return EvaluarTextoFormula(*source, variablesArg);
  return EvaluarTextoFormula(ValorAString(formula), variablesArg);
}

// Per record, a formula with a plan costs the stripping (a scan that stops at once unless the text is wrapped
// in parentheses), one cache lookup by a view of the text and the plan's evaluation: no text is copied.
Value TEvaluadorFormulas::EvaluarTextoFormula(std::string_view source, const Value& variablesArg) {
  const Value& variables = VariablesOrEmpty(variablesArg);
  const std::string_view text = QuitarParentesisExternosView(TrimView(source));
  if (text.empty()) return Value("");

  DepthGuard guard(*this);
  if (guard.Exceeded()) return ErrorValue(Value("[Expresion no valida: " + std::string(text) + "]"));

  if (plansEnabled_) {
    // The plan is read at once: EvaluateFormulaPlan holds its compiled form before anything can evict it.
    if (const Value& plan = PlanEjecutableCacheado(text); plan.IsHash()) return EvaluateFormulaPlan(plan, variables);
  }

  // The classification node holds the parts' texts for the whole walk, so they are evaluated in place.
  const ClassificationNodePtr node = PlanFormula(text);
  switch (node->tipo) {
    case Tipo::Literal:
    case Tipo::Argumento:
      return ResolverArgumentoFuncion(text, variables);
    case Tipo::Not:
      return Value(!ResolverCondicionTexto(*this, node->expresion, variables).visible);
    case Tipo::Or:
      for (const std::string_view part : node->partes) {
        if (ResolverCondicionTexto(*this, part, variables).visible) return Value(true);
      }
      return Value(false);
    case Tipo::And:
      for (const std::string_view part : node->partes) {
        if (!ResolverCondicionTexto(*this, part, variables).visible) return Value(false);
      }
      return Value(true);
    case Tipo::Comparacion: {
      const Value left = EvaluarTextoFormula(node->comparacion.left, variables);
      const Value right = EvaluarTextoFormula(node->comparacion.right, variables);
      return Value(CompararValores(left, node->comparacion.op, right));
    }
    case Tipo::Suma: {
      // Every part is evaluated, always.
      std::vector<Value> values;
      values.reserve(node->partes.size());
      for (const std::string_view part : node->partes) values.push_back(EvaluarTextoFormula(part, variables));
      if (std::optional<Value> result = SumOrConcatenate(values)) return std::move(*result);
      return ErrorValue(Value("[Expresion no valida: " + std::string(text) + "]"));
    }
    case Tipo::Aritmetica:
      return EvaluarOperacionAritmetica(node->pares, variables);
    case Tipo::Funcion:
      break;
  }

  // A function call: IF / IIF / Cond, then the engine's own functions (which take their argument texts
  // unevaluated), then the library with the arguments evaluated left to right.
  if (node->clave == "IF" || node->clave == "COND") return ResolverIf(text, node->argumentos, variables);
  if (node->clave == "IIF") return ResolverIIf(text, node->argumentos, variables);
  if (EsFuncionInternaMotor(node->funcion)) return ResolverFuncionInternaMotor(node->funcion, node->argumentos, variables);

  std::vector<Value> args;
  args.reserve(node->argumentos.size());
  for (const std::string_view arg : node->argumentos) {
    args.push_back(arg.empty() ? Value("") : EvaluarTextoFormula(arg, variables));
  }
  return LlamarBiblioteca(node->funcion, args);
}

Value TEvaluadorFormulas::LlamarBiblioteca(std::string_view name, std::span<const Value> args) {
  if (oFuncFormulas == nullptr) return ErrorValue(Value("[Funcion no implementada: " + std::string(name) + "]"));
  Value result = oFuncFormulas->Ejecutar(name, args);
  if (IsLibraryErrorText(result)) return ErrorValue(result);
  return result;
}

Value TEvaluadorFormulas::EvaluarCondicion(const Value& condicion, const Value& variables) {
  const CondicionResultado r = ResolverCondicion(*this, condicion, variables);
  Value result = Value::NewHash();
  result.HashRef()->Reserve(2);
  result.HashRef()->Set("lVisible", Value(r.visible));
  result.HashRef()->Set("cMotivo", Value(r.motivo));
  return result;
}

bool TEvaluadorFormulas::CumpleCondicion(const Value& condicion, const Value& variables) {
  return ResolverCondicion(*this, condicion, variables).visible;
}

// Words are compared after trimming and ASCII upper-casing. The accented SI is matched as its UTF-8 bytes
// 53 C3 8D; upper-casing leaves the lower-case accented i (C3 AD) alone, so that spelling is no word.
std::optional<bool> TEvaluadorFormulas::ValorBooleanoCondicion(std::string_view text) {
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

bool TEvaluadorFormulas::ComparacionSinOrden(const Value& left, std::string_view opText, const Value& right) {
  const Op op = ParseOp(opText);
  if (op == Op::Eq || op == Op::Ne || op == Op::Invalid || left.kind() != right.kind()) return false;
  switch (left.kind()) {
    case Kind::Nil:
    case Kind::Array:
    case Kind::Hash:
    case Kind::Object:
      return true;
    default:
      return false;
  }
}

bool TEvaluadorFormulas::CompararValores(const Value& leftArg, std::string_view opText, const Value& rightArg) {
  const Op op = ParseOp(opText);
  // Numbers and numeric texts compare as the numbers their text forms show: "07" equals 7, 1/3 equals 0.33.
  if (leftArg.IsNumber() && rightArg.IsNumber()) {
    return ApplyOrdering(op, Compare3(NumericReadingOfNumber(leftArg.Num()).value,
                                      NumericReadingOfNumber(rightArg.Num()).value));
  }
  if (EsNumerico(leftArg) && EsNumerico(rightArg)) {
    return ApplyOrdering(op, Compare3(NumericReading(leftArg).value, NumericReading(rightArg).value));
  }
  if (leftArg.kind() != rightArg.kind()) return op == Op::Ne;

  switch (leftArg.kind()) {
    case Kind::Number:
      return ApplyOrdering(op, Compare3(leftArg.Number(), rightArg.Number()));
    case Kind::Text:
      if (op == Op::Eq) return leftArg.Text() == rightArg.Text();
      if (op == Op::Ne) return leftArg.Text() != rightArg.Text();
      return ApplyOrdering(op, CompareTextPrefix(leftArg.Text(), rightArg.Text()));
    case Kind::Logical:
      return ApplyOrdering(op, Compare3(leftArg.Logical(), rightArg.Logical()));
    case Kind::Date:
      return ApplyOrdering(op, Compare3(leftArg.Date().julianDay, rightArg.Date().julianDay));
    case Kind::Timestamp: {
      const auto& l = leftArg.Timestamp();
      const auto& r = rightArg.Timestamp();
      const int byDay = Compare3(l.julianDay, r.julianDay);
      return ApplyOrdering(op, byDay != 0 ? byDay : Compare3(l.millisecond, r.millisecond));
    }
    case Kind::Nil:
      return CompareUnordered(op, opText, true);
    case Kind::Array:
      return CompareUnordered(op, opText, leftArg.ArrayRef() == rightArg.ArrayRef());
    case Kind::Hash:
      return CompareUnordered(op, opText, leftArg.HashRef() == rightArg.HashRef());
    case Kind::Object:
      return CompareUnordered(op, opText, leftArg.ObjectRef() == rightArg.ObjectRef());
  }
  return false;
}

Value TEvaluadorFormulas::ResolverIf(std::string_view formula, std::span<const std::string_view> argumentos,
                                     const Value& variables) {
  return ResolverIIf(formula, argumentos, variables);
}

// IF, IIF and Cond share this, including the "IIf" of the error value. Only the chosen branch is evaluated.
Value TEvaluadorFormulas::ResolverIIf(std::string_view formula, std::span<const std::string_view> argumentos,
                                      const Value& variables) {
  const auto invalid = [&] { return ErrorValue(Value("[Formula IIf no valida: " + std::string(formula) + "]")); };
  if (argumentos.size() != 3) return invalid();
  const CondicionResultado condicion = ResolverCondicionTexto(*this, argumentos[0], variables);
  if (condicion.motivo == kCondicionNoValida) return invalid();
  return EvaluarTextoFormula(argumentos[condicion.visible ? 1 : 2], variables);
}

// Each step works on the numeric readings of its operands, so every number is used rounded to its own decimal
// count: 1/3 carries 2 decimals and the next step uses 0.33. A "-" between operands that are not both numeric
// asks the library for a difference of dates; a failing step names its own operand text.
Value TEvaluadorFormulas::EvaluarOperacionAritmetica(std::span<const ArithmeticPart> pares,
                                                     const Value& variables) {
  if (pares.empty()) return Value();
  Value running = EvaluarTextoFormula(pares.front().operand, variables);
  for (std::size_t k = 1; k < pares.size(); ++k) {
    const ArithmeticPart& pair = pares[k];
    const Value v = EvaluarTextoFormula(pair.operand, variables);
    const bool bothNumeric = EsNumerico(running) && EsNumerico(v);
    if (!bothNumeric) {
      // Without a library attached nothing counts as a date.
      Value days = (pair.op == '-' && oFuncFormulas != nullptr) ? oFuncFormulas->DateDifference(running, v) : Value();
      if (pair.op != '-' || !EsNumerico(days)) {
        return ErrorValue(Value("[Expresion no valida: " + std::string(pair.operand) + "]"));
      }
      running = std::move(days);
      continue;
    }
    running = Value(Combine(pair.op, NumericReading(running), NumericReading(v)));
  }
  if (running.IsNumber()) return WholeToInteger(running.Num());
  return running;
}

}  // namespace corvane
