#include "barcode/BarcodeOptions.h"

#include <string_view>

namespace corvane {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';'; }

// A whole number of at most 9 digits with an optional sign; anything else is refused.
bool ReadWhole(std::string_view text, long long& value) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  return true;
}

bool AddPair(std::string_view name, std::string_view valueText, BarcodeOptions& options) {
  long long value = 0;
  if (name.empty() || !ReadWhole(valueText, value)) return false;
  options.entries.emplace_back(UpperAscii(name), value);
  return true;
}

}  // namespace

bool ReadBarcodeOptions(const Value& value, BarcodeOptions& options) {
  options.entries.clear();
  if (value.IsNil()) return true;
  if (value.IsHash()) {
    for (const auto& [name, entry] : *value.HashRef())
      if (!AddPair(TrimView(name), TrimView(ValorAString(entry)), options)) return false;
    return true;
  }
  if (!value.IsText()) return false;
  const std::string_view text = value.Text();
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view pair = text.substr(i, end - i);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos || !AddPair(pair.substr(0, equals), pair.substr(equals + 1), options))
      return false;
    i = end;
  }
  return true;
}

}  // namespace corvane
