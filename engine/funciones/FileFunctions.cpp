// Placeholder until this family lands.
#include "funciones/TFuncFormulas.h"

namespace corvane {

Value TFuncFormulas::LoadFile(const Value&, const Value&) { return Value("[Funcion no implementada: LoadFile]"); }
Value TFuncFormulas::cv_MemoRead(const Value&) { return Value("[Funcion no implementada: cv_MemoRead]"); }

}  // namespace corvane
