// Placeholder until this family lands.
#include "funciones/TFuncFormulas.h"

namespace corvane {

Value TFuncFormulas::Barcode(const Value&, const Value&) { return Value("[Funcion no implementada: Barcode]"); }

}  // namespace corvane
