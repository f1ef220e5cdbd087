// Placeholder bodies so that callers link; the readings land with the date family.
#include "funciones/DateReading.h"

namespace corvane {

std::optional<DateValue> FechaDesdeTextoSerial(std::string_view) { return std::nullopt; }
std::optional<DateValue> FechaDesdeTextoVisible(std::string_view) { return std::nullopt; }
std::optional<DateValue> FechaDesdeValor(const Value&) { return std::nullopt; }
std::string FormatearFechaVisible(DateValue) { return "  /  /  "; }
std::string FormatearFechaVisibleLarga(DateValue) { return "  /  /    "; }

}  // namespace corvane
