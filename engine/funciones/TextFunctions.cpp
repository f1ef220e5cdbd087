// Placeholder until this family lands.
#include "funciones/TFuncFormulas.h"

namespace corvane {

Value TFuncFormulas::AllTrim(const Value&) { return Value("[Funcion no implementada: AllTrim]"); }
Value TFuncFormulas::LTrim(const Value&) { return Value("[Funcion no implementada: LTrim]"); }
Value TFuncFormulas::RTrim(const Value&) { return Value("[Funcion no implementada: RTrim]"); }
Value TFuncFormulas::Upper(const Value&) { return Value("[Funcion no implementada: Upper]"); }
Value TFuncFormulas::Lower(const Value&) { return Value("[Funcion no implementada: Lower]"); }
Value TFuncFormulas::Len(const Value&) { return Value("[Funcion no implementada: Len]"); }
Value TFuncFormulas::Left(const Value&, const Value&) { return Value("[Funcion no implementada: Left]"); }
Value TFuncFormulas::Right(const Value&, const Value&) { return Value("[Funcion no implementada: Right]"); }
Value TFuncFormulas::SubStr(const Value&, const Value&, const Value&) { return Value("[Funcion no implementada: SubStr]"); }
Value TFuncFormulas::At(const Value&, const Value&) { return Value("[Funcion no implementada: At]"); }
Value TFuncFormulas::RAt(const Value&, const Value&) { return Value("[Funcion no implementada: RAt]"); }
Value TFuncFormulas::StrPos(const Value&, const Value&, const Value&) { return Value("[Funcion no implementada: StrPos]"); }
Value TFuncFormulas::Contains(const Value&, const Value&) { return Value("[Funcion no implementada: Contains]"); }
Value TFuncFormulas::StrTran(const Value&, const Value&, const Value&, const Value&, const Value&) { return Value("[Funcion no implementada: StrTran]"); }
Value TFuncFormulas::Chr(const Value&) { return Value("[Funcion no implementada: Chr]"); }
Value TFuncFormulas::Empty(const Value&) { return Value("[Funcion no implementada: Empty]"); }
Value TFuncFormulas::IsNull(const Value&) { return Value("[Funcion no implementada: IsNull]"); }
Value TFuncFormulas::NULL_() { return Value("[Funcion no implementada: NULL_]"); }

}  // namespace corvane
