// Transform: a value formatted through a picture mask ("@E 9,999,999.99", "999.99", "99/99/9999").
//
// A mask is analysed once into a TransformMaskPlan (template, decimals, separators, date test) and kept in
// hTransformPlanCache under its trimmed text, so a report that formats every record with the same mask only
// pays for the formatting.
#include <string>

#include "funciones/ArgumentCoercion.h"
#include "funciones/DateReading.h"
#include "funciones/TFuncFormulas.h"
#include "value/Limits.h"

namespace corvane {
namespace {

using funciones::NumeroATexto;

// European masks ("@E") write a decimal comma and a thousands point, whatever separators the template shows.
bool IsEuropean(std::string_view mask) { return UpperAscii(mask).find("@E") != std::string::npos; }

// ExtraerPlantillaNumericaTransform: the template is the mask without a leading "@E" and the blanks after it.
std::string_view ExtraerPlantillaNumericaTransform(std::string_view mask) {
  if (mask.size() >= 2 && mask[0] == '@' && (mask[1] == 'E' || mask[1] == 'e')) return TrimView(mask.substr(2));
  return mask;
}

// ContarDecimalesMascara: the decimal mark is the later of the last "." and the last ",", of either kind;
// the decimals are the digit places ("0", "#", "9") after it.
int ContarDecimalesMascara(std::string_view templ) {
  const std::size_t mark = templ.find_last_of(".,");
  if (mark == std::string_view::npos) return 0;
  int decimals = 0;
  for (const char c : templ.substr(mark + 1)) {
    if (c == '0' || c == '#' || c == '9') ++decimals;
  }
  return decimals;
}

// MascaraUsaMiles: only a template that shows both separators groups thousands; with one kind alone that
// separator is the decimal mark.
bool MascaraUsaMiles(std::string_view templ) {
  return templ.find('.') != std::string_view::npos && templ.find(',') != std::string_view::npos;
}

bool EsMascaraFecha(std::string_view mask) { return mask == "99/99/99" || mask == "99/99/9999"; }

TransformMaskPlan BuildPlan(std::string_view mask) {
  const bool european = IsEuropean(mask);
  TransformMaskPlan plan;
  plan.cMask = std::string(ExtraerPlantillaNumericaTransform(mask));
  plan.nDecimals = ContarDecimalesMascara(plan.cMask);
  plan.cDecimal = std::string(1, european ? ',' : '.');
  if (MascaraUsaMiles(plan.cMask)) plan.cThousands = std::string(1, european ? '.' : ',');
  plan.lDateMask = EsMascaraFecha(mask);
  return plan;
}

// FormatearFechaConMascara: the long date text for a four-digit year mask, the short one otherwise.
std::string FormatearFechaConMascara(DateValue date, std::string_view mask) {
  return mask == "99/99/9999" ? FormatearFechaVisibleLarga(date) : FormatearFechaVisible(date);
}

// AplicarSeparadorMiles: groups the integer digits by three from the right; the sign and the fraction (from
// the first decimal separator on) are left as they are.
std::string AplicarSeparadorMiles(std::string_view text, std::string_view decimal, std::string_view thousands) {
  std::string_view sign;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    sign = text.substr(0, 1);
    text.remove_prefix(1);
  }
  const std::size_t point = text.find(decimal);
  const std::string_view integer = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point);
  std::string out(sign);
  out.reserve(sign.size() + integer.size() + (integer.size() / 3) * thousands.size() + fraction.size());
  const std::size_t length = integer.size();
  for (std::size_t i = 0; i < length; ++i) {
    if (i > 0 && (length - i) % 3 == 0) out.append(thousands);
    out.push_back(integer[i]);
  }
  out.append(fraction);
  return out;
}

// The digits of a number for a mask: with the plan's decimals, or whole in a field of 12 characters.
std::string DigitsText(double number, const TransformMaskPlan& plan) {
  if (plan.nDecimals > 0) return NumeroATexto(number, plan.nDecimals);
  constexpr std::size_t kWholeField = 12;
  std::string text = FixedPointTextTrimmed(number, 0);
  return text.size() > kWholeField ? std::string(kWholeField, '*') : text;
}

}  // namespace

Value TFuncFormulas::Transform(const Value& x, const Value& mask) {
  if (x.IsNil() || mask.IsNil()) return Value("[Funcion Transform no valida]");
  const funciones::TextArg maskText(mask);
  const std::string_view m = TrimView(maskText.view());
  if (m.empty()) return Value(ValorAString(x));

  auto cached = hTransformPlanCache.find(m);
  if (cached == hTransformPlanCache.end()) cached = hTransformPlanCache.emplace(std::string(m), BuildPlan(m)).first;
  const TransformMaskPlan& plan = cached->second;

  if (plan.lDateMask) {
    if (const std::optional<DateValue> date = FechaDesdeValor(x)) return Value(FormatearFechaConMascara(*date, m));
  }
  if (!EsNumerico(x)) return Value(ValorAString(x));

  // Transform alone takes a number argument as it is, not through its text: 2/3 formats as 0.6667.
  const double number = x.IsNumber() ? x.Number() : NumericReading(x).value;
  std::string text = DigitsText(number, plan);
  if (plan.cDecimal == ",") {
    for (char& c : text) {
      if (c == '.') c = ',';
    }
  }
  if (!plan.cThousands.empty()) text = AplicarSeparadorMiles(text, plan.cDecimal, plan.cThousands);

  // AjustarAnchoMascaraNumerica: right-aligned to the template's length, never cut.
  if (text.size() < plan.cMask.size()) {
    if (plan.cMask.size() > kMaxTextBytes) return Value("[Funcion Transform no valida]");
    text.insert(0, plan.cMask.size() - text.size(), ' ');
  }
  return Value(std::move(text));
}

}  // namespace corvane
