// Placeholder until this family lands.
#include "funciones/TFuncFormulas.h"

namespace corvane {

Value TFuncFormulas::Abs(const Value&) { return Value("[Funcion no implementada: Abs]"); }
Value TFuncFormulas::Int(const Value&) { return Value("[Funcion no implementada: Int]"); }
Value TFuncFormulas::Round(const Value&, const Value&) { return Value("[Funcion no implementada: Round]"); }
Value TFuncFormulas::Exp10(const Value&) { return Value("[Funcion no implementada: Exp10]"); }
Value TFuncFormulas::Val(const Value&) { return Value("[Funcion no implementada: Val]"); }
Value TFuncFormulas::MaxArray(const Value&) { return Value("[Funcion no implementada: MaxArray]"); }
Value TFuncFormulas::RGB(const Value&, const Value&, const Value&) { return Value("[Funcion no implementada: RGB]"); }
Value TFuncFormulas::Str(const Value&, const Value&, const Value&) { return Value("[Funcion no implementada: Str]"); }
Value TFuncFormulas::Max(std::span<const Value>) { return Value(); }

}  // namespace corvane
