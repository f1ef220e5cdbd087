// Engine, Formula and Result: the host API over the specified engine.
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "corvane/corvane.hpp"
#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {

// What an Engine and its Formulas share: the specified engine and the host's settings for it.
struct EngineState {
  // The hashes come first: the engine is made with them.
  Value options = Value::NewHash();
  Value state = TEvaluadorFormulas::EstadoEjecucionPorDefecto();
  std::shared_ptr<TEvaluadorFormulas> engine;
  RuntimeErrorPolicy errors{RuntimeErrorPolicy::Action::ErrorValue, {}};

  EngineState() : engine(TEvaluadorFormulas::New(options)) {
    engine->Create();
    engine->SetEstadoEjecucion(state);
  }
  TFuncFormulas& library() {
    // The engine attaches its library in Create; a host that replaced it through specified() must not leave
    // the engine without one.
    if (!engine->oFuncFormulas) throw std::logic_error("the engine has no function library");
    return *engine->oFuncFormulas;
  }
};

namespace {

// One evaluation under the engine's runtime-error policy. It starts with no last error, so the error it reports
// is its own; a runtime error answered as a value is both the value and the error.
template <class Evaluate>
Result RunWithPolicy(EngineState& s, Evaluate&& evaluate) {
  using Action = RuntimeErrorPolicy::Action;
  s.engine->ResetLastError();
  if (s.errors.action == Action::ProcessHook) {
    Value value = evaluate();
    return Result(std::move(value), s.engine->GetLastError());
  }
  ScopedRuntimeErrorCapture capture;
  try {
    Value value = evaluate();
    return Result(std::move(value), s.engine->GetLastError());
  } catch (const RuntimeError& error) {
    if (s.errors.action == Action::Throw) throw;
    if (s.errors.action == Action::Handler && s.errors.handler) s.errors.handler(error);
    std::string text = RuntimeErrorText(error);
    return Result(Value(text), text);
  }
}

}  // namespace

// ---- Result ---------------------------------------------------------------------------------------------------

std::string Result::text() const { return ValorAString(value_); }
std::string Result::display() const { return DisplayText(value_); }

namespace {

// A number as the engine shows it: the engine's own reading, which is exactly what reading its text form back
// gives, without the text. A number beyond its text form (10^20 and more, infinities, NaN: written as
// asterisks) reads as 0 there; it has no digits to round to, so it comes back as stored, not as a silent 0.
double AtItsDecimals(const NumberValue& number) {
  const double shown = NumericReadingOfNumber(number).value;
  const double stored = number.value;
  if (shown == 0 && stored != 0 && (!std::isfinite(stored) || IsWholeNumber(stored))) return stored;
  return shown;
}

}  // namespace

double Result::number() const { return AtItsDecimals(value_.Num()); }

double NumberOf(const Value& value) {
  if (value.IsNumber()) return AtItsDecimals(value.Num());
  return NumericReading(value).value;
}

double RawNumberOf(const Value& value) {
  if (value.IsNumber()) return value.Number();
  return NumericReading(value).value;
}

// ---- Formula --------------------------------------------------------------------------------------------------

Result Formula::evaluate(const Value& variables) const {
  EngineState& s = *engine_;
  if (form_ == nullptr) return RunWithPolicy(s, [] { return Value(""); });
  return RunWithPolicy(s, [&] { return s.engine->EvaluateHeldForm(*form_, variables); });
}

std::vector<Diagnostic> Formula::check() const { return LintFormula(*engine_->engine, text_, nullptr).diagnostics; }

std::vector<Diagnostic> Formula::check(const Value& sample) const {
  return LintFormula(*engine_->engine, text_, sample.IsHash() ? &sample : nullptr).diagnostics;
}

// ---- Engine ---------------------------------------------------------------------------------------------------

Engine::Engine() : state_(std::make_shared<EngineState>()) {}
Engine::~Engine() = default;
Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;

Result Engine::evaluate(std::string_view formula, const Record& record) {
  return evaluate(formula, record.variables());
}

Result Engine::evaluate(std::string_view formula, const Value& variables) {
  EngineState& s = *state_;
  const Value text(formula);
  return RunWithPolicy(s, [&] { return s.engine->EvaluarFormula(text, variables); });
}

Formula Engine::compile(std::string_view formula) {
  std::string text(formula);
  Value plan = state_->engine->CompileFormulaPlan(Value(text));
  std::shared_ptr<const CompiledPlan> form = state_->engine->HoldFormulaForm(Value(text));
  // Compiling records nothing a later evaluation should report.
  state_->engine->ResetLastError();
  return Formula(state_, std::move(text), plan.IsHash() ? std::move(plan) : Value(), std::move(form));
}

Engine& Engine::set_option(std::string_view key, Value value) {
  state_->options.HashRef()->Set(key, std::move(value));
  state_->engine->SetOpciones(state_->options);
  return *this;
}

Engine& Engine::set_state(std::string_view key, Value value) {
  state_->state.HashRef()->Set(key, std::move(value));
  state_->engine->SetEstadoEjecucion(state_->state);
  return *this;
}

Value Engine::state(std::string_view key) const { return HashGet(state_->engine->hEstadoEjecucion, key); }

Engine& Engine::set_clock(ClockSource clock) {
  state_->library().host.clock = std::move(clock);
  return *this;
}

Engine& Engine::set_files(FilePolicy policy) {
  state_->library().host.files = std::move(policy);
  return *this;
}

Engine& Engine::on_runtime_error(RuntimeErrorPolicy policy) {
  state_->errors = std::move(policy);
  return *this;
}

Engine& Engine::set_work_limit(std::uint64_t units) {
  state_->engine->SetWorkLimit(units);
  return *this;
}

void Engine::cancel() noexcept {
  if (state_ != nullptr) state_->engine->Cancel();
}

Engine& Engine::define(std::string_view name, std::size_t arity, HostFunction function) {
  const std::string key = TEvaluadorFormulas::NormalizarNombreFuncion(name);
  const bool conditional = key == "IF" || key == "IIF" || key == "COND";
  if (conditional || TEvaluadorFormulas::EsFuncionInternaMotor(key) || TFuncFormulas::IsLibraryFunction(key) ||
      key != UpperAscii(TrimView(name))) {
    throw std::invalid_argument("host function would replace the engine's own " + key);
  }
  state_->library().DefineHostFunction(name, arity, std::move(function));
  return *this;
}

Symbol Engine::barcode(std::string_view content, std::string_view type) {
  return Symbol::FromDescription(state_->library().Barcode(Value(content), Value(type)));
}

Symbol Engine::barcode(std::string_view content, std::string_view type, std::string_view options) {
  return Symbol::FromDescription(state_->library().Barcode(Value(content), Value(type), Value(options)));
}

TEvaluadorFormulas& Engine::specified() { return *state_->engine; }

std::string_view version() { return CORVANE_VERSION_STRING; }

}  // namespace corvane
