#include "eval/ReportRun.h"

#include <utility>

namespace corvane_tool {

using corvane::Value;

ReportRun::ReportRun(EvalEngine& engine, const EvalInputs& inputs, Value records, std::size_t total)
    : engine_(engine),
      variables_(inputs.variables),
      records_(std::move(records)),
      total_(total),
      state_(corvane::HashMerge(inputs.state, Value())) {
  Value options = corvane::HashMerge(inputs.options, Value());
  options.HashRef()->Set("aRegistrosDetalleRuntime", records_);
  engine_.SetOpciones(options);
}

void ReportRun::SetState(std::string_view key, Value value) { state_.HashRef()->Set(key, std::move(value)); }

Value ReportRun::Enter(long long index) {
  const corvane::Array& records = *records_.ArrayRef();
  const auto has = [&records](long long i) { return i >= 0 && std::size_t(i) < records.size(); };
  corvane::Hash& state = *state_.HashRef();
  state.Set("nIndiceRegistro", Value::Integer(double(index)));
  state.Set("nTotalRegistros", Value::Integer(double(total_)));
  state.Set("hRegistroAnterior", index > 0 && has(index - 1) ? records[std::size_t(index - 1)] : Value::NewHash());
  state.Set("hRegistroSiguiente", has(index + 1) ? records[std::size_t(index + 1)] : Value::NewHash());
  engine_.SetEstadoEjecucion(state_);
  if (!has(index)) return variables_;
  return RecordVariables(variables_, records[std::size_t(index)]);
}

Value RecordVariables(const Value& base, const Value& record) {
  return base.HashRef()->empty() ? record : corvane::HashMergeVariables(base, record);
}

}  // namespace corvane_tool
