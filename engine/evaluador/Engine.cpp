// The engine object: life cycle, configuration, the constant table and the execution state.
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "evaluador/RunningSums.h"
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
  ForgetTexts();
  formulaCaches_.SetLimit(FormulaCaches::kDefaultLimit);
  hResolvedVariableCache = Hash::Make();
  cLastError.clear();
  oFuncFormulas = std::move(funcFormulas);
  lCreated = false;
  emptyVariables_ = Value::NewHash();
  ForgetRunningSums();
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
  ForgetTexts();
  hResolvedVariableCache = Hash::Make();
  ForgetRunningSums();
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

namespace {

constexpr std::string_view kDefaultStateKeys[] = {
    "nPaginaActual",   "nTotalPaginas",     "lTotalPaginasConocido", "lLastPageDisponible", "nIndiceRegistro",
    "nTotalRegistros", "hRegistroAnterior", "hRegistroSiguiente",    "hPaginacionPorClave",
};
constexpr std::size_t kDefaultStateSize = std::size(kDefaultStateKeys);
constexpr std::size_t kFirstHashDefault = 6;  // the last three defaults are empty hashes

// The position of a key among the defaults when it is written exactly as one of them.
std::optional<std::size_t> DefaultStateIndex(std::string_view key) {
  for (std::size_t i = 0; i < kDefaultStateSize; ++i) {
    if (key == kDefaultStateKeys[i]) return i;
  }
  return std::nullopt;
}

Value DefaultStateValue(std::size_t index) {
  static const Value kScalars[kFirstHashDefault] = {Value(1), Value(1), Value(true), Value(true), Value(-1), Value(0)};
  return index < kFirstHashDefault ? kScalars[index] : Value::NewHash();
}

// An empty hash held by `slot` alone is as good as a new one; otherwise the slot gets a new one.
void ResetToEmptyHash(Value& slot) {
  const Hash* hash = slot.IfHash();
  if (hash != nullptr && hash->empty() && slot.HashRef().use_count() == 1) return;
  slot = Value::NewHash();
}

}  // namespace

// The defaults overridden by the given keys: a key written exactly as a default replaces its value in place,
// any other key follows the nine defaults. Report code calls this once per record, so the state hash is refilled
// in place whenever nobody but the engine holds it, which nobody can tell from a new hash.
TEvaluadorFormulas& TEvaluadorFormulas::SetEstadoEjecucion(const Value& estado) {
  // The merge is made before the member is replaced, so the engine's own state may be given back.
  if (!RefillState(estado.IfHash())) hEstadoEjecucion = HashMerge(EstadoEjecucionPorDefecto(), estado);
  return ClearResolvedVariableCache();
}

// Refills the engine's own state hash with the defaults and the given keys; false, touching nothing, when that
// hash is shared, is the one given, or does not begin with the nine defaults.
bool TEvaluadorFormulas::RefillState(const Hash* given) {
  const Hash* held = hEstadoEjecucion.IfHash();
  if (held == nullptr || held == given || hEstadoEjecucion.HashRef().use_count() != 1 ||
      held->size() < kDefaultStateSize) {
    return false;
  }
  // Keys checked once stay as they were while the hash keeps its identity.
  if (held->keysIdentity() != stateKeysChecked_) {
    for (std::size_t i = 0; i < kDefaultStateSize; ++i) {
      if (held->entries()[i].first != kDefaultStateKeys[i]) return false;
    }
  }
  Hash& state = *hEstadoEjecucion.HashRef();
  state.KeepFirst(kDefaultStateSize);
  stateKeysChecked_ = state.keysIdentity();
  std::vector<Hash::Entry>& entries = state.MutableEntries();
  bool overridden[kDefaultStateSize] = {};
  bool otherKeys = false;
  if (given != nullptr) {
    for (const auto& [key, value] : *given) {
      if (const std::optional<std::size_t> index = DefaultStateIndex(key)) {
        entries[*index].second = value;
        overridden[*index] = true;
      } else {
        otherKeys = true;
      }
    }
  }
  for (std::size_t i = 0; i < kDefaultStateSize; ++i) {
    if (overridden[i]) continue;
    if (i < kFirstHashDefault) {
      entries[i].second = DefaultStateValue(i);
    } else {
      ResetToEmptyHash(entries[i].second);
    }
  }
  // Other keys follow the defaults, in the given order.
  if (otherKeys) {
    for (const auto& [key, value] : *given) {
      if (!DefaultStateIndex(key)) state.Set(key, value);
    }
  }
  return true;
}

TEvaluadorFormulas& TEvaluadorFormulas::SetFormulaCacheLimit(std::size_t bytes) {
  formulaCaches_.SetLimit(bytes);
  return *this;
}

TEvaluadorFormulas& TEvaluadorFormulas::SetWorkLimit(std::uint64_t units) {
  workLimit_ = units;
  return *this;
}

TEvaluadorFormulas& TEvaluadorFormulas::SetInterruptCheck(std::function<bool()> check) {
  interruptCheck_ = std::move(check);
  return *this;
}

// ---- Work ----------------------------------------------------------------------------------------------------

bool TEvaluadorFormulas::CheckWork() {
  if (stop_ != WorkStop::None) return false;
  // The ticks may have gone well below zero: a library call charges its bytes at once.
  workDone_ += static_cast<std::uint64_t>(kWorkTick - workTicks_);
  workTicks_ = kWorkTick;
  if (cancelRequested_.load(std::memory_order_relaxed) || (interruptCheck_ && interruptCheck_())) {
    StopEvaluation(WorkStop::Cancelled);
  } else if (workLimit_ != kUnlimitedWork && workDone_ > workLimit_) {
    StopEvaluation(WorkStop::Limit);
  }
  return stop_ == WorkStop::None;
}

// No tick is left, so that every later charge asks CheckWork, which answers at once.
void TEvaluadorFormulas::StopEvaluation(WorkStop why) {
  stop_ = why;
  workTicks_ = 0;
}

void TEvaluadorFormulas::ResumeWork() {
  stop_ = WorkStop::None;
  workTicks_ = kWorkTick;
}

Value TEvaluadorFormulas::StoppedValue(std::string_view text) {
  ++depthLimitHits_;
  depthCutOff_ = true;
  return ErrorValue(Value(rules::InvalidExpressionText(text)));
}

// Every library function's work is linear in the bytes it takes and makes (searches included), so those bytes
// are its share.
void TEvaluadorFormulas::ChargeLibraryWork(std::span<const Value> args, const Value& result) {
  std::size_t bytes = 0;
  for (const Value& arg : args) {
    if (const std::string* text = arg.IfText()) bytes += text->size();
  }
  if (const std::string* text = result.IfText()) bytes += text->size();
  constexpr std::size_t kBytesPerUnit = 64;
  if (bytes < kBytesPerUnit) return;
  workTicks_ -= static_cast<std::int64_t>(bytes / kBytesPerUnit);
  if (workTicks_ <= 0) static_cast<void>(CheckWork());
}

TEvaluadorFormulas& TEvaluadorFormulas::ClearResolvedVariableCache() {
  hResolvedVariableCache->Clear();
  return *this;
}

Value TEvaluadorFormulas::EstadoEjecucionPorDefecto() {
  HashPtr estado = Hash::Make();
  estado->Reserve(kDefaultStateSize);
  for (std::size_t i = 0; i < kDefaultStateSize; ++i) estado->Set(kDefaultStateKeys[i], DefaultStateValue(i));
  return Value(estado);
}

void TEvaluadorFormulas::ForgetRunningSums() { runningSums_.reset(); }

bool TEvaluadorFormulas::EsResultadoError(const Value& /*ignored*/) const { return !IsBlank(cLastError); }

Value TEvaluadorFormulas::ErrorValue(const Value& value) {
  ++errorsMade_;
  cLastError = corvane::ValorAString(value);
  return Value(cLastError);
}

Value TEvaluadorFormulas::StateValue(std::string_view key, const Value& fallback) const {
  return HashGet(hEstadoEjecucion, key, fallback);
}

// Execution-state numbers are used truncated toward zero (-2.7 counts as -2), with no range limit: a page
// or record number beyond any integer type stays what the caller set.
double TEvaluadorFormulas::StateWholeNumber(std::string_view key, double fallback) const {
  const Hash* estado = hEstadoEjecucion.IfHash();
  const Value* v = estado != nullptr ? HashLookup(*estado, key) : nullptr;
  if (v == nullptr || !v->IsNumber() || std::isnan(v->Number())) return fallback;
  return std::trunc(v->Number());
}

}  // namespace corvane
