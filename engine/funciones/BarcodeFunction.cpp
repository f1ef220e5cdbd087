// Barcode: the glue between the formula language and the barcode builder.
#include "barcode/BarcodeRefusals.h"
#include "barcode/TBarcodeUtil.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {

// A missing argument is reported inside a hash, not as an error text, so the engine returns it as an
// ordinary value; every other refusal comes from the builder's own description hash.
Value TFuncFormulas::Barcode(const Value& content, const Value& type) { return Barcode(content, type, Value()); }

// The options reach only the types that read them (TBarcodeUtil.h); the others ignore them.
Value TFuncFormulas::Barcode(const Value& content, const Value& type, const Value& options) {
  if (content.IsNil() || type.IsNil()) {
    HashPtr refusal = Hash::Make();
    refusal->Set("tipo", Value("barcode"));
    refusal->Set("error", Value(barcode_refusals::kBarcodeCall));
    return Value(refusal);
  }
  return TBarcodeUtil::New()->Crear(content, type, options);
}

}  // namespace corvane
