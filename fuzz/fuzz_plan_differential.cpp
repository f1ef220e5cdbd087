// Differential target: the routes of the formula language agree. For every input, the direct walk (no plan
// at any level), EvaluarFormula (the formula's plan, or its compiled form with the plans of its parts) and,
// when the formula has one, its held plan run on three fresh engines and must give the same value and leave
// the same last error (or all raise the runtime error). The held plan's hash form, loaded on its own, must
// agree with the held plan.
//
// Each input is read twice: as a formula text as it stands, and as the choices of a small grammar that writes
// formulas the way templates do and the way they go wrong (negations with blanks and mixed prefixes, condition
// words, IF / IIF / COND nested and with odd argument counts, arithmetic chains with unary minus, comparisons
// across kinds, formula variables, "@" references, library calls with odd argument counts), so that the
// fuzzer reaches deep shapes that random bytes rarely spell.
//
// Two differences between plans and the walk are intended and filtered out before comparing:
//   - the conditions of NOT, .AND., .OR. and IF / IIF / COND: the walk judges a condition text with
//     EvaluarCondicion, which counts any text value holding "[" as false (and makes an IF condition invalid),
//     while a plan judges the condition's value, where such a text counts as true;
//   - empty operands (a trailing operator, an empty IF argument): a plan holds the empty text's reading as a
//     condition word (false), the walk takes the empty text.
// EvaluarFormula runs the plans of the parts that have one, so the same filter guards it too. The filter is
// deliberately broad: a formula is skipped when any condition anywhere in it has a value holding "[" (by
// either route), when any operand is empty, and when a condition sits in the argument of a report-context
// function (which may evaluate it against another record's variables).
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "FormulaVariables.h"
#include "evaluador/Routes.h"
#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "platform/RuntimeError.h"

namespace {

using namespace corvane;
using Classified = ClassificationNode::Kind;

// Deep enough for any formula worth comparing, and far from the engine's own nesting limit, where the walk
// (one level per part) and the plan (one level per node) would cut at different places.
constexpr int kMaxFilterDepth = 60;

struct Outcome {
  bool raised = false;
  Value value;
  std::string lastError;
};

std::shared_ptr<TEvaluadorFormulas> FreshEngine() {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  return engine;
}

class DifferenceFilter {
 public:
  explicit DifferenceFilter(const Value& variables) : variables_(variables), scratch_(FreshEngine()) {}

  // True when the text, at any depth, meets a difference the plans document (or is too deep to judge).
  bool Excluded(std::string_view raw, int depth, bool underContextFunction) {
    const std::string text = TEvaluadorFormulas::QuitarParentesisExternos(TrimView(raw));
    if (text.empty() || depth > kMaxFilterDepth) return true;
    const ClassificationNodePtr node = scratch_->PlanFormula(text);
    switch (node->kind) {
      case Classified::Literal: return false;
      case Classified::Leaf:
        // An operand spelled like a call that the classifier did not split is evaluated again as a formula.
        return TEvaluadorFormulas::EsLlamadaFuncion(text);
      case Classified::Not: return Condition(node->negated, depth, underContextFunction);
      case Classified::And:
      case Classified::Or:
        for (const std::string_view part : node->parts) {
          if (Condition(part, depth, underContextFunction)) return true;
        }
        return false;
      case Classified::Comparison:
        return Excluded(node->comparison.left, depth + 1, underContextFunction) ||
               Excluded(node->comparison.right, depth + 1, underContextFunction);
      case Classified::Sum:
        for (const std::string_view part : node->parts) {
          if (Excluded(part, depth + 1, underContextFunction)) return true;
        }
        return false;
      case Classified::Arithmetic:
        for (const ArithmeticPart& pair : node->pairs) {
          if (Excluded(pair.operand, depth + 1, underContextFunction)) return true;
        }
        return false;
      case Classified::Call: return Call(*node, depth, underContextFunction);
    }
    return true;
  }

 private:
  bool Call(const ClassificationNode& node, int depth, bool underContextFunction) {
    const rules::CallRoute route = rules::RouteOfCall(node.key, node.name);
    if (route == rules::CallRoute::Choice && node.arguments.size() == 3) {
      return Condition(node.arguments[0], depth, underContextFunction) ||
             Excluded(node.arguments[1], depth + 1, underContextFunction) ||
             Excluded(node.arguments[2], depth + 1, underContextFunction);
    }
    const bool context = underContextFunction || route == rules::CallRoute::EngineInternal;
    for (const std::string_view arg : node.arguments) {
      // An empty library argument is the empty text on both routes.
      if (arg.empty() && !context) continue;
      if (Excluded(arg, depth + 1, context)) return true;
    }
    return false;
  }

  bool Condition(std::string_view text, int depth, bool underContextFunction) {
    if (underContextFunction || Excluded(text, depth + 1, underContextFunction)) return true;
    return HoldsBracket(text, true) || HoldsBracket(text, false);
  }

  bool HoldsBracket(std::string_view text, bool plans) {
    try {
      scratch_->ClearResolvedVariableCache();
      const Value v = plans ? scratch_->EvaluarFormula(Value(text), variables_)
                            : EngineRoutes::EvaluateWithoutPlans(*scratch_, Value(text), variables_);
      return ValorAString(v).find('[') != std::string::npos;
    } catch (const RuntimeError&) {
      return true;
    }
  }

  const Value& variables_;
  std::shared_ptr<TEvaluadorFormulas> scratch_;
};

bool SameValue(const Value& a, const Value& b, int depth = 0) {
  if (a.kind() != b.kind() || depth > 64) return false;
  switch (a.kind()) {
    case Kind::Nil: return true;
    case Kind::Logical: return a.Logical() == b.Logical();
    case Kind::Number:
      return a.Decimals() == b.Decimals() &&
             (a.Number() == b.Number() || (std::isnan(a.Number()) && std::isnan(b.Number())));
    case Kind::Text: return a.Text() == b.Text();
    case Kind::Array: {
      const Array& x = *a.ArrayRef();
      const Array& y = *b.ArrayRef();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!SameValue(x[i], y[i], depth + 1)) return false;
      }
      return true;
    }
    case Kind::Hash: {
      const Hash& x = *a.HashRef();
      const Hash& y = *b.HashRef();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        if (i->first != j->first || !SameValue(i->second, j->second, depth + 1)) return false;
      }
      return true;
    }
    case Kind::Object: return a.ObjectRef()->ClassName() == b.ObjectRef()->ClassName();
    default: return ValorAString(a) == ValorAString(b);
  }
}

enum class Route { Walk, Compiled, HeldPlan, LoadedPlan };

Outcome Run(const std::string& formula, const Value& variables, Route route) {
  Outcome outcome;
  auto engine = FreshEngine();
  try {
    switch (route) {
      case Route::Walk: outcome.value = EngineRoutes::EvaluateWithoutPlans(*engine, Value(formula), variables); break;
      case Route::Compiled: outcome.value = engine->EvaluarFormula(Value(formula), variables); break;
      case Route::HeldPlan:
        outcome.value = engine->EvaluateFormulaPlan(engine->CompileFormulaPlan(Value(formula)), variables);
        break;
      case Route::LoadedPlan:
        outcome.value =
            EngineRoutes::EvaluateLoadedPlan(*engine, engine->CompileFormulaPlan(Value(formula)), variables);
        break;
    }
  } catch (const RuntimeError&) {
    outcome.raised = true;
  }
  outcome.lastError = engine->GetLastError();
  return outcome;
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
  if (a.raised != b.raised || a.lastError != b.lastError) return false;
  return a.raised || (SameValue(a.value, b.value) && ValorAString(a.value) == ValorAString(b.value));
}

// Writes a formula from the input's bytes, each byte one choice; the formula ends when the bytes do.
class FormulaGrammar {
 public:
  FormulaGrammar(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::string Formula() { return Expression(0); }

 private:
  std::uint8_t Choice() { return at_ < size_ ? data_[at_++] : 0; }
  template <std::size_t N>
  std::string_view Pick(const std::string_view (&options)[N]) {
    return options[Choice() % N];
  }
  std::string Blank() {
    static constexpr std::string_view kBlanks[] = {"", "", " ", "  "};
    return std::string(Pick(kBlanks));
  }

  std::string Expression(int depth) {
    if (depth > 8 || at_ >= size_) return Leaf();
    switch (Choice() % 13) {
      case 0: return Negation(depth);
      case 1: return Choose(depth);
      case 2: return Arithmetic(depth);
      case 3: return Comparison(depth);
      case 4: return Logical(depth);
      case 5: return Expression(depth + 1) + Blank() + "+" + Blank() + Expression(depth + 1);
      case 6: return "(" + Blank() + Expression(depth + 1) + Blank() + ")";
      case 7: return LibraryCall(depth);
      case 8: return "-" + Expression(depth + 1);
      default: return Leaf();
    }
  }

  std::string Negation(int depth) {
    static constexpr std::string_view kPrefixes[] = {"!", "! ", "!  ", "NOT ", "not  ", ".NOT.", ".not. ", "NOT("};
    const std::string_view prefix = Pick(kPrefixes);
    if (prefix == "NOT(") return std::string(prefix) + Expression(depth + 1) + ")";
    return std::string(prefix) + Expression(depth + 1);
  }

  std::string Choose(int depth) {
    static constexpr std::string_view kNames[] = {"IF", "IIF", "Cond", "if", "IIf"};
    static constexpr int kArgumentCounts[] = {3, 3, 3, 3, 2, 4, 1, 0};
    std::string text = std::string(Pick(kNames)) + "(";
    const int count = kArgumentCounts[Choice() % std::size(kArgumentCounts)];
    for (int i = 0; i < count; ++i) text += (i > 0 ? "," + Blank() : "") + Expression(depth + 1);
    return text + ")";
  }

  std::string Arithmetic(int depth) {
    static constexpr std::string_view kOperators[] = {"-", "*", "/", " - ", " * ", " / ", "*-", "- -"};
    std::string text = Expression(depth + 1);
    const int operands = 1 + Choice() % 3;
    for (int i = 0; i < operands; ++i) text += std::string(Pick(kOperators)) + Expression(depth + 1);
    return text;
  }

  std::string Comparison(int depth) {
    static constexpr std::string_view kOperators[] = {"==", "!=", "<>", ">", "<", ">=", "<=", " = "};
    return Expression(depth + 1) + Blank() + std::string(Pick(kOperators)) + Blank() + Expression(depth + 1);
  }

  std::string Logical(int depth) {
    static constexpr std::string_view kOperators[] = {" .AND. ", " .OR. ", ".and.", " .or.", " .AND.", ".OR. "};
    return Expression(depth + 1) + std::string(Pick(kOperators)) + Expression(depth + 1);
  }

  std::string LibraryCall(int depth) {
    static constexpr std::string_view kNames[] = {"Len",    "Left",  "Round",   "Str",   "Transform",
                                                  "Upper",  "Max",   "AllTrim", "Val",   "DToC",
                                                  "SubStr", "Empty", "NoSuch",  "Recno", "Page"};
    std::string text = std::string(Pick(kNames)) + "(";
    const int count = Choice() % 5;
    for (int i = 0; i < count; ++i)
      text += (i > 0 ? "," + Blank() : "") + (Choice() % 6 == 0 ? "" : Expression(depth + 1));
    return text + ")";
  }

  std::string Leaf() {
    static constexpr std::string_view kLeaves[] = {"TOTAL",
                                                   "NUM",
                                                   "NEG",
                                                   "CLIENTE",
                                                   "FECHA",
                                                   "DIA",
                                                   "NULO",
                                                   "total",
                                                   "OMEMQUERY.IVA",
                                                   "OMEMQUERY.base",
                                                   "VAR.OK",
                                                   "VAR.A",
                                                   "VAR.SELF",
                                                   "@OK",
                                                   "@A",
                                                   "SUM.X",
                                                   "NOPE",
                                                   "T",
                                                   ".T.",
                                                   "NO",
                                                   "YES",
                                                   "0",
                                                   "1",
                                                   "12.50",
                                                   "-3",
                                                   "0.5",
                                                   "1,5",
                                                   "\"abc\"",
                                                   "\"[x]\"",
                                                   "\"\"",
                                                   "'07'",
                                                   "\"1\"",
                                                   "LL.Color.Red",
                                                   "NULL",
                                                   "TRUE",
                                                   "2.675"};
    return Blank() + std::string(Pick(kLeaves)) + Blank();
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void CheckRoutesAgree(const std::string& formula, const Value& vars) {
  if (formula.size() > 4096) return;
  if (DifferenceFilter(vars).Excluded(formula, 0, false)) return;
  const Outcome walk = Run(formula, vars, Route::Walk);
  if (!SameOutcome(walk, Run(formula, vars, Route::Compiled))) __builtin_trap();
  if (!FreshEngine()->CompileFormulaPlan(Value(formula)).IsHash()) return;
  const Outcome held = Run(formula, vars, Route::HeldPlan);
  if (!SameOutcome(walk, held)) __builtin_trap();
  // The hash form alone, loaded into nodes, agrees with the plan it came from, except where the hash form keeps
  // no formula text for an error value to name (an overlong concatenation, the nesting bound).
  const bool namesText = held.lastError.find("[Expresion no valida: ") != std::string::npos;
  if (!namesText && !SameOutcome(held, Run(formula, vars, Route::LoadedPlan))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Value vars = fuzz::FormulaVariables();
  CheckRoutesAgree(std::string(reinterpret_cast<const char*>(data), size), vars);
  CheckRoutesAgree(FormulaGrammar(data, size).Formula(), vars);
  return 0;
}
