// Placeholder until dispatch lands: life cycle only.
#include "funciones/TFuncFormulas.h"

namespace corvane {

TFuncFormulas::TFuncFormulas() { Init(); }
std::shared_ptr<TFuncFormulas> TFuncFormulas::New() { return std::make_shared<TFuncFormulas>(); }
TFuncFormulas& TFuncFormulas::Init() {
  hFunciones = Hash::Make();
  hTransformPlanCache.clear();
  lCreated = false;
  return *this;
}
TFuncFormulas& TFuncFormulas::Create() {
  lCreated = true;
  return *this;
}
Value TFuncFormulas::End() {
  hFunciones = Hash::Make();
  hTransformPlanCache.clear();
  lCreated = false;
  return Value();
}
Value TFuncFormulas::Ejecutar(const Value& name, const Value&) {
  return Value("[Funcion no implementada: " + corvane::ValorAString(name) + "]");
}
Value TFuncFormulas::Ejecutar(std::string_view name, std::span<const Value>) {
  return Value("[Funcion no implementada: " + std::string(name) + "]");
}

}  // namespace corvane
