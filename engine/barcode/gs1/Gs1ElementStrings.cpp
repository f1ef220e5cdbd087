#include "barcode/gs1/Gs1ElementStrings.h"

#include <algorithm>
#include <array>

namespace corvane {
namespace {

constexpr char kGroupSeparator = '\x1D';

// The data of one AI: `fixedDigits` digits first (the last of them a check digit when `checkDigit`), then up
// to `variableMax` characters, digits only when `variableNumeric`.
struct AiRule {
  std::string_view ai;
  int fixedDigits;
  bool checkDigit;
  int variableMax;
  bool variableNumeric;
};

// A subset of the GS1 application identifier table: the identification keys and the attributes labels
// most often carry. AIs of four digits whose last digit is a decimal position (310n ... 369n, 390n ... 393n)
// are matched on their first three digits.
constexpr auto kRules = std::to_array<AiRule>({
    {"00", 18, true, 0, false},    {"01", 14, true, 0, false},    {"02", 14, true, 0, false},
    {"10", 0, false, 20, false},   {"11", 6, false, 0, false},    {"12", 6, false, 0, false},
    {"13", 6, false, 0, false},    {"15", 6, false, 0, false},    {"16", 6, false, 0, false},
    {"17", 6, false, 0, false},    {"20", 2, false, 0, false},    {"21", 0, false, 20, false},
    {"22", 0, false, 20, false},   {"240", 0, false, 30, false},  {"241", 0, false, 30, false},
    {"250", 0, false, 30, false},  {"251", 0, false, 30, false},  {"253", 13, true, 17, false},
    {"254", 0, false, 20, false},  {"30", 0, false, 8, true},     {"37", 0, false, 8, true},
    {"310", 6, false, 0, false},   {"311", 6, false, 0, false},   {"312", 6, false, 0, false},
    {"313", 6, false, 0, false},   {"314", 6, false, 0, false},   {"315", 6, false, 0, false},
    {"316", 6, false, 0, false},   {"320", 6, false, 0, false},   {"330", 6, false, 0, false},
    {"340", 6, false, 0, false},   {"350", 6, false, 0, false},   {"360", 6, false, 0, false},
    {"390", 0, false, 15, true},   {"391", 3, false, 15, true},   {"392", 0, false, 15, true},
    {"393", 3, false, 15, true},   {"400", 0, false, 30, false},  {"401", 0, false, 30, false},
    {"402", 17, true, 0, false},   {"403", 0, false, 30, false},  {"410", 13, true, 0, false},
    {"411", 13, true, 0, false},   {"412", 13, true, 0, false},   {"413", 13, true, 0, false},
    {"414", 13, true, 0, false},   {"415", 13, true, 0, false},   {"416", 13, true, 0, false},
    {"420", 0, false, 20, false},  {"421", 3, false, 9, false},   {"422", 3, false, 0, false},
    {"8003", 14, true, 16, false}, {"8004", 0, false, 30, false}, {"8005", 6, false, 0, false},
    {"8006", 18, false, 0, false}, {"8017", 18, true, 0, false},  {"8018", 18, true, 0, false},
    {"8020", 0, false, 25, false}, {"90", 0, false, 30, false},   {"91", 0, false, 90, false},
    {"92", 0, false, 90, false},   {"93", 0, false, 90, false},   {"94", 0, false, 90, false},
    {"95", 0, false, 90, false},   {"96", 0, false, 90, false},   {"97", 0, false, 90, false},
    {"98", 0, false, 90, false},   {"99", 0, false, 90, false},
});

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

const AiRule* FindRule(std::string_view ai) {
  for (const AiRule& rule : kRules) {
    if (rule.ai == ai) return &rule;
    // Four-digit AIs with a decimal-position digit.
    if (ai.size() == 4 && rule.ai.size() == 3 && ai.substr(0, 3) == rule.ai && ai[0] == '3') return &rule;
  }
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

// Checks one element string's data against its AI's rule; "" when it holds.
std::string CheckData(std::string_view ai, const AiRule& rule, std::string_view data, std::size_t& badAt) {
  const auto fixed = static_cast<std::size_t>(rule.fixedDigits);
  const std::string name = "AI (" + std::string(ai) + ")";
  if (data.size() < fixed || data.size() > fixed + static_cast<std::size_t>(rule.variableMax)) {
    badAt = 0;
    if (rule.variableMax == 0)
      return name + " takes exactly " + std::to_string(fixed) + " digits, not " + std::to_string(data.size());
    return name + " takes " + (fixed > 0 ? std::to_string(fixed) + " digits and then " : std::string()) + "up to " +
           std::to_string(rule.variableMax) + " characters, not " + std::to_string(data.size());
  }
  for (std::size_t i = 0; i < data.size(); ++i) {
    const bool digitsOnly = i < fixed || rule.variableNumeric;
    if (digitsOnly ? !IsDigit(data[i]) : !InCharacterSet82(data[i])) {
      badAt = i;
      return name + (digitsOnly ? " takes digits only here" : " takes letters, digits and !\"%&'()*+,-./:;<=>?_ only");
    }
  }
  if (rule.checkDigit) {
    const std::string_view body = data.substr(0, fixed - 1);
    const int expected = Gs1CheckDigit(body);
    if (data[fixed - 1] - '0' != expected) {
      badAt = fixed - 1;
      return name + ": the check digit of " + std::string(body) + " is " + std::to_string(expected) + ", not " +
             std::string(1, data[fixed - 1]);
    }
  }
  return "";
}

}  // namespace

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
    const AiRule* rule = FindRule(ai);
    if (rule == nullptr) return Fault(pos + 1, "AI (" + std::string(ai) + ") is not one this builder knows");
    const std::size_t dataStart = close + 1;
    const std::size_t next = std::min(text.find('(', dataStart), text.size());
    const std::string_view data = text.substr(dataStart, next - dataStart);
    std::size_t badAt = 0;
    if (std::string problem = CheckData(ai, *rule, data, badAt); !problem.empty()) {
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
