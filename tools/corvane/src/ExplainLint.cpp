#include "ExplainLint.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "FunctionArity.h"
#include "evaluador/Rules.h"

namespace corvane_tool {
namespace {

using corvane::ClassificationNode;
using Tipo = ClassificationNode::Tipo;

std::string Ordinal(std::size_t n) {
  static const char* const kWords[] = {"first", "second", "third", "fourth", "fifth", "sixth"};
  return n >= 1 && n <= 6 ? kWords[n - 1] : std::to_string(n) + "th";
}

bool IsCall(const ExplainNode& node) { return node.node && node.node->tipo == Tipo::Funcion; }
bool IsArithmetic(const ExplainNode& node) { return node.node && node.node->tipo == Tipo::Aritmetica; }

// A call written with empty parentheses has one empty argument text; it passes none.
std::size_t ArgumentCount(const ClassificationNode& call) {
  if (call.argumentos.size() == 1 && corvane::Trim(call.argumentos.front()).empty()) return 0;
  return call.argumentos.size();
}

// Leaves that a record can change: names (of the sample or not), "@" references and calls of the
// report-context functions, which answer per record.
bool DependsOnRecords(const ExplainNode& node) {
  if (node.leaf == "a name, read from the variables" || node.leaf == "a variable of the sample" ||
      node.leaf.starts_with("an \"@\" reference")) {
    return true;
  }
  if (IsCall(node) && corvane::TEvaluadorFormulas::EsFuncionInternaMotor(node.node->funcion)) return true;
  if (node.cut) return true;  // not explained further: assume it may
  return std::any_of(node.children.begin(), node.children.end(), DependsOnRecords);
}

class Linter {
 public:
  explicit Linter(FormulaExplanation& e) : e_(e) {}

  void Run() {
    Walk(e_.root, nullptr);
    ScanDecimalCommas();
  }

  std::vector<Mistake> found;

 private:
  void Add(std::size_t offset, std::string message) {
    found.push_back({offset == std::string::npos ? 0 : offset, std::move(message)});
  }

  void Walk(const ExplainNode& node, const ExplainNode* parent) {
    if (IsCall(node)) CheckCall(node);
    if (IsArithmetic(node)) CheckQuotients(node, parent);
    for (const ExplainNode& child : node.children) Walk(child, &node);
  }

  void CheckCall(const ExplainNode& node) {
    const ClassificationNode& call = *node.node;
    if (corvane::rules::RouteOfCall(call.clave, call.funcion) == corvane::rules::CallRoute::Choice) return;  // explained already
    const FunctionArity* arity = FindFunctionArity(call.funcion);
    if (arity == nullptr) return;
    const std::size_t count = ArgumentCount(call);
    const std::string name(arity->name);
    if (count < arity->fewest) {
      Add(node.offset, name + " " + ArityPhrase(*arity) + ", but this call passes " + std::to_string(count) +
                           ": the missing ones are taken as empty, which gives an error value or a wrong answer");
    } else if (count > arity->most) {
      std::string ignored;
      for (std::size_t i = arity->most; i < count; ++i) {
        ignored += (ignored.empty() ? "" : ", ") + std::string("\"") + corvane::Trim(call.argumentos[i]) + "\"";
      }
      Add(node.offset, name + " " + ArityPhrase(*arity) + ", but this call passes " + std::to_string(count) +
                           ": the " + (count - arity->most == 1 ? Ordinal(arity->most + 1) + " argument " : "arguments ") +
                           ignored + (count - arity->most == 1 ? " is" : " are") + " ignored");
    }
    if ((call.funcion == "SUM" || call.funcion == "GROUPCHANGED") && count >= 1 && !node.children.empty() &&
        !DependsOnRecords(node.children.front())) {
      const std::string argument = corvane::Trim(call.argumentos.front());
      Add(node.offset, call.funcion == "SUM"
                           ? "Sum(" + argument + ") sums an expression without any variable, the same for every "
                             "record: it only counts records times that value; sum a field such as Sum(QTY * PRICE)"
                           : "GroupChanged(" + argument + ") watches an expression without any variable, the same "
                             "for every record: it is true on the first record only; watch a field such as "
                             "GroupChanged(CUSTOMER)");
    }
  }

  // A quotient carries two decimals, and the next step uses it at that precision.
  void CheckQuotients(const ExplainNode& node, const ExplainNode* parent) {
    // Adding or subtracting keeps the two decimals as they are; a product or a further quotient scales the
    // rounding away from what the author expects.
    const std::vector<corvane::ArithmeticPart>& pares = node.node->pares;
    bool quotient = false;
    for (std::size_t i = 1; i < pares.size(); ++i) {
      if (quotient && (pares[i].op == '*' || pares[i].op == '/')) {
        Add(node.offset, "the quotient in \"" + node.text + "\" is kept with 2 decimals before the next step uses "
                         "it, so digits are lost (1 / 3 * 3 gives 0.99); multiply first and divide last");
        return;
      }
      quotient = pares[i].op == '/';
    }
    const bool scaled = parent != nullptr && IsArithmetic(*parent) &&
                        std::any_of(parent->node->pares.begin() + 1, parent->node->pares.end(),
                                    [](const corvane::ArithmeticPart& p) { return p.op == '*' || p.op == '/'; });
    if (pares.size() >= 2 && pares.back().op == '/' && scaled) {
      Add(node.offset, "the quotient \"" + node.text + "\" is kept with 2 decimals before \"" + parent->text +
                           "\" uses it, so digits are lost (1000 * (5.5 / 100) gives 60, not 55); multiply first "
                           "and divide last: 1000 * 5.5 / 100");
    }
  }

  // "1,5" outside a call's argument list: the comma ends the number, which reads as 1.
  void ScanDecimalCommas() {
    const std::string& f = e_.formula;
    std::vector<bool> callParens;  // per open parenthesis: does it open a call's arguments?
    char quote = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
      const char c = f[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        std::size_t before = i;
        while (before > 0 && f[before - 1] == ' ') --before;
        callParens.push_back(before > 0 && (std::isalnum(static_cast<unsigned char>(f[before - 1])) != 0 ||
                                            f[before - 1] == '_' || f[before - 1] == '$'));
      } else if (c == ')') {
        if (!callParens.empty()) callParens.pop_back();
      } else if (c == ',' && (callParens.empty() || !callParens.back()) && IsDigitAt(f, i - 1) && IsDigitAt(f, i + 1)) {
        std::size_t start = i;
        while (start > 0 && (IsDigitAt(f, start - 1) || f[start - 1] == '.')) --start;
        std::size_t end = i + 1;
        while (IsDigitAt(f, end)) ++end;
        const std::string written = f.substr(start, end - start);
        std::string dotted = written;
        dotted[i - start] = '.';
        Add(start, "\"" + written + "\" is written with a decimal comma: the number ends at the comma; write " +
                       dotted);
      }
    }
  }

  static bool IsDigitAt(const std::string& text, std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  }

  FormulaExplanation& e_;
};

}  // namespace

void LintExplanation(FormulaExplanation& e) {
  Linter linter(e);
  linter.Run();
  if (linter.found.empty()) return;
  std::vector<Mistake>& all = e.mistakes;
  all.insert(all.end(), linter.found.begin(), linter.found.end());
  std::stable_sort(all.begin(), all.end(), [](const Mistake& a, const Mistake& b) { return a.offset < b.offset; });
  if (all.size() > kMaxMistakes) {
    e.mistakesNotShown += all.size() - kMaxMistakes;
    all.resize(kMaxMistakes);
  }
}

}  // namespace corvane_tool
