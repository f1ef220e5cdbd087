// The formula scanner: cutting formula text at top level.
//
// A formula stays text; it is analysed by repeated splitting at operators that stand at top level, that is
// outside quoted literals and outside parentheses. Every splitter walks the text once, left to right, with two
// pieces of state: the open quote (none, " or ') and the parenthesis depth. Inside a literal every byte is
// taken as it is and only the same quote closes it; a doubled quote closes the literal and at once opens a
// new one, so the bytes around it stay protected. Backslashes mean nothing here. The depth never drops below
// zero in the splitters, so a stray ")" is ignored. Nothing here fails: a text that does not split comes back
// whole.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "evaluador/Rules.h"
#include "evaluador/Scanner.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {
namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Case-insensitive match of `op` (already upper case) at `pos`.
bool MatchesUpper(std::string_view text, std::size_t pos, std::string_view op) {
  if (op.empty() || text.size() - pos < op.size() || UpperChar(text[pos]) != op[0]) return false;
  for (std::size_t k = 0; k < op.size(); ++k) {
    if (UpperChar(text[pos + k]) != op[k]) return false;
  }
  return true;
}

bool IsIdentifierByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '$';
}

bool IsLeadingTrimByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes that change the scanner's state outside literals: quotes and parentheses.
constexpr std::array<bool, 256> kScannerByte = [] {
  std::array<bool, 256> table{};
  for (const char c : {'"', '\'', '(', ')'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// The closing positions of the parentheses that open a text: the k-th "(" of its leading run of parentheses
// and trim bytes is closed by the first ")" (outside literals) that brings the depth back to k, and only those
// can wrap the whole text. Found in one pass; the positions of a leading run of ordinary depth stay on the
// stack, so stripping a formula costs no allocation. npos where a "(" is never closed.
class LeadingParentheses {
 public:
  explicit LeadingParentheses(std::string_view text) {
    std::size_t levels = 0;
    for (std::size_t i = 0; i < text.size() && (text[i] == '(' || IsLeadingTrimByte(text[i])); ++i) {
      if (text[i] == '(') ++levels;
    }
    if (levels > inline_.size()) heap_.resize(levels);
    close_ = std::span<std::size_t>(levels > inline_.size() ? heap_.data() : inline_.data(), levels);
    std::fill(close_.begin(), close_.end(), std::string_view::npos);

    // Formulas are evaluated record after record and each evaluation strips its text first, so the scan
    // passes over ordinary bytes with one table test and over a literal's body with one search.
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (!kScannerByte[static_cast<unsigned char>(c)]) continue;
      if (IsQuote(c)) {
        i = text.find(c, i + 1);
        if (i == std::string_view::npos) break;
      } else if (c == '(') {
        ++depth;
      } else if (depth > 0) {
        --depth;
        // Before the depth first falls to k it has fallen through every deeper level: nothing is left to find.
        if (depth < levels && close_[depth] == std::string_view::npos) close_[depth] = i;
        if (depth == 0) break;
      }
    }
  }

  [[nodiscard]] std::size_t CloseOf(std::size_t level) const { return close_[level]; }

 private:
  std::array<std::size_t, 64> inline_;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled up to `levels`
  std::vector<std::size_t> heap_;
  std::span<std::size_t> close_;
};

std::vector<std::string> OwnedTexts(const std::vector<std::string_view>& views) {
  return std::vector<std::string>(views.begin(), views.end());
}

}  // namespace

std::vector<std::string_view> scanner::TopLevelParts(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  TopLevelWalker walker;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (walker.Step(text[i]) && separators.find(text[i]) != std::string_view::npos) {
      parts.push_back(TrimView(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  parts.push_back(TrimView(text.substr(start)));
  return parts;
}

std::vector<std::string> TEvaluadorFormulas::SepararTopLevel(std::string_view text, std::string_view separators) {
  return OwnedTexts(scanner::TopLevelParts(text, separators));
}

std::vector<std::string> TEvaluadorFormulas::SepararPorSuma(std::string_view text) {
  return SepararTopLevel(text, "+");
}

std::vector<std::string_view> scanner::ArgumentParts(std::string_view text) {
  if (IsBlank(text)) return {};
  return scanner::TopLevelParts(text, ",;");
}

std::vector<std::string> TEvaluadorFormulas::SepararArgumentos(std::string_view text) {
  return OwnedTexts(scanner::ArgumentParts(text));
}

// The operator is matched wherever it stands at top level, in any letter case and also inside a longer name:
// A.OR.B is A and B.
std::vector<std::string_view> scanner::LogicalParts(std::string_view text, std::string_view op) {
  const std::string upperOp = UpperAscii(op);
  std::vector<std::string_view> parts;
  TopLevelWalker walker;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (walker.Step(text[i]) && MatchesUpper(text, i, upperOp)) {
      parts.push_back(TrimView(text.substr(start, i - start)));
      // The operator's own bytes are skipped unseen: none of them is a quote or a parenthesis.
      i += upperOp.size() - 1;
      start = i + 1;
    }
  }
  parts.push_back(TrimView(text.substr(start)));
  return parts;
}

std::vector<std::string> TEvaluadorFormulas::SepararPorOperadorLogico(std::string_view text, std::string_view op) {
  return OwnedTexts(scanner::LogicalParts(text, op));
}

// The first position at top level that holds a comparison operator decides: x < y < z is x against y < z.
std::optional<ComparisonParts> scanner::FirstComparison(std::string_view text) {
  TopLevelWalker walker;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!walker.Step(text[i])) continue;
    const char c = text[i];
    if (c != '>' && c != '<' && c != '=' && c != '!') continue;
    for (std::string_view op : rules::kComparisonOperators) {
      if (text.substr(i, op.size()) == op) {
        return ComparisonParts{TrimView(text.substr(0, i)), op, TrimView(text.substr(i + op.size()))};
      }
    }
  }
  return std::nullopt;
}

std::optional<Comparison> TEvaluadorFormulas::SepararComparacion(std::string_view text) {
  const std::optional<ComparisonParts> parts = scanner::FirstComparison(text);
  if (!parts) return std::nullopt;
  return Comparison{std::string(parts->left), std::string(parts->op), std::string(parts->right)};
}

// A "-" at the start of a segment that holds only blanks so far is a sign, not an operator (when the unary rule
// is on): -10 does not split, a - -b gives a and -b, while in 10 * -2 the "-" follows "10 *" and splits.
// Empty segments are dropped together with the operator written before them.
std::vector<ArithmeticPart> scanner::ArithmeticParts(std::string_view text, std::string_view operators, bool unaryMinus,
                                                     bool* operandMissing) {
  std::vector<std::string_view> segments;
  std::vector<char> ops;
  TopLevelWalker walker;
  std::size_t start = 0;
  bool segmentBlank = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool topLevel = walker.Step(c);
    if (topLevel && operators.find(c) != std::string_view::npos && !(unaryMinus && c == '-' && segmentBlank)) {
      segments.push_back(text.substr(start, i - start));
      ops.push_back(c);
      start = i + 1;
      segmentBlank = true;
      continue;
    }
    if (!IsTrimSpace(static_cast<unsigned char>(c))) segmentBlank = false;
  }
  if (ops.empty()) return {};
  segments.push_back(text.substr(start));

  std::vector<ArithmeticPart> pairs;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const std::string_view operand = TrimView(segments[k]);
    if (operand.empty()) {
      if (operandMissing != nullptr) *operandMissing = true;
      continue;
    }
    pairs.push_back(ArithmeticPart{operand, k == 0 ? '\0' : ops[k - 1]});
  }
  return pairs;
}

std::vector<ArithmeticPair> TEvaluadorFormulas::SepararPorOperadoresAritmeticos(std::string_view text,
                                                                                std::string_view operators,
                                                                                bool unaryMinus) {
  std::vector<ArithmeticPair> pairs;
  for (const ArithmeticPart& part : scanner::ArithmeticParts(text, operators, unaryMinus)) {
    pairs.push_back(ArithmeticPair{std::string(part.operand), part.op});
  }
  return pairs;
}

std::vector<ArithmeticPair> TEvaluadorFormulas::SepararPorResta(std::string_view text) {
  return SepararPorOperadoresAritmeticos(text, "-", true);
}

// True when the parenthesis opening at the first byte closes at the last. The depth may go below zero here.
bool TEvaluadorFormulas::ParentesisExternosEnvuelvenTodo(std::string_view text) {
  TopLevelWalker literals;  // says which bytes stand in a literal, by the one rule of every scan
  long depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool inLiteral = literals.OpenQuote() != '\0';
    literals.Step(c);
    if (inLiteral || literals.OpenQuote() != '\0') continue;  // a byte of a literal, or the quote opening one
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
      if (depth == 0 && i + 1 < text.size()) return false;
    }
  }
  return depth == 0;
}

// ((a + b)) gives a + b; (a) + (b) and (a)) stay. Stripping level after level would rescan the text once per
// level, so the closing positions are found in one pass and each level is just a lookup: the text [first, last]
// is wrapped whole exactly when the ")" matching its first "(" is its last byte. Each inner text starts outside
// any literal (right after a "(" that was itself outside one), so the one-pass quote state holds there too.
std::string TEvaluadorFormulas::QuitarParentesisExternos(std::string_view text) {
  return std::string(scanner::StripOuterParentheses(text));
}

// The inner text of every level is trimmed, so the next level's "(" is the next "(" of the leading run.
std::string_view scanner::StripOuterParentheses(std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
  const LeadingParentheses leading(text);
  std::size_t level = 0;
  std::size_t first = 0;
  std::size_t last = text.size() - 1;  // inclusive
  while (last > first && text[first] == '(' && text[last] == ')' && leading.CloseOf(level) == last) {
    const std::string_view inner = TrimView(text.substr(first + 1, last - first - 1));
    if (inner.empty()) return {};
    first = static_cast<std::size_t>(inner.data() - text.data());
    last = first + inner.size() - 1;
    ++level;
  }
  return text.substr(first, last - first + 1);
}

bool TEvaluadorFormulas::EsLiteralTextoCompleto(std::string_view text) {
  if (text.size() < 2 || !IsQuote(text[0])) return false;
  const char quote = text[0];
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != quote) continue;
    if (i + 1 < text.size() && text[i + 1] == quote) {
      ++i;  // a doubled quote stands for the quote itself
      continue;
    }
    return i + 1 == text.size();
  }
  return false;
}

// Digits may come first (9__Inventariable__S_N_T__ is a field name), and "$" belongs to names such as LoadFile$.
bool TEvaluadorFormulas::IsIdentifier(std::string_view text) {
  const std::string_view t = TrimView(text);
  if (IsBlank(t)) return false;
  for (char c : t) {
    if (!IsIdentifierByte(c)) return false;
  }
  return true;
}

// Only the shape is checked: a name, then "(" and a final ")". Whether that "(" matches that ")" is not, since
// the classifier asks only after every operator split has failed. A blank between name and "(" is allowed.
bool TEvaluadorFormulas::EsLlamadaFuncion(std::string_view text) {
  const std::size_t p = text.find('(');
  if (p == std::string_view::npos || p == 0) return false;
  const std::string_view trimmed = TrimView(text);
  if (trimmed.empty() || trimmed.back() != ')') return false;
  return IsIdentifier(text.substr(0, p));
}

std::string TEvaluadorFormulas::NormalizarNombreFuncion(std::string_view name) {
  std::string n = UpperAscii(TrimView(name));
  const bool hadDollar = !n.empty() && n.back() == '$';
  if (hadDollar) n.pop_back();
  if (n == "MID") return "SUBSTR";
  if (n == "ATRIM") return "ALLTRIM";
  if (n == "FSTR") return "TRANSFORM";
  // Date$ is the text of a date; plain Date is the date itself.
  if (n == "DATE" && hadDollar) return "DTOC";
  return n;
}

// Doubled quotes are resolved before backslashes, so a backslash that ends up before a quote protects it.
std::string ORVEXUNESCAPEFORMULALITERAL(std::string_view body, char quote) {
  std::string undoubled;
  undoubled.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    undoubled.push_back(body[i]);
    if (body[i] == quote && i + 1 < body.size() && body[i + 1] == quote) ++i;
  }

  std::string out;
  out.reserve(undoubled.size());
  for (std::size_t i = 0; i < undoubled.size(); ++i) {
    const char c = undoubled[i];
    if (c != '\\' || i + 1 == undoubled.size()) {
      out.push_back(c);
      continue;
    }
    const char next = undoubled[++i];
    switch (next) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      default: out.push_back(next); break;
    }
  }
  return out;
}

// A quoted literal (its body unescaped) or a number literal. Without a point a number is its integer part, so
// 1,5 is 1; with one its decimals are the characters after it.
std::optional<Value> scanner::ReadLiteral(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char first = text.front();
  if ((first == '"' || first == '\'') && text.back() == first) {
    if (text.size() == 1) return Value("");
    return Value(ORVEXUNESCAPEFORMULALITERAL(text.substr(1, text.size() - 2), first));
  }
  if (!EsNumericoTexto(text)) return std::nullopt;
  const NumberValue n = ReadNumber(text);
  if (text.find('.') != std::string_view::npos) return Value(n);
  return Value::Integer(std::trunc(n.value));
}

}  // namespace corvane
