// The engine object: life cycle, configuration, the constant table and the execution state.
#include <cmath>

#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {

HashPtr LLCOLORCONSTANTS() {
  static constexpr std::pair<std::string_view, std::string_view> kColours[] = {
      {"LL.COLOR.ALICEBLUE", "#f0f8ff"}, {"LL.COLOR.BEIGE", "#f5f5dc"},     {"LL.COLOR.BLACK", "#000000"},
      {"LL.COLOR.BLUE", "#0000ff"},      {"LL.COLOR.CHOCOLATE", "#d2691e"}, {"LL.COLOR.DARKGRAY", "#a9a9a9"},
      {"LL.COLOR.DARKGREY", "#a9a9a9"},  {"LL.COLOR.GAINSBORO", "#dcdcdc"}, {"LL.COLOR.GRAY", "#808080"},
      {"LL.COLOR.GREEN", "#008000"},     {"LL.COLOR.KHAKI", "#f0e68c"},     {"LL.COLOR.LIGHTYELLOW", "#ffffe0"},
      {"LL.COLOR.RED", "#ff0000"},       {"LL.COLOR.WHITE", "#ffffff"},     {"LL.COLOR.WHITESMOKE", "#f5f5f5"},
      {"LL.COLOR.YELLOW", "#ffff00"},
  };
  HashPtr colours = Hash::Make();
  for (const auto& [name, rgb] : kColours) colours->Set(name, Value(rgb));
  return colours;
}

TEvaluadorFormulas::TEvaluadorFormulas(const Value& opciones, std::shared_ptr<TFuncFormulas> funcFormulas) {
  Init(opciones, std::move(funcFormulas));
}

TEvaluadorFormulas::~TEvaluadorFormulas() = default;

std::shared_ptr<TEvaluadorFormulas> TEvaluadorFormulas::New(const Value& opciones,
                                                            std::shared_ptr<TFuncFormulas> funcFormulas) {
  return std::make_shared<TEvaluadorFormulas>(opciones, std::move(funcFormulas));
}

TEvaluadorFormulas& TEvaluadorFormulas::Init(const Value& opciones, std::shared_ptr<TFuncFormulas> funcFormulas) {
  hOpciones = opciones.IsHash() ? opciones : Value::NewHash();
  hConstantes = LLCOLORCONSTANTS();
  hConstantes->Set("CRLF", Value("\r\n"));
  hConstantes->Set("NULL", Value());
  hConstantes->Set("TRUE", Value(true));
  hConstantes->Set("FALSE", Value(false));
  hVariablesResolviendo = Hash::Make();
  hEstadoEjecucion = EstadoEjecucionPorDefecto();
  OlvidarTextos();
  formulaCaches_.SetLimit(FormulaCaches::kDefaultLimit);
  hResolvedVariableCache = Hash::Make();
  cLastError.clear();
  oFuncFormulas = std::move(funcFormulas);
  lCreated = false;
  emptyVariables_ = Value::NewHash();
  return *this;
}

TEvaluadorFormulas& TEvaluadorFormulas::Create() {
  if (oFuncFormulas == nullptr) {
    oFuncFormulas = TFuncFormulas::New();
    oFuncFormulas->Create();
  }
  lCreated = true;
  return *this;
}

// Ending empties every hash (the execution state becomes empty, not the defaults, and the constants are
// gone) and ends the attached library; the last error stays readable.
Value TEvaluadorFormulas::End() {
  hOpciones = Value::NewHash();
  hConstantes = Hash::Make();
  hVariablesResolviendo = Hash::Make();
  hEstadoEjecucion = Value::NewHash();
  OlvidarTextos();
  hResolvedVariableCache = Hash::Make();
  if (oFuncFormulas != nullptr) oFuncFormulas->End();
  oFuncFormulas.reset();
  lCreated = false;
  return Value();
}

TEvaluadorFormulas& TEvaluadorFormulas::SetOpciones(const Value& opciones) {
  hOpciones = opciones.IsHash() ? opciones : Value::NewHash();
  return ClearResolvedVariableCache();
}

TEvaluadorFormulas& TEvaluadorFormulas::SetFuncFormulas(std::shared_ptr<TFuncFormulas> funcFormulas) {
  oFuncFormulas = std::move(funcFormulas);
  return *this;
}

TEvaluadorFormulas& TEvaluadorFormulas::SetEstadoEjecucion(const Value& estado) {
  hEstadoEjecucion = HashMerge(EstadoEjecucionPorDefecto(), estado.IsHash() ? estado : Value::NewHash());
  return ClearResolvedVariableCache();
}

TEvaluadorFormulas& TEvaluadorFormulas::SetFormulaCacheLimit(std::size_t bytes) {
  formulaCaches_.SetLimit(bytes);
  return *this;
}

TEvaluadorFormulas& TEvaluadorFormulas::ClearResolvedVariableCache() {
  hResolvedVariableCache->Clear();
  return *this;
}

Value TEvaluadorFormulas::EstadoEjecucionPorDefecto() {
  HashPtr estado = Hash::Make();
  estado->Set("nPaginaActual", Value(1));
  estado->Set("nTotalPaginas", Value(1));
  estado->Set("lTotalPaginasConocido", Value(true));
  estado->Set("lLastPageDisponible", Value(true));
  estado->Set("nIndiceRegistro", Value(-1));
  estado->Set("nTotalRegistros", Value(0));
  estado->Set("hRegistroAnterior", Value::NewHash());
  estado->Set("hRegistroSiguiente", Value::NewHash());
  estado->Set("hPaginacionPorClave", Value::NewHash());
  return Value(estado);
}

bool TEvaluadorFormulas::EsResultadoError(const Value& /*ignored*/) const { return !IsBlank(cLastError); }

Value TEvaluadorFormulas::ErrorValue(const Value& value) {
  cLastError = corvane::ValorAString(value);
  return Value(cLastError);
}

const Value& TEvaluadorFormulas::VariablesOrEmpty(const Value& variables) const {
  return variables.IsHash() ? variables : emptyVariables_;
}

Value TEvaluadorFormulas::EstadoGet(std::string_view key, const Value& fallback) const {
  return HashGet(hEstadoEjecucion, key, fallback);
}

// Execution-state numbers are used truncated toward zero (-2.7 counts as -2).
long long TEvaluadorFormulas::EstadoEntero(std::string_view key, long long fallback) const {
  const Value v = EstadoGet(key, Value(static_cast<long long>(fallback)));
  if (!v.IsNumber() || !std::isfinite(v.Number())) return fallback;
  const double t = std::trunc(v.Number());
  if (t > 9.0e18 || t < -9.0e18) return fallback;
  return static_cast<long long>(t);
}

}  // namespace corvane
