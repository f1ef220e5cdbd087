#include "barcode/gs1/Gs1ElementStrings.h"

#include <algorithm>
#include <array>

namespace corvane {
namespace {

constexpr char kGroupSeparator = '\x1D';

// What an AI's data means beyond its length and characters.
enum class Meaning : unsigned char {
  kNone,
  kDate,          // YYMMDD
  kDateOrMonth,   // YYMMDD, or YYMM00 for a month without its day
  kPieceOfTotal,  // after the 14-digit GTIN: piece NN of a total of NN
};

// The data of one AI: `fixed` digits first, the first `key` of them a GS1 key that ends in its mod-10 check
// digit; then `variableMin` to `variableMax` characters, digits only when `variableNumeric`.
struct AiRule {
  std::string_view ai;  // the AI; for a family of 4-digit AIs, their first three digits
  char familyLast;      // a family's fourth digit runs from '0' to this; 0 for a single AI
  int fixed;
  int key;
  int variableMin;
  int variableMax;
  bool variableNumeric;
  Meaning meaning;
};

constexpr AiRule Fixed(std::string_view ai, int digits, int key = 0, Meaning meaning = Meaning::kNone) {
  return {ai, 0, digits, key, 0, 0, false, meaning};
}
constexpr AiRule Text(std::string_view ai, int max) { return {ai, 0, 0, 0, 1, max, false, Meaning::kNone}; }
constexpr AiRule Numeric(std::string_view ai, int max) { return {ai, 0, 0, 0, 1, max, true, Meaning::kNone}; }
constexpr AiRule Family(char last, AiRule rule) {
  rule.familyLast = last;
  return rule;
}
// Trade measures N6 whose fourth AI digit places the decimal point: (3100) to (3105) and the like.
constexpr AiRule Measure(std::string_view ai) { return Family('5', Fixed(ai, 6)); }

constexpr Meaning kDate = Meaning::kDate;
constexpr Meaning kDateOrMonth = Meaning::kDateOrMonth;
constexpr Meaning kPieceOfTotal = Meaning::kPieceOfTotal;

// The GS1 application identifiers this builder knows, with their data as the GS1 standard
// define it (N18 is Fixed(18), X..20 is Text(20), N3+X..9 is three digits and then 1 to 9 characters): the
// identification keys and the attributes labels most often carry.
// A table in its standard shape, kept as it is laid out.
// clang-format off
constexpr auto kRules = std::to_array<AiRule>({
    Fixed("00", 18, 18),           Fixed("01", 14, 14),           Fixed("02", 14, 14),
    Text("10", 20),                Fixed("11", 6, 0, kDateOrMonth), Fixed("12", 6, 0, kDateOrMonth),
    Fixed("13", 6, 0, kDateOrMonth), Fixed("15", 6, 0, kDateOrMonth), Fixed("16", 6, 0, kDateOrMonth),
    Fixed("17", 6, 0, kDateOrMonth), Fixed("20", 2),              Text("21", 20),
    Text("22", 20),                Text("240", 30),               Text("241", 30),
    Text("250", 30),               Text("251", 30),               {"253", 0, 13, 13, 0, 17, false, Meaning::kNone},
    Text("254", 20),               Numeric("30", 8),              Numeric("37", 8),
    Measure("310"), Measure("311"), Measure("312"), Measure("313"), Measure("314"), Measure("315"), Measure("316"),
    Measure("320"), Measure("321"), Measure("322"), Measure("323"), Measure("324"), Measure("325"), Measure("326"),
    Measure("327"), Measure("328"), Measure("329"),
    Measure("330"), Measure("331"), Measure("332"), Measure("333"), Measure("334"), Measure("335"), Measure("336"),
    Measure("337"),
    Measure("340"), Measure("341"), Measure("342"), Measure("343"), Measure("344"), Measure("345"), Measure("346"),
    Measure("347"), Measure("348"), Measure("349"),
    Measure("350"), Measure("351"), Measure("352"), Measure("353"), Measure("354"), Measure("355"), Measure("356"),
    Measure("357"),
    Measure("360"), Measure("361"), Measure("362"), Measure("363"), Measure("364"), Measure("365"), Measure("366"),
    Measure("367"), Measure("368"), Measure("369"),
    // Amounts (with an ISO 4217 currency in 391n and 393n) and the percentage and price per unit.
    Family('9', Numeric("390", 15)),                 Family('9', {"391", 0, 3, 0, 1, 15, true, Meaning::kNone}),
    Family('9', Numeric("392", 15)),                 Family('9', {"393", 0, 3, 0, 1, 15, true, Meaning::kNone}),
    Family('3', Fixed("394", 4)),                    Family('5', Fixed("395", 6)),
    Text("400", 30),               Text("401", 30),               Fixed("402", 17, 17),
    Text("403", 30),               Fixed("410", 13, 13),          Fixed("411", 13, 13),
    Fixed("412", 13, 13),          Fixed("413", 13, 13),          Fixed("414", 13, 13),
    Fixed("415", 13, 13),          Fixed("416", 13, 13),          Fixed("417", 13, 13),
    Text("420", 20),               {"421", 0, 3, 0, 1, 9, false, Meaning::kNone}, Fixed("422", 3),
    {"423", 0, 3, 0, 1, 12, true, Meaning::kNone}, Fixed("424", 3), {"425", 0, 3, 0, 1, 12, true, Meaning::kNone},
    Fixed("426", 3),               Fixed("7006", 6, 0, kDate),
    {"8003", 0, 14, 14, 0, 16, false, Meaning::kNone},            Text("8004", 30),
    Fixed("8005", 6),              Fixed("8006", 18, 14, kPieceOfTotal), Fixed("8017", 18, 18),
    Fixed("8018", 18, 18),         Text("8020", 25),              Fixed("8026", 18, 14, kPieceOfTotal),
    Text("90", 30),                Text("91", 90),                Text("92", 90),
    Text("93", 90),                Text("94", 90),                Text("95", 90),
    Text("96", 90),                Text("97", 90),                Text("98", 90),
    Text("99", 90),
});
// clang-format on

// AIs whose element strings have a predefined length need no separator after them (by their first two
// digits, as GS1 lists them).
constexpr std::array<std::string_view, 22> kPredefinedLength = {"00", "01", "02", "03", "04", "11", "12", "13",
                                                                "14", "15", "16", "17", "18", "19", "20", "31",
                                                                "32", "33", "34", "35", "36", "41"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// GS1 AI encodable character set 82.
bool InCharacterSet82(char c) {
  if (IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return std::string_view("!\"%&'()*+,-./:;<=>?_").find(c) != std::string_view::npos;
}

int TwoDigits(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

std::string AiName(std::string_view ai) { return "AI (" + std::string(ai) + ")"; }

// The rule of the AI as written, or nullptr with `problem` saying why there is none.
const AiRule* FindRule(std::string_view ai, std::string& problem) {
  for (const AiRule& rule : kRules) {
    if (rule.familyLast == 0) {
      if (rule.ai == ai) return &rule;
      continue;
    }
    const std::string family(rule.ai);
    if (ai == rule.ai) {
      problem = AiName(ai) + " is incomplete: its fourth digit is part of the AI and gives the decimals, as in (" +
                family + "0) to (" + family + rule.familyLast + ")";
      return nullptr;
    }
    if (ai.size() == 4 && ai.substr(0, 3) == rule.ai) {
      if (ai[3] <= rule.familyLast) return &rule;
      problem = AiName(ai) + " does not exist: the AIs of this family are (" + family + "0) to (" + family +
                rule.familyLast + ")";
      return nullptr;
    }
  }
  problem = AiName(ai) + " is not one this builder knows";
  return nullptr;
}

bool HasPredefinedLength(std::string_view ai) {
  return std::find(kPredefinedLength.begin(), kPredefinedLength.end(), ai.substr(0, 2)) != kPredefinedLength.end();
}

Gs1Content Fault(std::size_t offset, std::string message) {
  Gs1Content c;
  c.offset = offset;
  c.message = std::move(message);
  return c;
}

// How much data the rule takes, for messages: "exactly 14 digits", "up to 20 characters".
std::string LengthText(const AiRule& rule) {
  const std::string fixed = std::to_string(rule.fixed);
  if (rule.variableMax == 0) return "exactly " + fixed + " digits";
  std::string variable =
      "up to " + std::to_string(rule.variableMax) + (rule.variableNumeric ? " digits" : " characters");
  if (rule.fixed == 0) return variable;
  if (rule.variableMin > 0) variable = "1 to " + variable.substr(6);
  return fixed + " digits and then " + variable;
}

// Days in a month of the year YY. Within the hundred years the GS1 century rule reads YY as (49 years back to
// 50 ahead of the current year) no year divisible by 4 is a century year until 2050, so every fourth year leaps.
int DaysInMonth(int yy, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && yy % 4 == 0 ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// The AIs whose dates may leave the day out, for messages: "(11), (12), ... and (17)".
std::string DayOptionalAis() {
  std::string list;
  std::string_view last;
  for (const AiRule& rule : kRules) {
    if (rule.meaning != kDateOrMonth) continue;
    if (!last.empty()) list += (list.empty() ? "(" : ", (") + std::string(last) + ")";
    last = rule.ai;
  }
  return list + " and (" + std::string(last) + ")";
}

// A date YYMMDD at the start of the data; "" when it is one.
std::string DateProblem(const AiRule& rule, std::string_view data, std::size_t& badAt) {
  const int yy = TwoDigits(data, 0);
  const int month = TwoDigits(data, 2);
  const int day = TwoDigits(data, 4);
  const std::string date = " is no date YYMMDD: ";
  if (month < 1 || month > 12) {
    badAt = 2;
    return std::string(data.substr(0, 6)) + date + "there is no month " + std::string(data.substr(2, 2));
  }
  if (day == 0) {
    if (rule.meaning == kDateOrMonth) return "";
    badAt = 4;
    return std::string(data.substr(0, 6)) + date + "day 00 (a month without its day) is allowed only in " +
           DayOptionalAis();
  }
  if (day > DaysInMonth(yy, month)) {
    badAt = 4;
    return std::string(data.substr(0, 6)) + date + "month " + std::string(data.substr(2, 2)) + " of year " +
           std::string(data.substr(0, 2)) + " has " + std::to_string(DaysInMonth(yy, month)) + " days";
  }
  return "";
}

// What the data means, checked: its date, or its piece and total; "" when it holds.
std::string MeaningProblem(const AiRule& rule, std::string_view data, std::size_t& badAt) {
  switch (rule.meaning) {
    case Meaning::kNone: return "";
    case Meaning::kDate:
    case Meaning::kDateOrMonth: return DateProblem(rule, data, badAt);
    case Meaning::kPieceOfTotal: {
      const auto at = static_cast<std::size_t>(rule.key);
      const int piece = TwoDigits(data, at);
      const int total = TwoDigits(data, at + 2);
      if (piece >= 1 && piece <= total) return "";
      badAt = at;
      return "piece " + std::string(data.substr(at, 2)) + " of a total of " + std::string(data.substr(at + 2, 2)) +
             ": the piece runs from 01 to the total";
    }
  }
  return "";
}

// Checks one element string's data against its AI's rule; "" when it holds.
std::string CheckData(std::string_view ai, const AiRule& rule, std::string_view data, std::size_t& badAt) {
  const auto fixed = static_cast<std::size_t>(rule.fixed);
  const std::string name = AiName(ai);
  badAt = 0;
  if (data.empty()) return name + " has no data: it takes " + LengthText(rule);
  if (data.size() < fixed + static_cast<std::size_t>(rule.variableMin) ||
      data.size() > fixed + static_cast<std::size_t>(rule.variableMax)) {
    return name + " takes " + LengthText(rule) + ", not " + std::to_string(data.size());
  }
  for (std::size_t i = 0; i < data.size(); ++i) {
    const bool digitsOnly = i < fixed || rule.variableNumeric;
    if (digitsOnly ? !IsDigit(data[i]) : !InCharacterSet82(data[i])) {
      badAt = i;
      return name + (digitsOnly ? " takes digits only here" : " takes letters, digits and !\"%&'()*+,-./:;<=>?_ only");
    }
  }
  if (rule.key > 0) {
    const auto checkAt = static_cast<std::size_t>(rule.key - 1);
    const std::string_view body = data.substr(0, checkAt);
    const int expected = Gs1CheckDigit(body);
    if (data[checkAt] - '0' != expected) {
      badAt = checkAt;
      return name + ": the check digit of " + std::string(body) + " is " + std::to_string(expected) + ", not " +
             std::string(1, data[checkAt]);
    }
  }
  if (std::string problem = MeaningProblem(rule, data, badAt); !problem.empty()) return name + ": " + problem;
  return "";
}

// The AI that begins `content` at `pos` (AIs are prefix-free), or nullptr.
const AiRule* LeadingAi(std::string_view content, std::size_t pos, std::string_view& ai) {
  for (std::size_t length = 2; length <= 4 && pos + length <= content.size(); ++length) {
    ai = content.substr(pos, length);
    if (!std::all_of(ai.begin(), ai.end(), IsDigit)) return nullptr;
    std::string problem;
    if (const AiRule* rule = FindRule(ai, problem)) return rule;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> Gs1Bracketed(std::string_view content) {
  std::string bracketed;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::string_view ai;
    const AiRule* rule = LeadingAi(content, pos, ai);
    if (rule == nullptr) return std::nullopt;
    const std::size_t dataStart = pos + ai.size();
    const std::size_t separator = std::min(content.find(kGroupSeparator, dataStart), content.size());
    const std::size_t end =
        rule->variableMax == 0 ? std::min(dataStart + std::size_t(rule->fixed), content.size()) : separator;
    if (end == dataStart) return std::nullopt;
    bracketed.append("(").append(ai).append(")").append(content.substr(dataStart, end - dataStart));
    pos = end < content.size() && content[end] == kGroupSeparator ? end + 1 : end;
  }
  if (bracketed.empty()) return std::nullopt;
  return bracketed;
}

int Gs1CheckDigit(std::string_view digits) {
  // Weights 3 and 1 alternate from the rightmost digit.
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = 4 - weight;
  }
  return (10 - sum % 10) % 10;
}

Gs1Content Gs1FromBracketed(std::string_view text) {
  if (text.empty() || text.front() != '(')
    return Fault(0, "GS1 element strings begin with an AI in brackets, such as (01)");
  Gs1Content result;
  std::size_t pos = 0;
  bool separatorDue = false;  // the previous element string has no predefined length
  while (pos < text.size()) {
    const std::size_t close = text.find(')', pos);
    if (close == std::string_view::npos) return Fault(pos, "this '(' opens an AI that is never closed");
    const std::string_view ai = text.substr(pos + 1, close - pos - 1);
    if (ai.size() < 2 || ai.size() > 4 || !std::all_of(ai.begin(), ai.end(), IsDigit)) {
      return Fault(pos + 1, "an AI is 2 to 4 digits, not \"" + std::string(ai) + "\"");
    }
    std::string problem;
    const AiRule* rule = FindRule(ai, problem);
    if (rule == nullptr) return Fault(pos + 1, std::move(problem));
    const std::size_t dataStart = close + 1;
    const std::size_t next = std::min(text.find('(', dataStart), text.size());
    const std::string_view data = text.substr(dataStart, next - dataStart);
    std::size_t badAt = 0;
    if (problem = CheckData(ai, *rule, data, badAt); !problem.empty()) {
      return Fault(dataStart + badAt, std::move(problem));
    }
    if (separatorDue) result.content.push_back(kGroupSeparator);
    result.content.append(ai).append(data);
    separatorDue = !HasPredefinedLength(ai);
    pos = next;
  }
  result.ok = true;
  return result;
}

}  // namespace corvane
