// Barcode: the glue between the formula language and the barcode builder.
#include "barcode/TBarcodeUtil.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {

// A missing argument is reported inside a hash, not as an error text, so the engine returns it as an
// ordinary value; every other refusal comes from the builder's own description hash.
Value TFuncFormulas::Barcode(const Value& content, const Value& type) {
  if (content.IsNil() || type.IsNil()) {
    HashPtr refusal = Hash::Make();
    refusal->Set("tipo", Value("barcode"));
    refusal->Set("error", Value("Funcion Barcode no valida"));
    return Value(refusal);
  }
  return TBarcodeUtil::New()->Crear(content, type);
}

}  // namespace corvane
