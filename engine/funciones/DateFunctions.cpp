// Placeholder until this family lands.
#include "funciones/TFuncFormulas.h"

namespace corvane {

Value TFuncFormulas::SToD(const Value&) { return Value("[Funcion no implementada: SToD]"); }
Value TFuncFormulas::CToD(const Value&) { return Value("[Funcion no implementada: CToD]"); }
Value TFuncFormulas::DToC(const Value&) { return Value("[Funcion no implementada: DToC]"); }
Value TFuncFormulas::DToS(const Value&) { return Value("[Funcion no implementada: DToS]"); }
Value TFuncFormulas::DateYMD(const Value&, const Value&, const Value&) { return Value("[Funcion no implementada: DateYMD]"); }
Value TFuncFormulas::AddDays(const Value&, const Value&) { return Value("[Funcion no implementada: AddDays]"); }
Value TFuncFormulas::DateDifference(const Value&, const Value&) { return Value("[Funcion no implementada: DateDifference]"); }
Value TFuncFormulas::Date() { return Value("[Funcion no implementada: Date]"); }
Value TFuncFormulas::Now() { return Value("[Funcion no implementada: Now]"); }
Value TFuncFormulas::Year(const Value&) { return Value("[Funcion no implementada: Year]"); }
Value TFuncFormulas::Month(const Value&) { return Value("[Funcion no implementada: Month]"); }
Value TFuncFormulas::Dow(const Value&) { return Value("[Funcion no implementada: Dow]"); }
Value TFuncFormulas::Hour(const Value&) { return Value("[Funcion no implementada: Hour]"); }

}  // namespace corvane
