#include "evaluador/Lint.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "evaluador/FormulaOutline.h"
#include "evaluador/FunctionCatalogue.h"
#include "evaluador/GroupTotals.h"
#include "evaluador/Rules.h"
#include "evaluador/Scanner.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {
namespace {

using Classified = ClassificationNode::Kind;
using rules::LeafKind;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool IsDigitAt(std::string_view text, std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; }

bool IsNameByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }

std::string Ordinal(std::size_t n) {
  static const char* const kWords[] = {"first", "second", "third", "fourth", "fifth", "sixth"};
  return n >= 1 && n <= 6 ? kWords[n - 1] : std::to_string(n) + "th";
}

// Levenshtein distance, ignoring ASCII case.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same =
          std::toupper(static_cast<unsigned char>(a[i - 1])) == std::toupper(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Names that people bring from spreadsheets and from other languages, and what this language writes instead.
struct KnownAlias {
  std::string_view written;  // upper case
  std::string_view instead;
};
constexpr auto kKnownAliases = std::to_array<KnownAlias>({
    {"SI", "IF"},
    {"REDONDEAR", "Round"},
    {"REDONDEO", "Round"},
    {"HOY", "Date()"},
    {"TODAY", "Date()"},
    {"FECHA", "Date()"},
    {"TRIM", "AllTrim"},
    {"ESPACIOS", "AllTrim"},
    {"CONCAT", "\"+\" between texts: A + B"},
    {"CONCATENATE", "\"+\" between texts: A + B"},
    {"CONCATENAR", "\"+\" between texts: A + B"},
    {"DAY", "Val(Right(DToS(date), 2))"},
    {"DIA", "Val(Right(DToS(date), 2))"},
    {"MES", "Month"},
    {"ANO", "Year"},
    {"ANIO", "Year"},
    {"MAYUSC", "Upper"},
    {"MINUSC", "Lower"},
    {"LARGO", "Len"},
    {"LENGTH", "Len"},
    {"IZQUIERDA", "Left"},
    {"DERECHA", "Right"},
    {"EXTRAE", "SubStr"},
    {"SUBSTRING", "SubStr"},
    {"SUMA", "Sum"},
    {"ENTERO", "Int"},
    {"VALOR", "Val"},
    {"TEXTO", "Transform"},
    {"TEXT", "Transform"},
    {"FORMAT", "Transform"},
    {"REPLACE", "StrTran"},
    {"SUBSTITUTE", "StrTran"},
    {"SUSTITUIR", "StrTran"},
    {"ISBLANK", "Empty"},
    {"ESBLANCO", "Empty"},
});

// What a misspelt or foreign function name most likely meant, or "".
std::string FunctionSuggestion(std::string_view key) {
  for (const KnownAlias& alias : kKnownAliases) {
    if (alias.written == key) return std::string(alias.instead);
  }
  std::string best;
  std::size_t bestDistance = std::max<std::size_t>(1, key.size() / 4) + 1;
  for (const FunctionFacts& f : FunctionCatalogue()) {
    const std::size_t d = Distance(key, f.key);
    if (d < bestDistance) {
      bestDistance = d;
      best = std::string(f.name);
    }
  }
  return best;
}

// A suggestion for a missing name compares it with at most this many variable names of at most this length.
constexpr std::size_t kMaxCompared = 1000;
constexpr std::size_t kMaxComparedLength = 64;

// The closest variable name to a missing one, when it is close enough to be a typing slip.
std::string ClosestVariable(const Value& variables, std::string_view name) {
  if (!variables.IsHash() || name.size() > kMaxComparedLength) return "";
  std::string best;
  std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 4) + 1;
  std::size_t looked = 0;
  for (const auto& [key, value] : *variables.HashRef()) {
    if (++looked > kMaxCompared) break;  // bound the work on huge samples
    if (key.size() > name.size() + bestDistance || name.size() > key.size() + bestDistance) continue;
    const std::size_t d = Distance(name, key);
    if (d < bestDistance) {
      bestDistance = d;
      best = key;
    }
  }
  return best;
}

// The library functions that answer a date as its text: a "+" joins that text with what follows.
bool AnswersDate(std::string_view key) {
  return key == "DATE" || key == "NOW" || key == "STOD" || key == "CTOD" || key == "ADDDAYS" || key == "DATEYMD";
}

// Leaves that a record can change: names (of the sample or not), "@" references and calls of the
// report-context functions, which answer per record.
bool DependsOnRecords(const OutlineNode& node) {
  if (node.IsLeaf() &&
      (node.leaf == LeafKind::Name || node.leaf == LeafKind::Variable || node.leaf == LeafKind::AtReference)) {
    return true;
  }
  if (node.Is(Classified::Call) && TEvaluadorFormulas::EsFuncionInternaMotor(node.node->name)) return true;
  if (node.cut) return true;  // not read further: assume it may
  return std::any_of(node.children.begin(), node.children.end(), DependsOnRecords);
}

// Where a total per group takes its key: GroupCount's only argument, the others' second; none for other calls.
std::optional<std::size_t> GroupKeyPosition(std::string_view key) {
  for (GroupFunction function : {GroupFunction::Sum, GroupFunction::Count, GroupFunction::Avg, GroupFunction::Min,
                                 GroupFunction::Max, GroupFunction::Total}) {
    if (key == GroupFunctionKey(function)) return ReadsValues(function) ? 1 : 0;
  }
  return std::nullopt;
}

// Findings kept before sorting; the report shows the first kMaxDiagnostics of them in text order.
constexpr std::size_t kMaxFindings = 1000;

class Linter {
 public:
  Linter(TEvaluadorFormulas& engine, std::string_view formula, const Value* variables)
      : engine_(engine),
        formula_(formula),
        variables_(variables),
        outline_(OutlineFormula(engine, formula, variables)) {}

  LintReport Run() {
    // Past a quote that never closes, every later part is text: the quote is the one finding worth reading.
    if (ScanQuotesAndParentheses()) return Finish();
    ScanOperators();
    ScanDecimalCommas();
    Walk(outline_.root, nullptr);
    return Finish();
  }

 private:
  Diagnostic& Add(std::string_view code, Severity severity, std::size_t offset, std::string_view token,
                  std::string message) {
    // A huge formula can hold a finding per byte: past the bound they are only counted, which keeps the work
    // and memory of a lint bounded whatever the text.
    if (found_.size() >= kMaxFindings) {
      ++dropped_;
      discarded_ = Diagnostic();
      return discarded_;
    }
    Diagnostic d;
    d.code = std::string(code);
    d.severity = severity;
    d.offset = offset == std::string::npos ? 0 : offset;
    d.token = std::string(token);
    d.message = std::move(message);
    found_.push_back(std::move(d));
    return found_.back();
  }

  // ---- Whole-text scans: what the classification cannot show --------------------------------------------------

  // Calls `visit(i)` for every byte outside quoted texts (the quote characters excluded), as the scanner sees them.
  template <typename Visit>
  void ForEachUnquoted(Visit visit) const {
    TopLevelWalker walker;
    for (std::size_t i = 0; i < formula_.size(); ++i) {
      const char c = formula_[i];
      const bool quoted = walker.OpenQuote() != '\0' || c == '"' || c == '\'';
      walker.Step(c);
      if (!quoted) visit(i);
    }
  }

  // True when a quote is never closed.
  bool ScanQuotesAndParentheses() {
    TopLevelWalker walker;
    std::size_t quoteAt = 0;
    for (std::size_t i = 0; i < formula_.size(); ++i) {
      if (walker.OpenQuote() == '\0' && (formula_[i] == '"' || formula_[i] == '\'')) quoteAt = i;
      walker.Step(formula_[i]);
    }
    if (const char quote = walker.OpenQuote(); quote != '\0') {
      Add("unclosed-quote", Severity::Error, quoteAt, std::string(1, quote),
          std::string("this ") + quote + " opens a text that is never closed: everything after it is text");
      return true;
    }
    std::vector<std::size_t> open;
    ForEachUnquoted([&](std::size_t i) {
      if (formula_[i] == '(') {
        open.push_back(i);
      } else if (formula_[i] == ')') {
        if (open.empty()) {
          Add("unmatched-parenthesis", Severity::Error, i, ")", "this \")\" closes no \"(\"");
        } else {
          open.pop_back();
        }
      }
    });
    for (const std::size_t at : open) {
      Add("unmatched-parenthesis", Severity::Error, at, "(", "this \"(\" is never closed");
    }
    return false;
  }

  // A single "=", a sign right after "*" or "/", and a line break before an operator.
  void ScanOperators() {
    ForEachUnquoted([this](std::size_t i) {
      const char c = formula_[i];
      if (c == '=') CheckEquals(i);
      if (c == '*' || c == '/') CheckSignAfter(i);
      if (c == '\n') CheckLineBreak(i);
    });
  }

  void CheckEquals(std::size_t i) {
    const char before = i > 0 ? formula_[i - 1] : '\0';
    const char after = i + 1 < formula_.size() ? formula_[i + 1] : '\0';
    if (after == '=' || before == '=' || before == '<' || before == '>' || before == '!') return;  // ==, <=, >=, !=
    Add("single-equals", Severity::Error, i, "=", "a single \"=\" is no operator here: write \"==\" to compare");
  }

  // The "-" split comes before the "*" split and a sign is only a sign at the start of a part, so in 2 * -1 the
  // minus splits and leaves "2 *" without its second operand.
  void CheckSignAfter(std::size_t i) {
    std::size_t j = i + 1;
    while (j < formula_.size() && IsTrimSpace(static_cast<unsigned char>(formula_[j]))) ++j;
    if (j >= formula_.size() || (formula_[j] != '-' && formula_[j] != '+')) return;
    std::size_t end = j + 1;
    while (end < formula_.size() && (IsNameByte(formula_[end]) || formula_[end] == '.')) ++end;
    const std::string_view operand = formula_.substr(j, end - j);
    const std::string_view token = formula_.substr(i, end - i);
    Add("operator-sign", Severity::Error, i, token,
        Quoted(token) + ": a sign cannot follow \"" + std::string(1, formula_[i]) +
            "\" (the formula is split at the sign first, leaving an operator without its operand); write " +
            std::string(1, formula_[i]) + " (" + std::string(operand) + ")");
  }

  // Parts are trimmed of trailing spaces only, so a line break left before an operator stays in the operand.
  void CheckLineBreak(std::size_t i) {
    std::size_t j = i + 1;
    while (j < formula_.size() && IsTrimSpace(static_cast<unsigned char>(formula_[j]))) ++j;
    if (j >= formula_.size()) return;
    const char op = formula_[j];
    if (op != '+' && op != '-' && op != '*' && op != '/') return;
    Add("line-break-before-operator", Severity::Error, j, std::string_view(&formula_[j], 1),
        "a line break before \"" + std::string(1, op) +
            "\" stays at the end of the operand before it (only spaces are trimmed there), which then is no name "
            "or number; end the line with the operator instead");
  }

  // A comma between digits: outside a call's arguments it ends the number ("1,5" reads as 1); inside them it
  // separates two arguments (Round(X * 0,21, 2) rounds X * 0 to 21 decimals).
  void ScanDecimalCommas() {
    std::vector<bool> callParens;  // per open parenthesis: does it open a call's arguments?
    ForEachUnquoted([&](std::size_t i) {
      const char c = formula_[i];
      if (c == '(') {
        std::size_t before = i;
        while (before > 0 && formula_[before - 1] == ' ') --before;
        callParens.push_back(before > 0 && IsNameByte(formula_[before - 1]));
      } else if (c == ')') {
        if (!callParens.empty()) callParens.pop_back();
      } else if (c == ',' && i > 0 && IsDigitAt(formula_, i - 1) && IsDigitAt(formula_, i + 1)) {
        if (callParens.empty() || !callParens.back()) {
          DecimalComma(i, "the number ends at the comma");
        } else {
          argumentCommas_.push_back(i);  // judged with the call it stands in (CheckArgumentCommas)
        }
      }
    });
  }

  void DecimalComma(std::size_t comma, std::string_view effect) {
    std::size_t start = comma;
    while (start > 0 && (IsDigitAt(formula_, start - 1) || formula_[start - 1] == '.')) --start;
    std::size_t end = comma + 1;
    while (IsDigitAt(formula_, end)) ++end;
    const std::string written(formula_.substr(start, end - start));
    std::string dotted = written;
    dotted[comma - start] = '.';
    Add("decimal-comma", Severity::Warning, start, written,
        Quoted(written) + " is written with a decimal comma: " + std::string(effect) + "; write " + dotted);
  }

  // ---- The outline: calls, operators and leaves --------------------------------------------------------------

  void Walk(const OutlineNode& node, const OutlineNode* parent) {
    if (!node.node) return;
    switch (node.node->kind) {
      case Classified::Call: CheckCall(node); break;
      case Classified::Arithmetic:
        CheckQuotients(node, parent);
        CheckDateArithmetic(node);
        break;
      case Classified::Sum: CheckDateSum(node); break;
      case Classified::Literal:
      case Classified::Leaf: CheckLeaf(node); break;
      default: break;
    }
    for (const OutlineNode& child : node.children) Walk(child, &node);
  }

  void CheckCall(const OutlineNode& node) {
    const ClassificationNode& call = *node.node;
    const std::size_t count = ArgumentCount(call);
    if (rules::RouteOfCall(call.key, call.name) == rules::CallRoute::Choice) {
      if (call.arguments.size() != 3) {
        Add("choice-arguments", Severity::Error, node.offset, call.name,
            call.name + " takes exactly three arguments (condition, value if true, value if false); this one has " +
                std::to_string(call.arguments.size()))
            .errorText = rules::InvalidChoiceText(node.text);
      }
      return;
    }
    const FunctionFacts* facts = FindFunctionFacts(call.key);
    if (facts == nullptr) {
      const TFuncFormulas* library = engine_.oFuncFormulas.get();
      if (library == nullptr || !library->IsHostFunction(call.key)) UnknownFunction(node);
      return;
    }
    CheckArity(node, *facts, count);
    CheckArgumentCommas(node, *facts, count);
    if ((call.key == "SUM" || call.key == "GROUPCHANGED") && count >= 1 && !node.children.empty() &&
        !DependsOnRecords(node.children.front())) {
      const std::string argument = Trim(call.arguments.front());
      Add("constant-over-records", Severity::Warning, node.offset, node.text,
          call.key == "SUM"
              ? "Sum(" + argument +
                    ") sums an expression without any variable, the same for every record: it only "
                    "counts records times that value; sum a field such as Sum(QTY * PRICE)"
              : "GroupChanged(" + argument +
                    ") watches an expression without any variable, the same for every "
                    "record: it is true on the first record only; watch a field such as GroupChanged(CUSTOMER)");
    }
    if (const std::optional<std::size_t> keyAt = GroupKeyPosition(call.key);
        keyAt && count > *keyAt && node.children.size() > *keyAt && !DependsOnRecords(node.children[*keyAt])) {
      Add("constant-over-records", Severity::Warning, node.offset, node.text,
          std::string(facts->name) + " groups by " + Trim(call.arguments[*keyAt]) +
              ", a key without any variable, the same for every record: the whole run is one group; group by a "
              "field such as CUSTOMER");
    }
  }

  void UnknownFunction(const OutlineNode& node) {
    const ClassificationNode& call = *node.node;
    const std::string written = Trim(std::string_view(node.text).substr(0, node.text.find('(')));
    std::string message = Quoted(written) + " is no function: neither the engine nor the library answers it";
    if (call.key == "NOT") {
      message += "; to negate, write NOT followed by a blank, or .NOT.";
    } else if (const std::string suggestion = FunctionSuggestion(call.key); !suggestion.empty()) {
      message += "; did you mean " + suggestion + "?";
    }
    Add("unknown-function", Severity::Error, node.offset, written, std::move(message)).errorText =
        rules::NotImplementedText(call.name);
  }

  void CheckArity(const OutlineNode& node, const FunctionFacts& facts, std::size_t count) {
    const ClassificationNode& call = *node.node;
    const std::string name(facts.name);
    if (count < facts.fewest) {
      Add("too-few-arguments", Severity::Warning, node.offset, name,
          name + " " + ArityPhrase(facts) + ", but this call passes " + std::to_string(count) +
              ": the missing ones are taken as empty, which gives an error value or a wrong answer");
    } else if (count > facts.most) {
      std::string ignored;
      for (std::size_t i = facts.most; i < count; ++i) {
        ignored += (ignored.empty() ? "" : ", ") + Quoted(Trim(call.arguments[i]));
      }
      const bool one = count - facts.most == 1;
      Add("too-many-arguments", Severity::Warning, node.offset, name,
          name + " " + ArityPhrase(facts) + ", but this call passes " + std::to_string(count) + ": the " +
              (one ? Ordinal(facts.most + 1) + " argument " : "arguments ") + ignored + (one ? " is" : " are") +
              " ignored");
    }
  }

  // A comma between digits inside this call's parentheses, with no blank after it, that splits what reads as
  // one number: the call then has more arguments than it takes, or the argument before ends a calculation
  // with a whole number (X * 0,21).
  void CheckArgumentCommas(const OutlineNode& node, const FunctionFacts& facts, std::size_t count) {
    for (std::size_t k = 0; k + 1 < node.children.size(); ++k) {
      const OutlineNode& before = node.children[k];
      if (before.rawOffset == std::string::npos) continue;
      const std::size_t comma = formula_.find(',', before.rawOffset + before.rawText.size());
      // The scan met the commas in text order.
      if (!std::binary_search(argumentCommas_.begin(), argumentCommas_.end(), comma)) continue;
      const bool tooMany = facts.most != kAnyArgumentCount && count > facts.most;
      const bool calculation = before.Is(Classified::Arithmetic) || before.Is(Classified::Sum);
      if (tooMany || calculation) {
        DecimalComma(comma, "inside a call the comma separates two arguments");
      }
    }
  }

  // A quotient carries two decimals, and the next step uses it at that precision. Adding or subtracting keeps
  // the two decimals as they are; a product or a further quotient scales the rounding.
  void CheckQuotients(const OutlineNode& node, const OutlineNode* parent) {
    const std::vector<ArithmeticPart>& pares = node.node->pairs;
    bool quotient = false;
    for (std::size_t i = 1; i < pares.size(); ++i) {
      if (quotient && (pares[i].op == '*' || pares[i].op == '/')) {
        Add("quotient-precision", Severity::Warning, node.offset, node.text,
            "the quotient in " + Quoted(node.text) +
                " is kept with 2 decimals before the next step uses it, so "
                "digits are lost (1 / 3 * 3 gives 0.99); multiply first and divide last");
        return;
      }
      quotient = pares[i].op == '/';
    }
    const bool scaled = parent != nullptr && parent->Is(Classified::Arithmetic) &&
                        std::any_of(parent->node->pairs.begin() + 1, parent->node->pairs.end(),
                                    [](const ArithmeticPart& p) { return p.op == '*' || p.op == '/'; });
    if (pares.size() >= 2 && pares.back().op == '/' && scaled) {
      Add("quotient-precision", Severity::Warning, node.offset, node.text,
          "the quotient " + Quoted(node.text) + " is kept with 2 decimals before " + Quoted(parent->text) +
              " uses it, so digits are lost (1000 * (5.5 / 100) gives 60, not 55); multiply first and divide last: "
              "1000 * 5.5 / 100");
    }
  }

  // A date: a sample variable holding one, or a call that answers a date's text.
  bool IsDateOperand(const OutlineNode& node) const {
    if (node.Is(Classified::Call)) return AnswersDate(node.node->key);
    if (!node.IsLeaf() || node.leaf != LeafKind::Variable || variables_ == nullptr) return false;
    const Value value = HashGet(*variables_, node.text);
    return value.IsDate() || value.IsTimestamp();
  }

  bool IsNumberOperand(const OutlineNode& node) const {
    if (!node.IsLeaf()) return node.Is(Classified::Arithmetic);
    if (node.leaf == LeafKind::Literal) return EsNumericoTexto(node.text);
    return node.leaf == LeafKind::Variable && variables_ != nullptr && HashGet(*variables_, node.text).IsNumber();
  }

  // "+" of a date and a number concatenates their texts: 03/04/26 and 30 give 03/04/2630.
  void CheckDateSum(const OutlineNode& node) {
    for (std::size_t i = 0; i + 1 < node.children.size(); ++i) {
      const OutlineNode& date = node.children[i];
      const OutlineNode& days = node.children[i + 1];
      if (!IsDateOperand(date) || !IsNumberOperand(days)) continue;
      Add("date-arithmetic", Severity::Warning, date.offset, date.text + " + " + days.text,
          Quoted(date.text) + " is a date: \"+\" joins it with " + days.text +
              " as texts (a date's text followed by the digits); write AddDays(" + date.text + ", " + days.text + ")");
      return;
    }
  }

  // "-" of a date and a number asks for a difference of two dates, and a number is no date.
  void CheckDateArithmetic(const OutlineNode& node) {
    const std::vector<ArithmeticPart>& pares = node.node->pairs;
    for (std::size_t i = 1; i < pares.size() && i < node.children.size(); ++i) {
      if (pares[i].op != '-' || !IsDateOperand(node.children[i - 1]) || !IsNumberOperand(node.children[i])) continue;
      const OutlineNode& date = node.children[i - 1];
      const OutlineNode& days = node.children[i];
      Add("date-arithmetic", Severity::Error, date.offset, date.text + " - " + days.text,
          Quoted(date.text) + " is a date: \"-\" subtracts only another date (giving days); write AddDays(" +
              date.text + ", -" + days.text + ")")
          .errorText = rules::InvalidExpressionText(days.text);
      return;
    }
  }

  void CheckLeaf(const OutlineNode& node) {
    const std::string upper = UpperAscii(node.text);
    if ((node.leaf == LeafKind::Name || node.leaf == LeafKind::Variable) &&
        (StartsWith(upper, "VAR.") || StartsWith(upper, "SUM.")) && !rules::IsFormulaVariableName(node.text)) {
      const std::string written = upper.substr(0, 4) + node.text.substr(4);
      Add("formula-variable-case", Severity::Warning, node.offset, node.text,
          Quoted(node.text) + " is read as a plain variable: only a name that begins with " + upper.substr(0, 4) +
              " in capitals is a formula variable whose formula is evaluated; write " + written);
    }
    if (node.leaf == LeafKind::Name && StartsWith(upper, "LL.COLOR.")) {
      Add("unknown-colour", Severity::Error, node.offset, node.text,
          Quoted(node.text) +
              " is not one of the 16 LL.Color constants; for another colour write RGB(red, green, blue)")
          .errorText = rules::NotFoundText(node.text);
    } else if (node.leaf == LeafKind::Name && variables_ != nullptr) {
      std::string message = Quoted(node.text) + " is not among the variables";
      if (const std::string closest = ClosestVariable(*variables_, node.text); !closest.empty()) {
        message += "; did you mean " + closest + "?";
      } else {
        message += " (names match exactly, then ignoring case and outer blanks)";
      }
      Add("unknown-name", Severity::Error, node.offset, node.text, std::move(message)).errorText =
          rules::NotFoundText(node.text);
    } else if (node.leaf == LeafKind::Invalid) {
      InvalidLeaf(node);
    }
  }

  void InvalidLeaf(const OutlineNode& node) {
    const std::string error = rules::InvalidExpressionText(node.text);
    const bool atShape = node.text.size() > 1 && node.text.front() == '@';
    if (atShape && variables_ != nullptr) {
      const std::string rest = node.text.substr(1);
      Add("unresolved-reference", Severity::Error, node.offset, node.text,
          Quoted(node.text) + " refers to VAR." + rest + " or SUM." + rest + ", and the variables hold neither")
          .errorText = error;
      return;
    }
    std::string hint;
    if (node.text.front() == '-') hint = " (a minus sign before a name is no sign; write 0 - NAME)";
    invalidParts_.push_back({node.offset, node.text.size(), error});
    Add("invalid-expression", Severity::Error, node.offset, node.text,
        Quoted(node.text) + " is neither a literal, a name, a call nor an operation" + hint)
        .errorText = error;
  }

  // ---- Results -----------------------------------------------------------------------------------------------

  // A scan's finding inside an invalid leaf, or right after it (the operator after a line break the leaf kept),
  // is the reason the leaf is invalid: it takes the leaf's error text, and the leaf's own, vaguer diagnostic goes.
  void ExplainInvalidLeaves() {
    for (const InvalidPart& leaf : invalidParts_) {
      std::size_t end = leaf.offset + leaf.size;
      while (end < formula_.size() && IsTrimSpace(static_cast<unsigned char>(formula_[end]))) ++end;
      auto reason = std::find_if(found_.begin(), found_.end(), [&](const Diagnostic& d) {
        return d.code != "invalid-expression" && d.severity == Severity::Error && d.errorText.empty() &&
               d.offset >= leaf.offset && d.offset <= end;
      });
      if (reason == found_.end()) continue;
      reason->errorText = leaf.error;
      std::erase_if(found_,
                    [&](const Diagnostic& d) { return d.code == "invalid-expression" && d.offset == leaf.offset; });
    }
  }

  LintReport Finish() {
    ExplainInvalidLeaves();
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; });
    LintReport report;
    report.complete = outline_.complete;
    report.notShown = dropped_;
    if (found_.size() > kMaxDiagnostics) {
      report.notShown += found_.size() - kMaxDiagnostics;
      found_.resize(kMaxDiagnostics);
    }
    for (Diagnostic& d : found_) {
      const TextPosition p = PositionIn(formula_, d.offset);
      d.line = p.line;
      d.column = p.column;
    }
    report.diagnostics = std::move(found_);
    return report;
  }

  struct InvalidPart {
    std::size_t offset;
    std::size_t size;
    std::string error;
  };

  TEvaluadorFormulas& engine_;
  std::string_view formula_;
  const Value* variables_;
  FormulaOutline outline_;
  std::vector<Diagnostic> found_;
  std::size_t dropped_ = 0;  // findings past kMaxFindings
  Diagnostic discarded_;     // what a finding past the bound is written into
  std::vector<std::size_t> argumentCommas_;
  std::vector<InvalidPart> invalidParts_;
};

}  // namespace

LintReport LintFormula(TEvaluadorFormulas& engine, std::string_view formula, const Value* variables) {
  return Linter(engine, formula, variables).Run();
}

const Diagnostic* DiagnosticForError(std::span<const Diagnostic> diagnostics, std::string_view errorText) {
  if (errorText.empty()) return nullptr;
  for (const Diagnostic& d : diagnostics) {
    if (d.errorText == errorText) return &d;
  }
  for (const Diagnostic& d : diagnostics) {
    if (d.severity == Severity::Error) return &d;
  }
  return nullptr;
}

std::string_view SeverityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

}  // namespace corvane
