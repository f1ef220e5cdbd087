// Placeholder until this family lands.
#include "funciones/TFuncFormulas.h"

namespace corvane {

Value TFuncFormulas::Transform(const Value&, const Value&) { return Value("[Funcion no implementada: Transform]"); }

}  // namespace corvane
