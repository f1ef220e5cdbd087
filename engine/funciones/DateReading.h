// The date readings and date texts of the function library.
//
// Dates leave the library as texts in fixed, locale-free forms and come back in as texts, so every date
// function, and Transform's date masks, read their argument through the same three readings:
//
//   FechaDesdeTextoSerial("20260629")        // 29 June 2026: the eight-digit form (YYYYMMDD)
//   FechaDesdeTextoVisible("29/6/26 14:30")  // 29 June 2026: day/month/year, a time after the year ignored
//   FechaDesdeValor(x)                       // a date value as is; else eight digits, else day/month/year
//   FormatearFechaSerial(d)                  // "20260629"   the eight-digit form
//   FormatearFechaVisible(d)                 // "29/06/26"   the short date text
//   FormatearFechaVisibleLarga(d)            // "29/06/2026" the long date text
//
// A reading answers std::nullopt for "no date"; it never answers an empty DateValue.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "value/Calendar.h"
#include "value/Value.h"

namespace corvane {

// The eight-digit reading: the text trimmed, its first eight characters as YYYYMMDD (all digits, a valid
// day); characters after the eighth are ignored. Shorter texts give no date.
[[nodiscard]] std::optional<DateValue> FechaDesdeTextoSerial(std::string_view text);

// The slash reading: exactly three "/"-separated pieces read as numbers, day/month/year. Each piece stops at
// its first character that does not fit a number, so a time after the year is ignored. Years below 100 get
// 2000 added ("26" is 2026); the three numbers are rounded half away from zero.
[[nodiscard]] std::optional<DateValue> FechaDesdeTextoVisible(std::string_view text);

// The date reading of any value: a date value as is (the empty date counts as no date), a timestamp as its
// day; otherwise the trimmed text form through the eight-digit reading when it is exactly eight characters
// with a positive number reading and no "/", and through the slash reading in every other case.
[[nodiscard]] std::optional<DateValue> FechaDesdeValor(const Value& x);

// "YYYYMMDD", "DD/MM/YY" and "DD/MM/YYYY". The empty date gives blanks in place of the digits
// ("        ", "  /  /  ", "  /  /    ").
[[nodiscard]] std::string FormatearFechaSerial(DateValue date);
[[nodiscard]] std::string FormatearFechaVisible(DateValue date);
[[nodiscard]] std::string FormatearFechaVisibleLarga(DateValue date);

}  // namespace corvane
